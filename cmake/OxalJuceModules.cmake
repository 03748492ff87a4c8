# The framework modules the plug-in is built on. An INTERFACE target so that every
# executable compiling them (plug-in, tests, tools) gets the same settings.
add_library(oxal_juce_modules INTERFACE)
target_link_libraries(oxal_juce_modules INTERFACE
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_dsp
    juce::juce_opengl
    PkgConfig::OXAL_SYSTEM_LIBS)

# A console executable that compiles the framework modules itself, with our settings.
# Extra framework definitions (for example plug-in hosting) go in DEFINITIONS; MODULES
# names a smaller set of framework modules than the plug-in's.
function(oxal_add_juce_executable target)
    cmake_parse_arguments(ARG "" "" "SOURCES;OWN_SOURCES;DEFINITIONS;LIBRARIES;MODULES" ${ARGN})
    if(NOT ARG_MODULES)
        set(ARG_MODULES oxal_juce_modules)
    endif()
    juce_add_console_app(${target} PRODUCT_NAME ${target})
    target_sources(${target} PRIVATE ${ARG_SOURCES} ${ARG_OWN_SOURCES})
    oxal_own_sources(${ARG_OWN_SOURCES})
    target_compile_definitions(${target} PRIVATE ${OXAL_JUCE_DEFINITIONS} ${ARG_DEFINITIONS})
    target_link_libraries(${target} PRIVATE
        ${ARG_MODULES}
        juce::juce_recommended_config_flags
        ${ARG_LIBRARIES})
endfunction()

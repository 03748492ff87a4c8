# How the framework is compiled and reached.
#
# The framework's modules are CMake interface libraries that add their sources to every
# target that links them, so only two kinds of targets link them directly: the plug-in
# (its own module set, no hosting) and oxal_juce_shared (the framework compiled once for
# every test and tool). Our own libraries see only the framework's headers and settings
# through oxal_juce_headers, so each executable carries exactly one compiled framework.

set(OXAL_JUCE_MODULES
    juce::juce_audio_utils
    juce::juce_audio_processors
    juce::juce_dsp
    juce::juce_opengl)

# Never built: it only gathers the modules' usage requirements for the generator
# expressions below.
add_library(oxal_juce_settings_probe INTERFACE)
target_link_libraries(oxal_juce_settings_probe INTERFACE ${OXAL_JUCE_MODULES})

add_library(oxal_juce_headers INTERFACE)
target_include_directories(oxal_juce_headers INTERFACE
    $<TARGET_PROPERTY:oxal_juce_settings_probe,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(oxal_juce_headers INTERFACE
    $<TARGET_PROPERTY:oxal_juce_settings_probe,INTERFACE_COMPILE_DEFINITIONS>
    ${OXAL_JUCE_DEFINITIONS})
target_compile_features(oxal_juce_headers INTERFACE cxx_std_17)
target_link_libraries(oxal_juce_headers INTERFACE juce::juce_recommended_config_flags)

# The VST2 interface comes from Debian's FST headers (fst-dev); the framework's VST2 wrapper
# and host include them through the forwarding headers in plugin/vst2-interface.
# The headers are the same for every target platform: look for them on the build machine.
find_path(OXAL_FST_INCLUDE_DIR pluginterfaces/fst/aeffectx.h NO_CMAKE_FIND_ROOT_PATH)
if(NOT OXAL_FST_INCLUDE_DIR)
    message(FATAL_ERROR "The VST2 interface headers are missing: install fst-dev (scripts/deps.sh)")
endif()
set(OXAL_VST2_INTERFACE_DIR ${PROJECT_SOURCE_DIR}/plugin/vst2-interface)
if(CMAKE_CROSSCOMPILING)
    # The build machine's include folder is not searched for another system: a copy of
    # the headers in the build tree is.
    file(COPY ${OXAL_FST_INCLUDE_DIR}/pluginterfaces/fst
         DESTINATION ${CMAKE_BINARY_DIR}/fst-include/pluginterfaces)
    target_include_directories(oxal_juce_headers SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/fst-include)
endif()
juce_set_vst2_sdk_path(${OXAL_VST2_INTERFACE_DIR})

# The framework for tests and tools: the plug-in's modules plus the formats and the VST3
# and VST2 hosting that hosts of the built plug-in need. Modal loops let tests pump messages.
set(OXAL_JUCE_SHARED_DEFINITIONS
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=1
    VST_LOGGING=0
    JUCE_MODAL_LOOPS_PERMITTED=1)

add_library(oxal_juce_shared STATIC)
target_link_libraries(oxal_juce_shared
    PRIVATE
        ${OXAL_JUCE_MODULES}
        juce::juce_audio_formats
    PUBLIC
        oxal_juce_headers
        PkgConfig::OXAL_SYSTEM_LIBS)
target_compile_definitions(oxal_juce_shared PUBLIC ${OXAL_JUCE_SHARED_DEFINITIONS})
target_include_directories(oxal_juce_shared PUBLIC ${OXAL_VST2_INTERFACE_DIR})


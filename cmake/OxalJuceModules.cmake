# How the framework is compiled and reached.
#
# The framework's modules are CMake interface libraries that add their sources to every
# target that links them, so only the plug-in links them directly and compiles them, with
# its own settings. oxal_juce_shared, the framework of every test and tool, is made of the
# plug-in's objects plus the two modules that hosting changes, compiled again. Our own
# libraries see only the framework's headers and settings through oxal_juce_headers, so each
# executable carries exactly one compiled framework.

set(OXAL_JUCE_MODULES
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

# The framework for tests and tools: the plug-in's modules plus the VST3 and VST2 hosting
# that hosts of the built plug-in need, and message loops that tests can pump.
set(OXAL_JUCE_HOSTING_DEFINITIONS JUCE_PLUGINHOST_VST3=1 JUCE_PLUGINHOST_VST=1 VST_LOGGING=0)
set(OXAL_JUCE_MODAL_DEFINITIONS JUCE_MODAL_LOOPS_PERMITTED=1)

# Every module the plug-in compiles, and what they link that is not a module.
function(_oxal_juce_module_closure modules_var links_var)
    set(pending ${OXAL_JUCE_MODULES})
    set(modules)
    set(links)
    while(pending)
        list(POP_FRONT pending item)
        string(REGEX REPLACE "^juce::" "" name "${item}")
        set(module_path "")
        if(TARGET juce::${name})
            get_target_property(module_path juce::${name} INTERFACE_JUCE_MODULE_PATH)
        endif()
        if(module_path)
            if(NOT name IN_LIST modules)
                list(APPEND modules ${name})
                get_target_property(dependencies juce::${name} INTERFACE_LINK_LIBRARIES)
                if(dependencies)
                    list(APPEND pending ${dependencies})
                endif()
            endif()
        elseif(NOT item IN_LIST links)
            list(APPEND links ${item})
        endif()
    endwhile()
    set(${modules_var} ${modules} PARENT_SCOPE)
    set(${links_var} ${links} PARENT_SCOPE)
endfunction()

# Most of what a test's, tool's or benchmark's file compiles is the framework's headers.
# They can be precompiled once for all of them and reused. That nearly halves the time of
# those files when two compilers run at once; with eight, loading the headers at the same
# time costs more than it saves, so the build scripts turn it on for up to four jobs. The
# plug-in's own code never uses them: its file stays the same whatever machine built it.
# The fuzz build has too few files to gain.
option(OXAL_PRECOMPILE_HEADERS "Precompile the framework's headers for tests and tools" OFF)

#   oxal_precompile_framework_headers(<executable target>...)
function(oxal_precompile_framework_headers)
    if(OXAL_PRECOMPILE_HEADERS AND NOT OXAL_FUZZ)
        foreach(target IN LISTS ARGN)
            target_precompile_headers(${target} REUSE_FROM oxal_framework_headers)
        endforeach()
    endif()
endfunction()

add_library(oxal_juce_shared STATIC)
target_link_libraries(oxal_juce_shared PUBLIC oxal_juce_headers PkgConfig::OXAL_SYSTEM_LIBS)
target_include_directories(oxal_juce_shared PUBLIC ${OXAL_VST2_INTERFACE_DIR})

if(OXAL_FUZZ)
    # The fuzzers run the core alone: the modules it needs, sanitized, and no hosting.
    target_link_libraries(oxal_juce_shared PRIVATE juce::juce_audio_processors juce::juce_dsp)
    # All but the text, tree and message code that reading a state mostly runs is compiled
    # unoptimised: the sanitizers check it the same, and it compiles in a third of the time.
    foreach(module juce_audio_basics juce_audio_formats juce_audio_processors juce_dsp
                   juce_graphics juce_gui_basics juce_gui_extra)
        get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
        set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS -O0)
    endforeach()
    return()
endif()

if(OXAL_TSAN)
    # The thread test runs the core alone, as the fuzzers do. Only the modules whose code
    # runs on more than one thread there are instrumented; the others only have to link,
    # and compile unoptimised and uninstrumented in a fraction of the time.
    target_link_libraries(oxal_juce_shared PRIVATE juce::juce_audio_processors juce::juce_dsp)
    # The test runs the message loop itself, as a host does.
    target_compile_definitions(oxal_juce_shared PUBLIC ${OXAL_JUCE_MODAL_DEFINITIONS})
    foreach(module juce_audio_formats juce_dsp juce_graphics juce_gui_basics juce_gui_extra)
        get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
        set_source_files_properties(${module_sources} PROPERTIES
            COMPILE_OPTIONS "-O0;-fno-sanitize=thread;-g0")
    endforeach()
    foreach(module juce_audio_basics juce_audio_processors juce_core juce_data_structures
                   juce_events)
        get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
        set_source_files_properties(${module_sources} PROPERTIES COMPILE_OPTIONS -O0)
    endforeach()
    return()
endif()

# The framework is compiled once, by the plug-in: tests and tools take its objects, except
# those of the two modules they need built otherwise. Their modal loops live in the message
# loop only, so the plug-in's menus and dialogs stay modeless in both.
_oxal_juce_module_closure(modules module_links)
set(host_modules juce_events juce_audio_processors)
list(REMOVE_ITEM modules ${host_modules})
list(JOIN modules "|" shared_modules)
target_sources(oxal_juce_shared PRIVATE
    "$<FILTER:$<TARGET_OBJECTS:OXAL2>,INCLUDE,/(${shared_modules})/[^/]+$>")

foreach(module IN LISTS host_modules)
    # Read here, not as a generator expression, which would add the sources of the modules
    # it depends on.
    get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
    add_library(oxal_host_${module} OBJECT ${module_sources})
    target_link_libraries(oxal_host_${module} PRIVATE oxal_juce_headers ${module_links})
    target_sources(oxal_juce_shared PRIVATE $<TARGET_OBJECTS:oxal_host_${module}>)
endforeach()
target_compile_definitions(oxal_host_juce_events PRIVATE ${OXAL_JUCE_MODAL_DEFINITIONS})
target_compile_definitions(oxal_host_juce_audio_processors PRIVATE
    ${OXAL_JUCE_HOSTING_DEFINITIONS})
target_include_directories(oxal_host_juce_audio_processors PRIVATE ${OXAL_VST2_INTERFACE_DIR})

target_link_libraries(oxal_juce_shared PRIVATE ${module_links})
target_compile_definitions(oxal_juce_shared PUBLIC
    ${OXAL_JUCE_HOSTING_DEFINITIONS} ${OXAL_JUCE_MODAL_DEFINITIONS})

if(NOT OXAL_PRECOMPILE_HEADERS)
    return()
endif()

# The precompiled headers' own target: the framework settings every executable of tests
# and tools shares (a target may add settings the headers never read), and an executable's
# position-independent code, which the compiler also holds the headers to.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/oxal_framework_headers.cpp CONTENT "")
add_library(oxal_framework_headers OBJECT ${CMAKE_BINARY_DIR}/oxal_framework_headers.cpp)
set_target_properties(oxal_framework_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)
target_compile_options(oxal_framework_headers PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
target_compile_definitions(oxal_framework_headers PRIVATE
    ${OXAL_JUCE_HOSTING_DEFINITIONS} ${OXAL_JUCE_MODAL_DEFINITIONS})
target_link_libraries(oxal_framework_headers PRIVATE oxal_juce_headers)
target_precompile_headers(oxal_framework_headers PRIVATE
    <juce_audio_processors/juce_audio_processors.h>
    <juce_audio_formats/juce_audio_formats.h>
    <juce_dsp/juce_dsp.h>
    <juce_opengl/juce_opengl.h>)

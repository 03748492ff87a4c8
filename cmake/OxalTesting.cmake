# Every test carries the label of its area, so that `ctest -L <label>` runs one area alone.
include(GoogleTest)

set(OXAL_TEST_LABELS dsp core presets editor host fuzz tsan)

function(oxal_check_test_label label)
    if(NOT label IN_LIST OXAL_TEST_LABELS)
        message(FATAL_ERROR "Unknown test label '${label}': one of ${OXAL_TEST_LABELS}")
    endif()
endfunction()

# Registers a GoogleTest executable's tests under one label.
#   oxal_add_test_suite(<target> LABEL <label> [PROPERTIES <name> <value>...])
# Discovery runs when CTest starts, so building the executable needs no display.
function(oxal_add_test_suite target)
    cmake_parse_arguments(PARSE_ARGV 1 suite "" "LABEL" "PROPERTIES")
    oxal_check_test_label("${suite_LABEL}")
    # A test file's own code compiles in well under a second; loading the framework's
    # headers takes about three. Compiled in batches, the suite pays that once a batch.
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Batched, a file's types in an unnamed namespace sit in another file as far as GCC knows.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${suite_LABEL} ${suite_PROPERTIES})
endfunction()

# Labels the add_test() tests of a directory and of the directories below it, wherever
# they were added.
function(oxal_label_directory_tests directory label)
    oxal_check_test_label("${label}")
    set_property(DIRECTORY ${directory} APPEND PROPERTY LABELS ${label})
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        oxal_label_directory_tests(${subdirectory} ${label})
    endforeach()
endfunction()

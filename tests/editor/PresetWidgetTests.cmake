# The preset bar's buttons, the preset browser and the preset combo, on real preset
# folders in temporary locations. The tests pump the message loop to run posted jobs.
add_executable(oxal_preset_widget_tests
    ${PROJECT_SOURCE_DIR}/tests/presets/PresetTestSupport.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PresetWidgetTestMain.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/PresetWidgetTestSupport.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/controls/PresetButtonsTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetWindowTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetComboTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/presets/PresetBarInEditorTest.cpp)
target_compile_options(oxal_preset_widget_tests PRIVATE ${OXAL_WARNING_FLAGS})
oxal_precompile_framework_headers(oxal_preset_widget_tests)
target_include_directories(oxal_preset_widget_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/presets
    ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(oxal_preset_widget_tests PRIVATE
    oxal_editor oxal_juce_shared oxal_test_support GTest::gtest)
oxal_add_test_suite(oxal_preset_widget_tests LABEL editor PROPERTIES TIMEOUT 120)

# The tests pump the message loop to run jobs that the preset model posts, which the
# framework only allows with modal loops on.
oxal_add_juce_executable(oxal_editor_tests
    OWN_SOURCES
        ${PROJECT_SOURCE_DIR}/core/PresetRecord.cpp
        ${PROJECT_SOURCE_DIR}/core/PresetManager.cpp
        ${PROJECT_SOURCE_DIR}/editor/DisplayText.cpp
        ${PROJECT_SOURCE_DIR}/editor/EmbeddedFonts.cpp
        ${PROJECT_SOURCE_DIR}/editor/PresetCombo.cpp
        ${PROJECT_SOURCE_DIR}/editor/PresetIcons.cpp
        ${PROJECT_SOURCE_DIR}/editor/PresetWindow.cpp
        ${PROJECT_SOURCE_DIR}/editor/QEPPresetButton.cpp
        ${PROJECT_SOURCE_DIR}/editor/QEPPresetToggleButton.cpp
        ${PROJECT_SOURCE_DIR}/tests/presets/PresetTestSupport.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/EditorTestMain.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/EditorTestSupport.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/PresetButtonsTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/PresetWindowTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/PresetComboTest.cpp
    DEFINITIONS
        JUCE_MODAL_LOOPS_PERMITTED=1
    MODULES
        juce::juce_audio_processors
        PkgConfig::OXAL_SYSTEM_LIBS
    LIBRARIES
        OxalFonts
        OxalImages
        GTest::gtest)

target_include_directories(oxal_editor_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/core
    ${OXAL_EDITOR_INCLUDE}
    ${PROJECT_SOURCE_DIR}/tests/presets
    ${PROJECT_SOURCE_DIR}/tests/common)

gtest_discover_tests(oxal_editor_tests DISCOVERY_MODE PRE_TEST PROPERTIES TIMEOUT 120)

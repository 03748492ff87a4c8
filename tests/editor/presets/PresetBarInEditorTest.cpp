/*
 * Runs the preset bar inside the full TemplateEditorComponent on a real
 * TemplateEffectAudioProcessor. A separate processor instance writes the preset files first. Then
 * a new processor and editor content are made, and the test drives the combo, the browser rows and
 * the next and reset buttons by calling mouseDown directly. Results are read back through the
 * output parameter's value and the combo's shown text.
 */
#include "content/TemplateEditorComponent.h"
#include "PresetWidgetTestSupport.h"
#include "TemplateEffectAudioProcessor.h"

namespace
{
// The preset bar as the editor content wires it, on the real processor and its preset
// folder under this test's fresh home.
class PresetBarInEditorTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The content refers to the processor, so it goes first. The folder is fetched before the
        // processor is destroyed and deleted afterwards, and posted jobs are flushed last.
        content.reset();
        const auto folder = processor->getPresetFolder();
        processor.reset();
        folder.deleteRecursively();
        runPostedJobs();
    }

    static float outputOf (TemplateEffectAudioProcessor& p)
    {
        return p.parameterManager.valueTreeState->getParameter ("outputId")->getValue();
    }

    /** Presets saved by another instance, each with the output at its own setting. */
    static void savePresets (const std::vector<std::pair<juce::String, float>>& presets)
    {
        TemplateEffectAudioProcessor writer;

        for (const auto& [relativePath, output] : presets)
        {
            const auto file = writer.getPresetFolder().getChildFile (relativePath);
            file.getParentDirectory().createDirectory();
            // The value is set before each save so that every file records its own output setting.
            writer.parameterManager.valueTreeState->getParameter ("outputId")
                ->setValueNotifyingHost (output);
            writer.presetManager->savePreset (file);
        }
    }

    void openEditor()
    {
        // Made only after savePresets has written the files.
        processor = std::make_unique<TemplateEffectAudioProcessor>();
        content = std::make_unique<TemplateEditorComponent> (*processor, nullptr);
        content->setBounds (0, 0, 520, 644);
    }

    static void press (juce::Component& component, juce::Point<float> position)
    {
        component.mouseDown (mouseEventAt (component, position));
    }

    juce::String selectedCategoryRow()
    {
        auto& browser = content->presetWindow;
        return browser.getCategoryModel().getRowText (browser.getCategoryList().getSelectedRow());
    }

    std::unique_ptr<TemplateEffectAudioProcessor> processor;
    std::unique_ptr<TemplateEditorComponent> content;
};
} // namespace

TEST_F (PresetBarInEditorTest, BrowsesStepsLoadsAndResetsPresets)
{
    savePresets ({{"Factory Presets/Warm Glue.molt", 0.2f}, {"Zebra/Stripes.molt", 0.8f}});
    openEditor();
    const auto defaultOutput = outputOf (*processor);
    auto& combo = content->presetCombo;
    auto& browser = content->presetWindow;
    EXPECT_EQ (combo.getShownText(), "default preset");

    // A click at x 200 lies outside the step zones, so it opens the browser.
    press (combo, {200.0f, 8.0f});
    ASSERT_TRUE (browser.isVisible());
    EXPECT_EQ (selectedCategoryRow(), "- factory presets");

    auto* row = browser.getPresetList().getComponentForRowNumber (0);
    ASSERT_NE (row, nullptr);
    press (*row, {20.0f, 9.0f});

    // Row 0 of the factory category is Warm Glue, which was saved with output 0.2.
    EXPECT_NEAR (outputOf (*processor), 0.2f, 1.0e-4f);
    EXPECT_EQ (combo.getShownText(), "warm glue");
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (browser.getPresetList().isRowSelected (0));
    writeShot (*content, "editor-browser-open", 2.0f);

    // Next steps across into the Zebra category and its only preset.
    press (content->nextButton, {8.0f, 8.0f});

    EXPECT_NEAR (outputOf (*processor), 0.8f, 1.0e-4f);
    EXPECT_EQ (combo.getShownText(), "stripes");
    EXPECT_EQ (selectedCategoryRow(), "- zebra");
    EXPECT_TRUE (browser.getPresetList().isRowSelected (0));

    // A click on the content away from the browser closes it.
    press (*content, {260.0f, 600.0f});
    EXPECT_FALSE (browser.isVisible());

    // Reset brings back the output captured before any preset was loaded, and the combo shows the
    // default name again.
    press (content->resetButton, {9.0f, 9.0f});
    EXPECT_EQ (combo.getShownText(), "default preset");
    EXPECT_NEAR (outputOf (*processor), defaultOutput, 1.0e-4f);
}

/*
 * Helpers for widget tests: building synthetic mouse events, painting components to images,
 * comparing pixels, saving PNGs, and driving a PresetBrowserTest browser. makeBrowser must run
 * before any of the browser queries or clicks, because they all go through browser. TearDown
 * destroys the browser before the base fixture's teardown.
 */
#include "PresetWidgetTestSupport.h"

#include <cstdlib>

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    // The component is both the event and originating component, the mouse-down point and time
    // equal the event's own, and the event counts as one click that was not dragged.
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            modifiers,
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            position,
            now,
            1,
            false};
}

juce::Image paintComponent (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different sizes never match, and two empty images of the same size do.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

void writeShot (juce::Component& component, const juce::String& name, float scale)
{
    const auto* folder = std::getenv ("OXAL_EDITOR_SHOTS");

    // With the variable unset, the tests draw nothing to disk.
    if (folder == nullptr)
        return;

    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    // The old file is removed because a FileOutputStream on an existing file appends to it.
    file.deleteFile();

    juce::FileOutputStream output (file);
    juce::PNGImageFormat().writeImageToStream (image, output);
}

void PresetBrowserTest::TearDown()
{
    // The browser was built from *manager, so it is released before the base teardown runs.
    browser.reset();
    PresetFolderTest::TearDown();
}

PresetWindow& PresetBrowserTest::makeBrowser()
{
    // A manager is made on demand, so a test may make one itself first or leave it to this call.
    if (manager == nullptr)
        makeManager();

    browser = std::make_unique<PresetWindow> (*manager);
    // 311 x 259 is the editor's size for the browser, and the colours are set the way the editor
    // sets them.
    browser->setBounds (104, 76, 311, 259);
    browser->setTextColour (juce::Colour (0xffc7c7c7));
    browser->setHighlightedTextColour (juce::Colour (0xfffdfb97));
    browser->setVisible (true);
    return *browser;
}

juce::String PresetBrowserTest::selectedCategory()
{
    auto& list = browser->getCategoryList();
    // Any selection other than exactly one row, including none, gives "", and otherwise the row
    // number indexes the model's category names.
    return list.getNumSelectedRows() == 1
               ? browser->getCategoryModel().getCategoryNames()[list.getSelectedRow()]
               : juce::String();
}

juce::StringArray PresetBrowserTest::listedPresets()
{
    juce::StringArray names;

    for (const auto& preset : browser->getPresetModel().getPresets())
        names.add (preset.name.toString());

    return names;
}

juce::String PresetBrowserTest::highlightedPreset()
{
    auto& list = browser->getPresetList();
    // Same rule as selectedCategory: one selected row maps to its name in listedPresets, anything
    // else gives "".
    return list.getNumSelectedRows() == 1 ? listedPresets()[list.getSelectedRow()] : juce::String();
}

PresetWindow::PresetModel::PresetListComp& PresetBrowserTest::rowOf (int row)
{
    auto& list = browser->getPresetList();
    // The list only makes components for visible rows, so an off-screen row must be scrolled in
    // first, and a row still without a component throws.
    list.scrollToEnsureRowIsOnscreen (row);
    auto* component = dynamic_cast<PresetWindow::PresetModel::PresetListComp*> (
        list.getComponentForRowNumber (row));

    if (component == nullptr)
        throw std::runtime_error ("row " + std::to_string (row) + " has no component");

    return *component;
}

void PresetBrowserTest::clickRow (int row, juce::ModifierKeys modifiers)
{
    auto& component = rowOf (row);
    // Calling mouseDown directly at (20, 9) in row coordinates needs no peer or desktop window.
    component.mouseDown (mouseEventAt (component, {20.0f, 9.0f}, modifiers));
}

void PresetBrowserTest::load (const juce::String& relativePath)
{
    const auto file = root().getChildFile (relativePath);
    // The manager derives the record's category from the file's place under the root.
    manager->loadPreset (PresetRecord (file, manager->getCategoryForFile (file)));
}

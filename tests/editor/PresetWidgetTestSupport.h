#pragma once

#include "presets/PresetWindow.h"
#include "PresetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A mouse event at the position, in the component's own coordinates. */
juce::MouseEvent
mouseEventAt (juce::Component& component, juce::Point<float> position,
              juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

/** Paints the component into an image of its own size, at scale 1. */
juce::Image paintComponent (juce::Component& component);

/** Whether both images hold the same pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** Writes a PNG of the component into the folder named by OXAL_EDITOR_SHOTS, when it is set,
    so that a person can look at what the tests drew. */
void writeShot (juce::Component& component, const juce::String& name, float scale = 1.0f);

/** A preset folder, its model and the browser at the editor's size (311 x 259), open. */
class PresetBrowserTest : public PresetFolderTest
{
protected:
    void TearDown() override;

    PresetWindow& makeBrowser();

    /** The category names as the browser holds them, and the selected one ("" for none). */
    juce::String selectedCategory();
    /** The names the preset list shows, and the highlighted one ("" for none). */
    juce::StringArray listedPresets();
    juce::String highlightedPreset();

    /** The row component of a listed preset, made on screen by scrolling to it. */
    PresetWindow::PresetModel::PresetListComp& rowOf (int row);
    void clickRow (int row, juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier);

    /** Loads the preset at the path under the root, as a click in the browser would. */
    void load (const juce::String& relativePath);

    std::unique_ptr<PresetWindow> browser;
};

#include "PresetCombo.h"

#include "content/DisplayText.h"
#include "content/EmbeddedFonts.h"
#include "content/FallbackTypeface.h"
#include "content/Palette.h"
#include "presets/PresetWindow.h"

namespace
{
// The zones as fractions of the bar's design width of 546, and of its height.
constexpr float prevZoneX = 28.0f / 546.0f;
constexpr float nextZoneX = 64.0f / 546.0f;
constexpr float zoneWidth = 10.0f / 546.0f;
constexpr float zoneY = 0.3f;
constexpr float zoneHeight = 0.36f;

constexpr float namePointHeight = 11.0f;

juce::Rectangle<int> zoneAt (float x, int width, int height)
{
    return {juce::roundToInt ((float) width * x), juce::roundToInt ((float) height * zoneY),
            juce::roundToInt ((float) width * zoneWidth),
            juce::roundToInt ((float) height * zoneHeight)};
}

// A small zone is easier to hit: it counts half its width further out on every side.
bool hits (juce::Rectangle<int> zone, juce::Point<float> position)
{
    const auto area = zone.toFloat();
    return area.expanded (area.getWidth() * 0.5f).contains (position);
}
} // namespace

PresetCombo::PresetCombo (PresetManager& manager, PresetWindow& window)
    : presetWindow (window)
    , presetManager (manager)
{
    presetManager.addListener (this);
    // Names in scripts the text font lacks are drawn with installed faces.
    font = juce::Font (EmbeddedFonts::createTextTypefaceWithFallback());
    FallbackTypeface::prepare (font, getShownText());
}

PresetCombo::~PresetCombo()
{
    presetManager.removeListener (this);
}

void PresetCombo::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.position;

    if (hits (prevArea, position))
    {
        presetManager.loadAdjacentPreset (false);
        return;
    }

    if (hits (nextArea, position))
    {
        presetManager.loadAdjacentPreset (true);
        return;
    }

    presetWindow.setVisible (!presetWindow.isVisible());
}

void PresetCombo::paint (juce::Graphics& g)
{
    g.setFont (font.withPointHeight (namePointHeight));
    g.setColour (Palette::lightGrey);
    g.drawFittedText (getShownText(), getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

juce::String PresetCombo::getShownText() const
{
    return DisplayText::toLowerCase (shownPreset.name.toString());
}

void PresetCombo::resized()
{
    prevArea = zoneAt (prevZoneX, getWidth(), getHeight());
    nextArea = zoneAt (nextZoneX, getWidth(), getHeight());
}

void PresetCombo::currentPresetChanged (const PresetRecord& preset)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        show (preset);
        return;
    }

    // A host restoring its state tells us on its own thread. By the time the message thread
    // gets here the current preset may have moved on, so the model's latest is shown.
    juce::MessageManager::callAsync (
        [combo = safeThis]
        {
            if (auto* self = combo.getComponent())
                self->show (self->presetManager.getCurrentPreset());
        });
}

void PresetCombo::presetListChanged() {}

void PresetCombo::showDefaultPreset()
{
    show (PresetRecord (juce::File(), juce::Identifier()));
}

void PresetCombo::show (const PresetRecord& preset)
{
    shownPreset = preset;
    FallbackTypeface::prepare (font, getShownText());
    repaint();
}

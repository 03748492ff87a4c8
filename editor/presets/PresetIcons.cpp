/*
 * Turns a preset-bar button type into its embedded PNG, loaded through JUCE's image cache, and
 * draws one state of it. Each picture is a vertical strip of numCells equal cells: cellFor picks
 * the top cell, or the second when lit, and drawCell clips the picture to that cell. A picture 60
 * pixels high gives 20-pixel cells, so the lit cell starts at y = 20.
 */
#include "PresetIcons.h"

#include "OxalImages.h"

#include <iterator>

namespace PresetIcons
{
namespace
{
constexpr int numCells = 3;

struct EmbeddedPicture
{
    const char* data;
    int size;
};

// By type: previous, next, save, load, reset, save as default, tooltips, solo.
const EmbeddedPicture pictures[] = {
    {OxalImages::icon_prev_png, OxalImages::icon_prev_pngSize},
    {OxalImages::icon_next_png, OxalImages::icon_next_pngSize},
    {OxalImages::icon_save_png, OxalImages::icon_save_pngSize},
    {OxalImages::icon_load_png, OxalImages::icon_load_pngSize},
    {OxalImages::icon_reset_png, OxalImages::icon_reset_pngSize},
    {OxalImages::icon_savedefault_png, OxalImages::icon_savedefault_pngSize},
    {OxalImages::icon_info_png, OxalImages::icon_info_pngSize},
    {OxalImages::icon_solo_png, OxalImages::icon_solo_pngSize},
};
} // namespace

juce::Image load (int type)
{
    // Negative types and types past the table's end are rejected before the table is indexed.
    if (!juce::isPositiveAndBelow (type, (int) std::size (pictures)))
        return {};

    const auto& picture = pictures[type];
    return juce::ImageCache::getFromMemory (picture.data, picture.size);
}

juce::Rectangle<int> cellFor (const juce::Image& picture, bool lit)
{
    const auto cellHeight = picture.getHeight() / numCells;
    return {0, lit ? cellHeight : 0, picture.getWidth(), cellHeight};
}

void drawCell (juce::Graphics& g, const juce::Image& picture, bool lit,
               juce::Rectangle<float> bounds)
{
    if (!picture.isValid())
        return;

    const auto cell = cellFor (picture, lit);

    // A picture shorter than numCells pixels gives a zero-height cell, so nothing is drawn.
    if (cell.isEmpty())
        return;

    g.drawImage (picture.getClippedImage (cell), bounds, juce::RectanglePlacement::centred);
}
} // namespace PresetIcons

/*
 * Builds the preset-type icon picture and draws one cell of it. load gives a strip of square cells
 * stacked top to bottom; cellFor picks the unlit or lit cell from that strip; drawCell centres
 * that cell in the given bounds.
 */
#include "PresetIcons.h"

namespace PresetIcons
{
namespace
{
constexpr int cellSize = 54;
constexpr int numCells = 3;

// Stands in for the icon pictures until they are embedded: a ring in each cell's colour.
juce::Image makePlaceholder()
{
    const juce::Colour cellColours[numCells] = {
        juce::Colour (0xff888888), juce::Colour (0xfffdfc98), juce::Colour (0xffffffff)};
    juce::Image picture (juce::Image::ARGB, cellSize, cellSize * numCells, true);
    juce::Graphics g (picture);

    for (int cell = 0; cell < numCells; ++cell)
    {
        g.setColour (cellColours[cell]);
        g.drawEllipse (juce::Rectangle<float> (0.0f, (float) (cell * cellSize), (float) cellSize,
                                               (float) cellSize)
                           .reduced (4.0f),
                       4.0f);
    }

    return picture;
}
} // namespace

juce::Image load (int type)
{
    // Types 0 to 7 are accepted, and any other type gives an invalid image, which drawCell then
    // skips.
    if (type < 0 || type > 7)
        return {};

    return makePlaceholder();
}

juce::Rectangle<int> cellFor (const juce::Image& picture, bool lit)
{
    // For the 54 by 162 strip the cell height is 54, so lit picks y 54 to 108 and unlit picks y 0
    // to 54. A picture under 3 pixels tall gives an empty cell, which drawCell skips.
    const auto cellHeight = picture.getHeight() / numCells;
    return {0, lit ? cellHeight : 0, picture.getWidth(), cellHeight};
}

void drawCell (juce::Graphics& g, const juce::Image& picture, bool lit,
               juce::Rectangle<float> bounds)
{
    if (!picture.isValid())
        return;

    const auto cell = cellFor (picture, lit);

    if (cell.isEmpty())
        return;

    g.drawImage (picture.getClippedImage (cell), bounds, juce::RectanglePlacement::centred);
}
} // namespace PresetIcons

/*
 * A combo box bound to the oversampling parameter, with its own look-and-feel. The closed box
 * draws a rounded outline and the selected item's text, taken from a separately supplied list by
 * item ID minus one. The popup draws each item centred with " oversampling" appended, coloured by
 * its highlighted and ticked state. Help text is written on enter and cleared on exit and on every
 * press.
 */
#include "OversampleDropdown.h"

#include "content/Palette.h"
#include "controls/HelpLabel.h"

namespace
{
const juce::Colour factorYellow (0xffdae088);
} // namespace

OversampleDropdown::DropdownLookAndFeel::DropdownLookAndFeel()
{
    setColour (juce::PopupMenu::textColourId, juce::Colour::fromString ("FFEBF4FD"));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xffff0000));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffff0000));
}

void OversampleDropdown::DropdownLookAndFeel::drawComboBox (juce::Graphics& g, int width,
                                                            int height, bool, int, int, int, int,
                                                            juce::ComboBox& box)
{
    // The outline is inset 2 px on every side so the 1.5 px stroke is not clipped at the edges.
    // jmax keeps a very small box from giving a negative size.
    const juce::Rectangle<float> outline (2.0f, 2.0f,
                                          static_cast<float> (juce::jmax (width - 4, 0)),
                                          static_cast<float> (juce::jmax (height - 4, 0)));
    g.setColour (Palette::outlineGrey);
    g.drawRoundedRectangle (outline, 4.0f, 1.5f);

    // Item IDs start at 1, so ID 3 shows itemTexts[2]. With no selection (ID 0) or an ID past the
    // list, only the outline is drawn.
    const int index = box.getSelectedId() - 1;
    if (index < 0 || index >= itemTexts.size())
        return;

    g.setFont (getComboBoxFont (box));
    g.setColour (factorYellow);
    g.drawText (itemTexts[index], 0, 0, width, height, juce::Justification::centred, true);
}

juce::Font OversampleDropdown::DropdownLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // This is the font setItemFont stored at 12 px, or a default font if setItemFont was never
    // called. The box text and the popup items share it.
    return itemFont;
}

void OversampleDropdown::DropdownLookAndFeel::positionComboBoxText (juce::ComboBox& box,
                                                                    juce::Label& label)
{
    const int w = box.getWidth();
    const int h = box.getHeight();
    // The label starts 2 px in and 3 px down and stops before the arrow area, h/2 + 5 from the
    // right. A 100 x 24 box gives a label 83 wide and 21 high.
    label.setBounds (2, 3, juce::jmax (0, w - (h / 2 + 5)), h - 3);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (getComboBoxFont (box));
}

juce::PopupMenu::Options
OversampleDropdown::DropdownLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                         juce::Label& label)
{
    // The popup opens on the box, is at least as wide as it, uses one column and rows as tall as
    // the label, and keeps the current item scrolled into view.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (label.getHeight());
}

void OversampleDropdown::DropdownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width,
                                                                       int height)
{
    g.fillAll (Palette::darkFill);
    g.setColour (Palette::outlineGrey);
    g.drawRect (0, 0, width, height, 1);
}

void OversampleDropdown::DropdownLookAndFeel::drawPopupMenuItem (
    juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool isHighlighted,
    bool isTicked, bool, const juce::String& text, const juce::String&, const juce::Drawable*,
    const juce::Colour*)
{
    // Only the size of area is used, and the text is laid out from the origin.
    const auto shown = text + " oversampling";
    const juce::Rectangle<int> bounds (0, 0, area.getWidth(), area.getHeight());
    g.setFont (getPopupMenuFont());

    // A highlighted and ticked item gets both texts, the ticked colour on top.
    if (isHighlighted)
    {
        // A faint white wash marks the hovered row before its text is drawn.
        g.setColour (juce::Colour (0x1affffff));
        g.fillRect (bounds);
        g.setColour (Palette::textGrey);
        g.drawText (shown, bounds, juce::Justification::centred, false);
    }
    if (isTicked)
    {
        g.setColour (Palette::highlightYellow);
        g.drawText (shown, bounds, juce::Justification::centred, false);
    }
    // Rows that are neither hovered nor ticked get the outline colour only.
    if (!isHighlighted && !isTicked)
    {
        g.setColour (Palette::outlineGrey);
        g.drawText (shown, bounds, juce::Justification::centred, false);
    }
}

juce::Font OversampleDropdown::DropdownLookAndFeel::getPopupMenuFont()
{
    return itemFont;
}

void OversampleDropdown::DropdownLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool,
                                                                         int standardHeight,
                                                                         int& idealWidth,
                                                                         int& idealHeight)
{
    // The ideal width is a fixed 100 px whatever the text. The popup is still widened to the box
    // by its minimum width.
    idealWidth = 100;
    idealHeight = standardHeight;
}

OversampleDropdown::OversampleDropdown (juce::AudioProcessorValueTreeState& state,
                                        const juce::String& parameterId, HelpLabelHolder* label,
                                        const juce::String& text)
    : juce::ComboBox (juce::String())
    , helpLabel (label)
    , helpText (text)
{
    // With no parameter of that ID no attachment is made, and the box stays unbound from the
    // state.
    if (auto* parameter = state.getParameter (parameterId))
        attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, *this,
                                                                          state.undoManager);

    setLookAndFeel (&lookAndFeel);

    setColour (juce::ComboBox::backgroundColourId, Palette::darkFill);
    setColour (juce::ComboBox::outlineColourId, Palette::outlineGrey);
    // The label that positionComboBoxText places uses this colour. drawComboBox sets the same
    // colour itself for its own text.
    setColour (juce::ComboBox::textColourId, factorYellow);
    setColour (juce::ComboBox::arrowColourId, juce::Colour::fromString ("FFE3E3E3"));
}

OversampleDropdown::~OversampleDropdown()
{
    // lookAndFeel is a member, destroyed after this body but before the ComboBox base. Detaching
    // it here means the base never refers to a look-and-feel that has already been destroyed.
    setLookAndFeel (nullptr);
}

void OversampleDropdown::setItemFont (const juce::Font& font)
{
    // The height is forced to 12 px whatever font is passed in.
    lookAndFeel.itemFont = font.withHeight (12.0f);
}

void OversampleDropdown::setItemTexts (const juce::StringArray& texts)
{
    // Entry i is shown for item ID i + 1. IDs beyond the list show no text in the closed box.
    lookAndFeel.itemTexts = texts;
}

void OversampleDropdown::mouseEnter (const juce::MouseEvent&)
{
    writeHelpText (helpLabel, helpText);
}

void OversampleDropdown::mouseExit (const juce::MouseEvent&)
{
    writeHelpText (helpLabel, {});
}

void OversampleDropdown::mouseDown (const juce::MouseEvent& e)
{
    // The press goes to the base first so its popup handling stays the same. The help text is
    // cleared afterwards.
    juce::ComboBox::mouseDown (e);
    writeHelpText (helpLabel, {});
}

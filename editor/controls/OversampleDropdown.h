/*
 * Declares a combo box that can be bound to a parameter and that draws both the closed box and its
 * popup through a nested look-and-feel. The dropdown owns one such look-and-feel as a member and
 * exposes it through getDropdownLookAndFeel. The look-and-feel carries the font and the item texts
 * that the box's drawing and popup overrides read. The parameter attachment sits in a unique_ptr,
 * so it stays empty when the box is not bound. The help label pointer and help text are kept for
 * the mouse overrides.
 */
#pragma once

#include "controls/HelpLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The oversampling factor box of the top row: a small outlined box with the factor in
    yellow, and a dark popup that names each choice. */
class OversampleDropdown : public juce::ComboBox
{
public:
    class DropdownLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        DropdownLookAndFeel();

        void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                           int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
        juce::Font getComboBoxFont (juce::ComboBox& box) override;
        void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
        juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                 juce::Label& label) override;

        void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                        int standardMenuItemHeight, int& idealWidth,
                                        int& idealHeight) override;

        juce::Font itemFont;
        /* Defaults to three entries; setItemTexts is the way to replace them. */
        juce::StringArray itemTexts{"1x", "2x", "4x"};
    };

    /** Binds to the parameter when the state has one of that id; helpLabel is the
        editor's owning pointer of the label, never owned here. */
    OversampleDropdown (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                        HelpLabelHolder* helpLabel, const juce::String& helpText);
    ~OversampleDropdown() override;

    void setItemFont (const juce::Font& font);
    void setItemTexts (const juce::StringArray& texts);

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    DropdownLookAndFeel& getDropdownLookAndFeel() noexcept { return lookAndFeel; }

private:
    /* Not owned and may be null or point at an empty holder. */
    HelpLabelHolder* helpLabel;
    juce::String helpText;
    /* Null when the box was not bound to a parameter. */
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    /* As a member it is destroyed before the ComboBox base, so the box must stop using it before
       that point. */
    DropdownLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OversampleDropdown)
};

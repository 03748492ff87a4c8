#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Controls write help texts into labels the editor content owns: they hold a pointer to
    the content's owning pointer, which may still be empty while the content is built. */
using HelpLabelHolder = std::unique_ptr<juce::Label>;

inline void writeHelpText (HelpLabelHolder* holder, const juce::String& text)
{
    if (holder != nullptr && *holder != nullptr)
        (*holder)->setText (text, juce::dontSendNotification);
}

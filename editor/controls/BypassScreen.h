#pragma once

#include "ParameterManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The picture that covers the whole editor while the plug-in is bypassed, with the version
    under its caption. Releasing any mouse button on it switches bypass off again. The editor
    shows and hides it from its refresh. */
class BypassScreen : public juce::Component
{
public:
    BypassScreen (ParameterManager* manager, const juce::String& bypassParameterId,
                  juce::Image overlayImage);

    void paint (juce::Graphics& g) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::String paramId;
    juce::Font font;
    juce::Image image;
    ParameterManager* parameterManager;

    /** The version text sits this far below the centre, under the picture's caption. */
    static constexpr int versionOffset = 42;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BypassScreen)
};

// Stand-in until the editor window's branch is merged; goes then.
#include "EditorIds.h"
#include "EmbeddedFonts.h"

const juce::Identifier COMPONENT_PARAM_ID ("COMPONENT_PARAM_ID");

juce::Typeface::Ptr EmbeddedFonts::createBypassTypeface()
{
    juce::MemoryBlock data;
    juce::File ("/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf").loadFileAsData (data);
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

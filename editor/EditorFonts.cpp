#include "EditorFonts.h"

namespace EditorFonts
{
// Stands in until the text font is embedded: the framework's default sans-serif face.
juce::Typeface::Ptr makeTextTypeface()
{
    return juce::Font().getTypefacePtr();
}
} // namespace EditorFonts

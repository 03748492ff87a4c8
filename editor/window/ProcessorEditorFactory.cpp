#include "TemplateEffectAudioProcessor.h"
#include "window/TemplateEffectAudioProcessorEditor.h"

// Defined beside the editor rather than in the processor's own file, so that the core
// builds and links without any editor code.
juce::AudioProcessorEditor* TemplateEffectAudioProcessor::createEditor()
{
    return new TemplateEffectAudioProcessorEditor (*this);
}

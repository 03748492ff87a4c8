#include "TemplateEffectAudioProcessor.h"

// Executables that test the processor alone link this instead of the editor library,
// which keeps the editor, its assets and rlottie out of them. The framework's generic
// editor keeps hasEditor() truthful.
juce::AudioProcessorEditor* TemplateEffectAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

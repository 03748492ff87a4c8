/*
 * Sets up the processor's parameters and ties each one to the effect engine. fillSpecs gives every
 * spec an id, a display name, a range, a default, text conversions and an onChange callback bound
 * to this processor. Each onChange handler scales the plain parameter value into what the engine
 * takes, and refreshes the filters or styles that depend on it. Ratio uses an inverted linear
 * mapping. The two preserve frequencies use logarithmic mappings, so equal control travel covers
 * equal frequency ratios.
 */
#include "TemplateEffectAudioProcessor.h"

#include "ParamText.h"

#include <cmath>

namespace
{
const juce::StringArray oversampleChoices{"1x", "2x", "4x"};
const juce::StringArray soloChoices{"OFF", "ON"};

// Shared by every percentage parameter: the whole-number text with a "%" appended.
juce::String percentText (float value)
{
    return ParamText::wholeNumber (value) + "%";
}

// Log mapping: ratio, its log2 and the product in single precision, the power and
// the scaling in double, rounded back to single.
float logFrom0To1 (float start, float end, float normalised)
{
    // Worked example for start 20, end 635, normalised 0.5: the log ratio is about 4.99 octaves,
    // half of that is about 2.49, and 20 times 2 to that power is about 112.7. That is the
    // geometric middle of the range.
    const float octaves = std::log2 (end / start);
    const float exponent = normalised * octaves;
    return static_cast<float> (static_cast<double> (start) *
                               std::exp2 (static_cast<double> (exponent)));
}

// Clamping first keeps the ratio at 1 or above, so the log is never taken of zero or a negative.
// Values below start map to 0 and values above end map to 1.
float logTo0To1 (float start, float end, float value)
{
    const float clamped = std::min (std::max (value, start), end);
    return std::log2 (clamped / start) / std::log2 (end / start);
}

// Fields not set here keep ParamSpec's defaults. fillSpecs fills in the text conversions, choices,
// labels and callbacks afterwards.
ParamSpec makeSpec (const char* id, const char* name, juce::NormalisableRange<float> range,
                    float defaultValue)
{
    ParamSpec spec;
    spec.id = id;
    spec.name = name;
    spec.range = range;
    spec.defaultValue = defaultValue;
    return spec;
}

// The step of 1 keeps values whole. The skew puts the given centre at the middle of the control,
// so attack's 1 to 150 reads 50 halfway.
juce::NormalisableRange<float> skewedRange (float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end, 1.0f);
    range.setSkewForCentre (centre);
    return range;
}
} // namespace

juce::String TemplateEffectAudioProcessor::bypassToText (float v, int)
{
    return ParamText::switchText (v);
}
float TemplateEffectAudioProcessor::bypassFromText (const juce::String& t)
{
    return ParamText::switchValue (t);
}
juce::String TemplateEffectAudioProcessor::hostBypassToText (float v, int)
{
    return ParamText::switchText (v);
}
float TemplateEffectAudioProcessor::hostBypassFromText (const juce::String& t)
{
    return ParamText::switchValue (t);
}
juce::String TemplateEffectAudioProcessor::amountToText (float v, int)
{
    return percentText (v);
}
juce::String TemplateEffectAudioProcessor::dryWetToText (float v, int)
{
    return percentText (v);
}

juce::String TemplateEffectAudioProcessor::oversampleToText (float v, int)
{
    return ParamText::choiceText (oversampleChoices, v);
}

float TemplateEffectAudioProcessor::oversampleFromText (const juce::String& t)
{
    return ParamText::choiceIndex (oversampleChoices, t);
}

juce::String TemplateEffectAudioProcessor::ratioToText (float v, int)
{
    return ParamText::wholeNumber (v) + ":1";
}

// The mapping is reversed. For 2 to 20, normalised 0 gives 20 and normalised 1 gives 2, so the
// ratio falls as the control rises.
float TemplateEffectAudioProcessor::ratioFrom0To1 (float start, float end, float normalised)
{
    return (end - start) * (1.0f - normalised) + start;
}

float TemplateEffectAudioProcessor::ratioTo0To1 (float start, float end, float value)
{
    // This is the exact inverse of ratioFrom0To1. The default 12 sits at 1 − 10/18, about 0.44 of
    // the control.
    return 1.0f - (value - start) / (end - start);
}

// This only clamps into start to end. With no step, any value between them is kept as it is.
float TemplateEffectAudioProcessor::ratioSnapToLegalValue (float start, float end, float value)
{
    return value < start ? start : std::min (value, end);
}

juce::String TemplateEffectAudioProcessor::harmonicToText (float v, int)
{
    return percentText (v);
}
juce::String TemplateEffectAudioProcessor::attackToText (float v, int)
{
    return ParamText::wholeNumber (v) + "ms";
}
juce::String TemplateEffectAudioProcessor::releaseToText (float v, int)
{
    return ParamText::wholeNumber (v) + "ms";
}
juce::String TemplateEffectAudioProcessor::curveToText (float v, int)
{
    return percentText (v);
}

// Only positive values get a "+". Zero is shown unsigned.
juce::String TemplateEffectAudioProcessor::tiltToText (float v, int)
{
    return (v > 0.0f ? "+" : "") + percentText (v);
}

juce::String TemplateEffectAudioProcessor::loPreserveToText (float v, int)
{
    return ParamText::wholeNumber (v) + "Hz";
}

float TemplateEffectAudioProcessor::loPreserveFrom0To1 (float s, float e, float n)
{
    return logFrom0To1 (s, e, n);
}
float TemplateEffectAudioProcessor::loPreserveTo0To1 (float s, float e, float v)
{
    return logTo0To1 (s, e, v);
}

juce::String TemplateEffectAudioProcessor::hiPreserveToText (float v, int)
{
    // From 1000 up, the value is divided by 1000 and given the kHz unit, so 1500 is formatted from
    // 1.5. Below that, it is whole hertz.
    if (v >= 1000.0f)
        return ParamText::oneDecimal (static_cast<double> (v) / 1000.0) + "kHz";

    return ParamText::wholeNumber (v) + "Hz";
}

float TemplateEffectAudioProcessor::hiPreserveFrom0To1 (float s, float e, float n)
{
    return logFrom0To1 (s, e, n);
}
float TemplateEffectAudioProcessor::hiPreserveTo0To1 (float s, float e, float v)
{
    return logTo0To1 (s, e, v);
}

juce::String TemplateEffectAudioProcessor::outputToText (float v, int)
{
    return ParamText::oneDecimal (static_cast<double> (v)) + "dB";
}

juce::String TemplateEffectAudioProcessor::autogainToText (float v, int)
{
    return percentText (v);
}
juce::String TemplateEffectAudioProcessor::soloToText (float v, int)
{
    return ParamText::choiceText (soloChoices, v);
}
float TemplateEffectAudioProcessor::soloFromText (const juce::String& t)
{
    return ParamText::choiceIndex (soloChoices, t);
}
juce::String TemplateEffectAudioProcessor::transientBoostToText (float v, int)
{
    return percentText (v);
}

void TemplateEffectAudioProcessor::fillSpecs()
{
    using Range = juce::NormalisableRange<float>;
    using P = TemplateEffectAudioProcessor;

    // This wraps a member handler into a plain float callback that calls it on this processor.
    // Each onChange therefore relies on this processor still existing when it fires.
    const auto callback = [this] (void (P::*member) (float))
    { return [this, member] (float value) { (this->*member) (value); }; };

    bypassSpec = makeSpec ("bypass", "bypass", Range (0.0f, 1.0f, 1.0f), 0.0f);
    bypassSpec.valueToText = &P::bypassToText;
    bypassSpec.textToValue = &P::bypassFromText;
    bypassSpec.onChange = callback (&P::onBypassChanged);

    hostBypassSpec = makeSpec ("host_bypass", "Host Bypass", Range (0.0f, 1.0f, 1.0f), 0.0f);
    hostBypassSpec.valueToText = &P::hostBypassToText;
    hostBypassSpec.textToValue = &P::hostBypassFromText;
    hostBypassSpec.onChange = callback (&P::onHostBypassChanged);

    amountSpec = makeSpec ("minMaxId", "compression amount", Range (0.0f, 100.0f, 0.1f), 50.0f);
    amountSpec.valueToText = &P::amountToText;
    amountSpec.onChange = callback (&P::onAmountChanged);

    dryWetSpec = makeSpec ("dryWetId", "wet-dry", Range (0.0f, 100.0f, 0.1f), 50.0f);
    dryWetSpec.valueToText = &P::dryWetToText;
    dryWetSpec.onChange = callback (&P::onDryWetChanged);

    // Whole steps from 0 to 2 index oversampleChoices, so the default 0 reads "1x". The same index
    // is the exponent onOversampleChanged uses.
    oversampleSpec = makeSpec ("oversampleId", "oversampling", Range (0.0f, 2.0f, 1.0f), 0.0f);
    oversampleSpec.choices = oversampleChoices;
    oversampleSpec.valueToText = &P::oversampleToText;
    oversampleSpec.textToValue = &P::oversampleFromText;
    oversampleSpec.onChange = callback (&P::onOversampleChanged);

    ratioSpec = makeSpec (
        "ratioId", "ratio",
        Range (2.0f, 20.0f, &P::ratioFrom0To1, &P::ratioTo0To1, &P::ratioSnapToLegalValue), 12.0f);
    ratioSpec.valueToText = &P::ratioToText;
    ratioSpec.onChange = callback (&P::onRatioChanged);

    harmonicSpec = makeSpec ("harmonicId", "harmonics", Range (0.0f, 100.0f, 1.0f), 0.0f);
    harmonicSpec.valueToText = &P::harmonicToText;
    harmonicSpec.onChange = callback (&P::onHarmonicChanged);
    // This is set directly on the compressor, once per fillSpecs call. No parameter drives it.
    effect.compressor.harmonicsCompensation = 0.28;

    attackSpec = makeSpec ("attackId", "attack", skewedRange (1.0f, 150.0f, 50.0f), 23.0f);
    attackSpec.valueToText = &P::attackToText;
    attackSpec.onChange = callback (&P::onAttackChanged);

    releaseSpec = makeSpec ("releaseId", "release", skewedRange (5.0f, 1000.0f, 250.0f), 80.0f);
    releaseSpec.valueToText = &P::releaseToText;
    releaseSpec.onChange = callback (&P::onReleaseChanged);

    curveSpec = makeSpec ("curveId", "shape", Range (0.0f, 100.0f, 1.0f), 33.0f);
    curveSpec.valueToText = &P::curveToText;
    curveSpec.onChange = callback (&P::onCurveChanged);

    tiltSpec = makeSpec ("tiltId", "tilt", Range (-100.0f, 100.0f, 1.0f), 0.0f);
    tiltSpec.valueToText = &P::tiltToText;
    tiltSpec.onChange = callback (&P::onTiltChanged);

    // Lo preserve spans 20 to 635 and hi preserve spans 635 to 20000, so the two ranges meet at
    // 635. Each uses the log mapping in both directions.
    loPreserveSpec =
        makeSpec ("loPreserveId", "lo preserve",
                  Range (20.0f, 635.0f, &P::loPreserveFrom0To1, &P::loPreserveTo0To1), 20.0f);
    loPreserveSpec.valueToText = &P::loPreserveToText;
    loPreserveSpec.onChange = callback (&P::onLoPreserveChanged);

    hiPreserveSpec =
        makeSpec ("hiPreserveId", "hi preserve",
                  Range (635.0f, 20000.0f, &P::hiPreserveFrom0To1, &P::hiPreserveTo0To1), 20000.0f);
    hiPreserveSpec.valueToText = &P::hiPreserveToText;
    // Its own kilohertz texts have to read back as shown, not as 1.5 Hz.
    hiPreserveSpec.textToValue = &ParamText::frequencyValue;
    hiPreserveSpec.onChange = callback (&P::onHiPreserveChanged);

    outputSpec = makeSpec ("outputId", "output", Range (-32.0f, 16.0f, 0.1f), 0.0f);
    outputSpec.valueToText = &P::outputToText;
    outputSpec.onChange = callback (&P::onOutputChanged);

    soloSpec = makeSpec ("soloID", "solo", Range (0.0f, 1.0f, 1.0f), 0.0f);
    soloSpec.valueToText = &P::soloToText;
    soloSpec.textToValue = &P::soloFromText;
    soloSpec.onChange = callback (&P::onSoloChanged);

    autogainSpec = makeSpec ("autogainId", "autogain", Range (0.0f, 100.0f, 1.0f), 60.0f);
    autogainSpec.label = "%";
    autogainSpec.valueToText = &P::autogainToText;
    autogainSpec.onChange = callback (&P::onAutogainChanged);

    transientBoostSpec = makeSpec ("transientBoostId", "punch", Range (0.0f, 100.0f, 1.0f), 0.0f);
    transientBoostSpec.label = "%";
    transientBoostSpec.valueToText = &P::transientBoostToText;
    transientBoostSpec.onChange = callback (&P::onTransientBoostChanged);
}

void TemplateEffectAudioProcessor::onBypassChanged (float value)
{
    // Both handlers recompute activity from both flags. The effect runs only while neither bypass
    // is on, whichever flag changed last.
    bypassed = value > 0.5f;
    effect.active = !(bypassed || hostBypassed);
}

void TemplateEffectAudioProcessor::onHostBypassChanged (float value)
{
    hostBypassed = value > 0.5f;
    effect.active = !(bypassed || hostBypassed);
}

void TemplateEffectAudioProcessor::onAmountChanged (float value)
{
    const double amount = static_cast<double> (value) / 100.0;
    effect.amount = amount;
    effect.compressor.amount = amount;
}

void TemplateEffectAudioProcessor::onDryWetChanged (float value)
{
    effect.mix = static_cast<double> (value) / 100.0;
}

void TemplateEffectAudioProcessor::onOversampleChanged (float value)
{
    // The value is truncated and clamped to 0 to 2, so 1.9 selects exponent 1.
    const int factorExponent = juce::jlimit (0, 2, static_cast<int> (value));

    // The factor in use already (as after prepare, or a preset that sets it back): a fresh
    // start of the filters would click for nothing. Before the first prepare, prepare
    // takes the factor from the parameter.
    if (factorExponent == oversamplerFactorExponent || preparedBlockSize == 0)
        return;

    // Audio thread: every oversampler was made and sized in prepare, so this only switches
    // and clears, which leaves it as a newly made one, and retunes the engine.
    useOversampler (factorExponent);
    oversampler->reset();
    // The oversampler's latency is rounded to whole samples and stored atomically. The engine is
    // then retuned for the new rate.
    latencyToReport.store (juce::roundToInt (oversampler->getLatencyInSamples()));
    prepareEngine();
}

void TemplateEffectAudioProcessor::onRatioChanged (float value)
{
    effect.compressor.ratio = static_cast<double> (value);
}

void TemplateEffectAudioProcessor::onHarmonicChanged (float value)
{
    effect.compressor.harmonics = static_cast<double> (value) / 100.0;
}

void TemplateEffectAudioProcessor::onAttackChanged (float value)
{
    effect.compressor.attackMs = static_cast<double> (value);
    // Attack and release feed updateStyle, so the compressor is refreshed after either one
    // changes.
    effect.compressor.updateStyle();
}

void TemplateEffectAudioProcessor::onReleaseChanged (float value)
{
    effect.compressor.releaseMs = static_cast<double> (value);
    effect.compressor.updateStyle();
}

void TemplateEffectAudioProcessor::onCurveChanged (float value)
{
    // Both shelves get the same gain, scaled from 0 to 100 onto 0 to 9 dB. The default 33 gives
    // 2.97 dB.
    const double gainDb = (static_cast<double> (value) / 100.0) * 9.0 + 0.0;
    effect.shapeLowShelf.gainDb = gainDb;
    effect.shapeLowShelf.update();
    effect.shapeHighShelf.gainDb = gainDb;
    effect.shapeHighShelf.update();
}

void TemplateEffectAudioProcessor::onTiltChanged (float value)
{
    const double tilt = static_cast<double> (value);
    // The shelves move in opposite directions. A tilt of 50 gives +4.5 dB on the low shelf and
    // −4.5 dB on the high shelf.
    effect.compressor.tiltLowShelf.gainDb = tilt * 9.0 / 100.0;
    effect.compressor.tiltLowShelf.update();
    effect.compressor.tiltHighShelf.gainDb = tilt * -9.0 / 100.0;
    effect.compressor.tiltHighShelf.update();
}

void TemplateEffectAudioProcessor::onLoPreserveChanged (float value)
{
    effect.compressor.loPreserveHighPass.frequency = static_cast<double> (value);
    effect.compressor.loPreserveHighPass.update();
}

void TemplateEffectAudioProcessor::onHiPreserveChanged (float value)
{
    effect.compressor.hiPreserveLowPass.frequency = static_cast<double> (value);
    effect.compressor.hiPreserveLowPass.update();
}

void TemplateEffectAudioProcessor::onOutputChanged (float value)
{
    const double db = static_cast<double> (value);
    // The bottom of the range, −32 dB, mutes outright. Otherwise dB converts to linear gain: 0
    // gives 1, and −6 gives about 0.5.
    effect.outputGain.mute = db <= -32.0;
    effect.outputGain.gain = std::pow (10.0, db / 20.0);
}

void TemplateEffectAudioProcessor::onAutogainChanged (float value)
{
    // 0 to 100 percent maps onto 0.2 to 0.9. The default 60 gives 0.62.
    effect.compressor.autoGain = (static_cast<double> (value) / 100.0) * 0.7 + 0.2;
}

void TemplateEffectAudioProcessor::onSoloChanged (float value)
{
    effect.solo = value > 0.5f;
}

void TemplateEffectAudioProcessor::onTransientBoostChanged (float value)
{
    const double punch = static_cast<double> (value);
    // At 100, punch gets 0.6, and the wet gain target drops by 5 dB to about 0.56. At 0, the
    // target is 1. The value is stored atomically rather than assigned.
    effect.punch.amount = punch * 0.6 / 100.0;
    effect.wetGain.target.store (std::pow (10.0, ((punch / 100.0) * -5.0) / 20.0));
}

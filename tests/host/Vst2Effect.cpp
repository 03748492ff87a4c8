/*
 * Gives tests the raw VST2 entry points behind a plug-in loaded through JUCE's hosting. The
 * constructor takes the AEffect pointer from the instance's extensions and throws unless it
 * carries the VST2 magic. After that, each method either calls one of the effect's function
 * pointers directly or sends an opcode through the dispatcher. Text replies are read into a
 * zero-filled buffer. Pin properties are read into a struct followed by guard bytes, which shows
 * whether the plug-in wrote past the interface's struct.
 */
#include "Vst2Effect.h"

#include <algorithm>
#include <cstring>

namespace Vst2
{
// The interface header is included inside namespace Vst2, so its structs, opcodes and flags are
// all reached as Vst2::.
struct AEffect;
#include <pluginterfaces/vst2.x/aeffectx.h>
} // namespace Vst2

namespace
{
Vst2::AEffect& aeffect (void* effect)
{
    return *static_cast<Vst2::AEffect*> (effect);
}

void* findEffect (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = client.getAEffectPtr(); }
        void* effect = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    // Only the VST client visit sets the pointer; any other format leaves it null and is rejected
    // here, as is a pointer whose magic does not match.
    if (visitor.effect == nullptr || aeffect (visitor.effect).magic != Vst2::kEffectMagic)
        throw std::runtime_error ("not a hosted VST2");
    return visitor.effect;
}
} // namespace

Vst2Effect::Vst2Effect (juce::AudioPluginInstance& plugin)
    : effect (findEffect (plugin))
{
}

juce::pointer_sized_int Vst2Effect::dispatch (int opcode, int index, juce::pointer_sized_int value,
                                              void* ptr, float opt) const
{
    auto& e = aeffect (effect);
    return e.dispatcher (&e, opcode, index, value, ptr, opt);
}

juce::String Vst2Effect::text (int opcode, int index) const
{
    // Larger than any text the interface allows, and filled before the call so that a
    // plug-in that writes nothing reads back as empty.
    char buffer[256] = {};
    dispatch (opcode, index, 0, buffer, 0.0f);
    // Forces termination in case the plug-in filled all 256 bytes.
    buffer[sizeof (buffer) - 1] = 0;
    return juce::String::fromUTF8 (buffer);
}

int Vst2Effect::initialDelay() const
{
    return aeffect (effect).initialDelay;
}

bool Vst2Effect::usesChunks() const
{
    return (aeffect (effect).flags & Vst2::effFlagsProgramChunks) != 0;
}

float Vst2Effect::getParameter (int index) const
{
    auto& e = aeffect (effect);
    return e.getParameter (&e, index);
}

void Vst2Effect::setParameter (int index, float value)
{
    auto& e = aeffect (effect);
    e.setParameter (&e, index, value);
}

juce::String Vst2Effect::parameterName (int index) const
{
    return text (Vst2::effGetParamName, index);
}

juce::String Vst2Effect::parameterDisplay (int index) const
{
    return text (Vst2::effGetParamDisplay, index);
}

juce::String Vst2Effect::parameterLabel (int index) const
{
    return text (Vst2::effGetParamLabel, index);
}

bool Vst2Effect::canBeAutomated (int index) const
{
    return dispatch (Vst2::effCanBeAutomated, index, 0, nullptr, 0.0f) != 0;
}

bool Vst2Effect::setParameterFromText (int index, const char* text)
{
    return dispatch (Vst2::effString2Parameter, index, 0, const_cast<char*> (text), 0.0f) != 0;
}

juce::MemoryBlock Vst2Effect::getChunk()
{
    void* data = nullptr;
    // The plug-in writes a pointer to its own data into data and returns the size; the MemoryBlock
    // copies it so the copy outlives the plug-in's next call.
    const auto size = dispatch (Vst2::effGetChunk, 0, 0, &data, 0.0f);
    if (data == nullptr || size <= 0)
        return {};

    return juce::MemoryBlock (data, static_cast<size_t> (size));
}

void Vst2Effect::setChunk (const void* data, juce::int64 size)
{
    // Size travels in the value argument as is, so the tests can pass zero or negative sizes and
    // null data straight to the plug-in.
    dispatch (Vst2::effSetChunk, 0, static_cast<juce::pointer_sized_int> (size),
              const_cast<void*> (data), 0.0f);
}

void Vst2Effect::suspendAndResume()
{
    // Mains off (0) and then on (1), the same pair a host sends around a settings change.
    dispatch (Vst2::effMainsChanged, 0, 0, nullptr, 0.0f);
    dispatch (Vst2::effMainsChanged, 0, 1, nullptr, 0.0f);
}

bool Vst2Effect::setSpeakerArrangement (int numInputs, int numOutputs)
{
    const auto arrangement = [] (int numChannels)
    {
        Vst2::VstSpeakerArrangement a{};
        // One channel becomes a mono arrangement with a single centre speaker; any other count is
        // labelled stereo, with speaker types counting up from kSpeakerL.
        a.type = numChannels == 1 ? Vst2::kSpeakerArrMono : Vst2::kSpeakerArrStereo;
        a.numChannels = numChannels;
        for (int c = 0; c < numChannels; ++c)
            a.speakers[c].type = numChannels == 1 ? Vst2::kSpeakerM : Vst2::kSpeakerL + c;
        return a;
    };
    auto in = arrangement (numInputs);
    auto out = arrangement (numOutputs);
    // The input arrangement goes through the value argument as a pointer and the output through
    // ptr; both are locals that live through the call.
    return dispatch (Vst2::effSetSpeakerArrangement, 0,
                     reinterpret_cast<juce::pointer_sized_int> (&in), &out, 0.0f) != 0;
}

void Vst2Effect::setBypass (bool bypassed)
{
    dispatch (Vst2::effSetBypass, 0, bypassed ? 1 : 0, nullptr, 0.0f);
}

void Vst2Effect::processReplacing (float** inputs, float** outputs, int numSamples)
{
    auto& e = aeffect (effect);
    e.processReplacing (&e, inputs, outputs, numSamples);
}

Vst2Effect::Pin Vst2Effect::pinProperties (bool input, int index) const
{
    struct Guarded
    {
        Vst2::VstPinProperties properties;
        unsigned char guard[16];
    } pin;
    // Every byte, guard included, starts as 0xa5, so any guard byte that changes means the plug-in
    // wrote past VstPinProperties.
    std::memset (&pin, 0xa5, sizeof (pin));

    Pin result;
    // A non-zero reply means the plug-in knows the pin; the labels are read whether or not it
    // does.
    result.known = dispatch (input ? Vst2::effGetInputProperties : Vst2::effGetOutputProperties,
                             index, 0, &pin.properties, 0.0f) != 0;
    result.stayedInside = std::all_of (std::begin (pin.guard), std::end (pin.guard),
                                       [] (unsigned char b) { return b == 0xa5; });
    // strnlen bounds each label by its field size, so an 8-character short label that fills its
    // field with no terminator still reads correctly.
    const auto textOf = [] (const char* text, size_t size)
    { return juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, size))); };
    result.label = textOf (pin.properties.label, sizeof (pin.properties.label));
    result.shortLabel = textOf (pin.properties.shortLabel, sizeof (pin.properties.shortLabel));
    return result;
}

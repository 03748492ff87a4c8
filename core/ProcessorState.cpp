#include "TemplateEffectAudioProcessor.h"

#include "AppDataLocation.h"
#include "NumberChecks.h"
#include "StateKeys.h"
#include "TextChecks.h"

namespace
{
const juce::Identifier advPanelId (statekeys::advancedPanel);
const juce::Identifier scaleFactorId (statekeys::editorScale);
using statekeys::defaultEditorScale;

// The framework's state block reader, with checks where the framework's text and XML
// code goes wrong on damaged input.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;

    const auto declaredLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (declaredLength <= 0)
        return nullptr;

    // The text ends at the first zero byte, as the block's own terminator does.
    int length = juce::jmin (sizeInBytes - 8, declaredLength);
    if (static_cast<size_t> (length) > storedtree::maxBytes)
        return nullptr;

    for (int i = 0; i < length; ++i)
        if (bytes[8 + i] == 0)
            length = i;

    if (!isWellFormedUtf8 (bytes + 8, static_cast<size_t> (length)) ||
        !hasOnlySafeXmlEntities (bytes + 8, static_cast<size_t> (length)))
        return nullptr;

    const auto text = juce::String::fromUTF8 (bytes + 8, length);

    // The XML parser loops forever on a processing instruction followed by text inside
    // an element. A state has one, the declaration in front; any other is refused.
    auto body = text.trimStart();
    if (body.startsWith ("<?"))
        body = body.fromFirstOccurrenceOf ("?>", false, false);
    if (body.contains ("<?"))
        return nullptr;

    // The parser recurses once per element level. A state may nest only as deep as the
    // settings file can hold it as the saved default, below the root there.
    if (!isBoundedXmlElement (bytes + 8, static_cast<size_t> (length), maxTreeDepth,
                              storedtree::maxPropertiesPerTree, storedtree::maxChildrenPerTree))
        return nullptr;

    return juce::parseXML (text);
}

// A name the state's XML can carry and every reader takes back as written: an XML name of
// ASCII characters only, as the framework's parser judges other letters by the C library's
// locale, which the host sets.
bool isPortableXmlName (const juce::String& name)
{
    if (!juce::XmlElement::isValidXmlName (name))
        return false;

    for (auto c = name.getCharPointer(); !c.isEmpty();)
        if (c.getAndAdvance() > 0x7f)
            return false;

    return true;
}

// Properties and trees whose names could not be written as XML leave, with what lies
// below them. A settings file can hold any name; written as it stands, one such name
// ends the state's root element early, and the parameters after it are lost.
void removeUnwritableNames (juce::ValueTree& tree)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
        if (const auto name = tree.getPropertyName (i); !isPortableXmlName (name.toString()))
            tree.removeProperty (name, nullptr);

    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (isPortableXmlName (child.getType().toString()))
            removeUnwritableNames (child);
        else
            tree.removeChild (i, nullptr);
    }
}

// Every parameter gets a finite stored value: one the incoming tree lacks, or holds
// as something other than a finite number, keeps its current value. Left alone, the
// framework would reset a missing one to its default and pass a NaN on to the DSP.
// The parameters named in `keptIds` keep their current values whatever the tree holds.
juce::ValueTree withCurrentValuesFilledIn (juce::ValueTree tree, const ParameterManager& manager,
                                           const juce::StringArray& keptIds)
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

    for (const auto& entry : manager.specs)
    {
        auto child = tree.getChildWithProperty (idKey, entry.first);
        const bool usable =
            child.isValid() && child.hasType (paramType) && child.hasProperty (valueKey) &&
            readsAsFiniteFloat (child.getProperty (valueKey)) && !keptIds.contains (entry.first);
        if (usable)
            continue;

        if (!child.isValid() || !child.hasType (paramType))
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idKey, entry.first, nullptr);
            tree.appendChild (child, nullptr);
        }
        child.setProperty (valueKey, manager.getParameterValue (entry.first), nullptr);
    }

    return tree;
}

// A state from outside, made safe to read and to write again: a number that is not finite
// counts as missing, a name that XML cannot carry is dropped, and a parameter without a
// usable value keeps its current one, as do those in `keptIds`. The scale is kept as a
// float, so it must fit one.
juce::ValueTree checkedState (juce::ValueTree tree, const ParameterManager& manager,
                              const juce::StringArray& keptIds = {})
{
    removeNonFiniteNumbers (tree);
    removeUnwritableNames (tree);
    if (tree.hasProperty (scaleFactorId) && !readsAsFiniteFloat (tree[scaleFactorId]))
        tree.removeProperty (scaleFactorId, nullptr);

    return withCurrentValuesFilledIn (tree, manager, keptIds);
}

// Only what this plug-in reads back, each value in the form it reads it as. The saved
// default holds just this: every new instance starts from it, so whatever else a restored
// state or a preset carried would be copied into each of them and into every default saved
// after. A parameter takes its live value, as the tree may still hold the text it came in.
juce::ValueTree knownContentOf (const juce::ValueTree& state, const ParameterManager& manager,
                                const juce::Identifier& helpId)
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");

    const auto copyIfPresent = [] (const juce::ValueTree& from, juce::ValueTree& to,
                                   std::initializer_list<juce::Identifier> keys)
    {
        for (const auto& key : keys)
            if (from.hasProperty (key))
                to.setProperty (key, from[key], nullptr);
    };

    juce::ValueTree known (state.getType());
    for (const auto& flag : {advPanelId, helpId})
        if (state.hasProperty (flag))
            known.setProperty (flag, static_cast<bool> (state[flag]), nullptr);
    if (state.hasProperty (scaleFactorId) && readsAsFiniteFloat (state[scaleFactorId]))
        known.setProperty (scaleFactorId, static_cast<double> (state[scaleFactorId]), nullptr);

    for (const auto& child : state)
    {
        if (child.hasType (paramType))
        {
            const auto id = child[idKey].toString();
            if (manager.specs.count (id) == 0 || known.getChildWithProperty (idKey, id).isValid())
                continue;

            juce::ValueTree parameter (paramType);
            parameter.setProperty (idKey, id, nullptr);
            parameter.setProperty (valueKey, manager.getParameterValue (id), nullptr);
            known.appendChild (parameter, nullptr);
        }
        else if (child.hasType (PresetManager::currentPresetType) &&
                 !known.getChildWithName (PresetManager::currentPresetType).isValid())
        {
            juce::ValueTree current (PresetManager::currentPresetType);
            copyIfPresent (
                child, current,
                {PresetManager::currentFileProperty, PresetManager::currentCategoryProperty});
            known.appendChild (current, nullptr);
        }
    }

    return known;
}

// Whether setStateInformation takes the block, and a preset file of these bytes loads,
// with everything that was written: XML that parses can still have lost its values.
bool readsBack (const juce::MemoryBlock& block, const juce::XmlElement& written)
{
    if (block.getSize() > storedtree::maxBytes)
        return false;

    const auto read = readStateXml (block.getData(), static_cast<int> (block.getSize()));
    return read != nullptr && read->isEquivalentTo (&written, false);
}

// The root tag is matched without regard to case, but the state tree takes our spelling:
// the saved default is looked up by its exact type.
juce::ValueTree readOurState (const void* data, int sizeInBytes, const juce::String& stateType,
                              const ParameterManager& manager, const juce::StringArray& keptIds)
{
    const auto xml = readStateXml (data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase (stateType))
        return {};

    xml->setTagName (stateType);
    return checkedState (juce::ValueTree::fromXml (*xml), manager, keptIds);
}
} // namespace

juce::File TemplateEffectAudioProcessor::getPresetFolder() const
{
    return getSharedAppDataFile ("MOLT Audio/presets/OXAL-2");
}

void TemplateEffectAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto& state = parameterManager.valueTreeState->state;
    const bool panelOpen = state.getProperty (advPanelId, false);
    const bool savingPreset = presetManager != nullptr && presetManager->isSaving();

    // A preset always opens with the tweak panel closed; host state keeps the truth.
    if (savingPreset)
        state.setProperty (advPanelId, false, nullptr);

    // The framework copies parameter values into the tree on a timer of the message
    // thread: serialise a copy taken under its lock, with the latest values flushed in.
    auto snapshot = parameterManager.valueTreeState->copyState();
    removeNonFiniteNumbers (snapshot);
    // Whether the block now holds the tree so that it reads back as written.
    const auto writeTree = [&destData] (const juce::ValueTree& tree)
    {
        const auto xml = tree.createXml();
        if (xml == nullptr)
            return false;

        copyXmlToBinary (*xml, destData);
        return readsBack (destData, *xml);
    };

    // A state read at the limits can leave them once this plug-in has added its own
    // properties and parameters, or written its characters as references, and a name
    // that XML cannot carry makes one that reads back with less. Rather than such a
    // state, it keeps only what this plug-in reads, and drops the current preset's name as
    // well when that alone is too long.
    if (!writeTree (snapshot))
    {
        auto known = knownContentOf (snapshot, parameterManager, juce::Identifier (helpPropertyId));

        if (!writeTree (known))
        {
            known.removeChild (known.getChildWithName (PresetManager::currentPresetType), nullptr);
            writeTree (known);
        }
    }

    if (savingPreset)
        state.setProperty (advPanelId, panelOpen, nullptr);
}

void TemplateEffectAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A VST2 host keeps its bypass apart from the chunk and never hears of a change the
    // chunk would make, so there the bypass stays as the host set it. A VST3 host shows
    // its bypass as a parameter of the state it restores, and takes it from there.
    juce::StringArray keptIds;
    if (wrapperType == wrapperType_VST)
        keptIds.add (hostBypassSpec.id);

    auto newState = readOurState (data, sizeInBytes, stateType, parameterManager, keptIds);
    if (!newState.isValid())
        return;

    // The framework holds its state lock while it swaps the tree, and the preset model
    // answers a swap with a folder rescan and its listeners. So the current preset joins
    // after the swap and is announced then, as a change of its file.
    auto currentPreset = newState.getChildWithName (PresetManager::currentPresetType);
    newState.removeChild (currentPreset, nullptr);

    parameterManager.valueTreeState->replaceState (newState);

    if (currentPreset.isValid())
    {
        auto& state = parameterManager.valueTreeState->state;
        state.appendChild (currentPreset, nullptr);
        currentPreset.sendPropertyChangeMessage (PresetManager::currentFileProperty);
    }
}

bool TemplateEffectAudioProcessor::applyPresetData (const void* data, int sizeInBytes)
{
    auto& state = parameterManager.valueTreeState->state;
    // A state restored without a usable scale leaves the editor at its default one.
    const auto storedScale = state.getProperty (scaleFactorId);
    const auto scale = state.hasProperty (scaleFactorId) && readsAsFiniteFloat (storedScale)
                           ? static_cast<float> (static_cast<double> (storedScale))
                           : defaultEditorScale;
    const bool helpOn = state.getProperty (juce::Identifier (helpPropertyId), false);
    const auto panel = state.getProperty (advPanelId);

    // The host's bypass belongs to the host: a preset saved while bypassed does not bypass.
    // The oversampling is kept in the incoming tree itself: put back after the swap, an
    // audio block in between would switch the factor twice.
    auto incoming = readOurState (data, sizeInBytes, stateType, parameterManager,
                                  juce::StringArray (hostBypassSpec.id, oversampleSpec.id));
    if (incoming.isValid())
        parameterManager.valueTreeState->replaceState (incoming);

    // Nor does a preset change the editor's scale, the tooltips or the tweak panel.
    auto& newState = parameterManager.valueTreeState->state;
    newState.setProperty (scaleFactorId, static_cast<double> (scale), nullptr);
    newState.setProperty (juce::Identifier (helpPropertyId), helpOn, nullptr);
    if (panel.isVoid())
        newState.removeProperty (advPanelId, nullptr);
    else
        newState.setProperty (advPanelId, panel, nullptr);

    return incoming.isValid();
}

void TemplateEffectAudioProcessor::loadDefaultState()
{
    juce::ValueTree savedDefault;
    {
        const juce::ScopedReadLock readHold (preferences.lock);
        savedDefault = preferences.tree.getChildWithName (juce::Identifier (stateType));
    }

    if (!savedDefault.isValid())
        return;

    // The default is no preset, even when a settings file names one, and leaves the host's
    // bypass as the host set it.
    auto checkedDefault = checkedState (savedDefault.createCopy(), parameterManager,
                                        juce::StringArray (hostBypassSpec.id));
    for (int i = checkedDefault.getNumChildren(); --i >= 0;)
        if (checkedDefault.getChild (i).hasType (PresetManager::currentPresetType))
            checkedDefault.removeChild (i, nullptr);

    auto& state = parameterManager.valueTreeState->state;
    state.copyPropertiesAndChildrenFrom (checkedDefault, nullptr);
    state.setProperty (scaleFactorId, static_cast<double> (defaultEditorScale), nullptr);

    // Copying children in tells the preset model nothing.
    if (presetManager != nullptr)
        presetManager->showNoPreset();
}

bool TemplateEffectAudioProcessor::saveDefaultState()
{
    // Also a default stored under another spelling of the type, as older versions could.
    juce::Array<juce::ValueTree> savedDefaults;
    {
        const juce::ScopedReadLock readHold (preferences.lock);
        for (const auto& child : preferences.tree)
            if (child.getType().toString().equalsIgnoreCase (stateType))
                savedDefaults.add (child);
    }

    // The default names no preset: an instance that starts from it has loaded none.
    auto newDefault = knownContentOf (parameterManager.valueTreeState->copyState(),
                                      parameterManager, juce::Identifier (helpPropertyId));
    newDefault.removeChild (newDefault.getChildWithName (PresetManager::currentPresetType),
                            nullptr);

    // The new default goes in before the old one leaves: the file is rewritten at each
    // step, and one that cannot take the new default keeps the old.
    preferences.tree.appendChild (newDefault, nullptr);

    for (const auto& savedDefault : savedDefaults)
        preferences.tree.removeChild (savedDefault, nullptr);

    return preferences.lastSaveSucceeded();
}

/*
 * Exercises how the processor saves and restores its state through three paths: host state blocks
 * via getStateInformation and setStateInformation, preset files via applyPresetData and
 * presetManager, and the saved default in a settings file under the test's home folder. The State
 * fixture gives each test an empty home, helpers that build blocks in the framework's binary XML
 * layout (through the XML parser or byte by byte), and a text snapshot of the whole tree for
 * before/after comparisons. The tests feed malformed, oversized, deeply nested, non-finite and
 * differently cased input. They check that refused input leaves the snapshot unchanged, that the
 * storedtree and maxTreeDepth limits hold at and just past their edges, and that whatever is saved
 * reads back. Timings against hangMs guard the paths that must refuse input quickly.
 */
#include "TemplateEffectAudioProcessor.h"
#include "TestFolders.h"
#include "TextChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Root properties kept on the state tree by the editor; their strings are also the attribute names
// checked in saved XML, such as "adv_panel".
const juce::Identifier advPanel ("adv_panel"), scale ("scale_fac_id"), help ("helpID");

/** Each test starts on a machine without settings or presets. */
struct State : ::testing::Test
{
    // Each fixture points home at a new empty folder, so the settings file and the preset folder
    // start absent for every processor the test creates.
    juce::File home = TestFolders::useFreshHome ("oxal-state-test");

    // Removes the home folder, so no settings or presets carry over into the next test.
    ~State() override { home.deleteRecursively(); }

    // Every test processor has all its buses enabled before any state is set or any block is
    // processed.
    static std::unique_ptr<TemplateEffectAudioProcessor> makeProcessor()
    {
        auto p = std::make_unique<TemplateEffectAudioProcessor>();
        p->enableAllBuses();
        return p;
    }

    juce::File settingsFile() const
    {
        // The settings file the tests inspect: a "preferences" tree whose "OXAL_2" child is the
        // saved default.
        return home.getChildFile (".config/MOLT Audio/settings/OXAL-2/settings.pref");
    }

    juce::ValueTree readSettings() const
    {
        juce::FileInputStream in (settingsFile());
        // A file that cannot be opened yields an invalid tree, whose child count reads as zero, so
        // the callers' checks fail instead of crashing.
        return in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
    }

    /** A settings file as another version, or another program, may have left it. */
    void writeSettings (const juce::ValueTree& settings) const
    {
        juce::MemoryOutputStream bytes;
        settings.writeToStream (bytes);
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on
        // after a failed write.
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.getData(), bytes.getDataSize()));
    }

    static juce::ValueTree& tree (TemplateEffectAudioProcessor& p)
    {
        // The live state tree. Properties set here with a null UndoManager change the processor's
        // state directly, as the editor would.
        return p.parameterManager.valueTreeState->state;
    }

    static void setNormalised (TemplateEffectAudioProcessor& p, const char* id, float v)
    {
        // Takes a normalised 0..1 value and notifies listeners. Value then reads it in the
        // parameter's own units; for example, minMaxId set to 0.3 reads back as 30.
        p.parameterManager.valueTreeState->getParameter (id)->setValueNotifyingHost (v);
    }

    static float value (TemplateEffectAudioProcessor& p, const char* id)
    {
        // Returns the value in the parameter's own range, not normalised, which is why the
        // expectations use values such as 20, 42 or 90.
        return p.parameterManager.getParameterValue (id);
    }

    static juce::MemoryBlock stateOf (TemplateEffectAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    static juce::MemoryBlock blockFromXml (const juce::String& xml)
    {
        juce::MemoryBlock block;
        // Text that fails to parse gives an empty block; the tests only pass well-formed XML here.
        if (auto element = juce::parseXML (xml))
            juce::AudioProcessor::copyXmlToBinary (*element, block);
        return block;
    }

    /** A state block around the text as it is, without the framework's parser. */
    static juce::MemoryBlock blockFromText (const juce::String& text)
    {
        // Writes the framework's block layout by hand, so malformed or huge text reaches the
        // processor unchanged: a "VC2!" marker, a 32-bit length, the UTF-8 bytes, then a zero
        // byte. That is 9 bytes around the text; for example, the 5 bytes of "hello" make the
        // 14-byte notXml block.
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        // The length counts UTF-8 bytes, not characters, so a two-byte character adds 2.
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
        out << text;
        out.writeByte (0);
        return block;
    }

    /** The whole state as text, for before/after comparisons. */
    static juce::String snapshot (TemplateEffectAudioProcessor& p)
    {
        // copyState returns a copy; its XML holds both the parameter values and the tree
        // properties, so one string comparison covers them all.
        return p.parameterManager.valueTreeState->copyState().toXmlString();
    }
};

/** A state that sets "minMaxId" to 90, its elements nesting the given number of levels:
    below the root, levels - 1 elements each opened by `open` followed by `inside`. */
juce::String nestedState (int levels, const char* open, const char* inside, const char* close)
{
    // Worked example: levels 3 with "<a>", "" and "</a>" gives the root and its PARAM, then
    // "<a><a></a></a>", which is three levels counting the root.
    juce::MemoryOutputStream xml;
    xml << "<OXAL_2><PARAM id=\"minMaxId\" value=\"90\"/>";
    // Each level appends `open` and then `inside`, so content in `inside` such as a comment or
    // CDATA sits between two opening tags.
    for (int i = 1; i < levels; ++i)
        xml << open << inside;
    for (int i = 1; i < levels; ++i)
        xml << close;
    xml << "</OXAL_2>";
    return xml.toString();
}

/** Keeps the last preset the model announced. */
struct LastAnnouncedPreset : PresetManager::PresetManagerListener
{
    // Records each preset the manager announces, so a test can check what listeners were last
    // told.
    void currentPresetChanged (const PresetRecord& preset) override { last = preset; }
    void presetListChanged() override {}

    // Stays default-constructed until the first announcement arrives.
    PresetRecord last;
};

// Stores v little-endian in the four bytes at offset. At offset 4 it overwrites the length field;
// for example, 0x80000000 becomes the bytes 00 00 00 80, which read as a negative int.
void putUint32 (juce::MemoryBlock& block, size_t offset, juce::uint32 v)
{
    for (size_t i = 0; i < 4; ++i)
        block[offset + i] = static_cast<char> ((v >> (8 * i)) & 0xff);
}
} // namespace

TEST_F (State, HostStateRoundTripsInTheFrameworksBlockFormat)
{
    // Sets parameters and all three editor properties, plus a note holding XML-special characters,
    // a newline, a tab, a non-ASCII UTF-8 sequence and a literal character reference, which must
    // all be escaped and come back as written.
    auto a = makeProcessor();
    setNormalised (*a, "minMaxId", 0.83f);
    setNormalised (*a, "oversampleId", 1.0f);
    setNormalised (*a, "tiltId", 0.1f);
    tree (*a).setProperty (advPanel, true, nullptr);
    tree (*a).setProperty (scale, 1.25, nullptr);
    tree (*a).setProperty (help, true, nullptr);
    const juce::String awkwardText ("a&b <c> \"d\" 'e'\n\xc3\xa9\t;&#10;");
    tree (*a).setProperty ("note", awkwardText, nullptr);

    // Saving a preset makes it the current one, and host state records that file and its category
    // for processor b.
    const auto presetFile = a->getPresetFolder().getChildFile ("User/Current.molt");
    a->presetManager->savePreset (presetFile);

    const auto block = stateOf (*a);
    // At least the 8-byte header plus the trailing zero byte.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()), 4), "VC2!");
    // The length field is little-endian and excludes the header and the trailing zero, so it
    // equals size minus 9.
    const auto length =
        juce::ByteOrder::littleEndianInt (static_cast<const char*> (block.getData()) + 4);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (block[block.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8,
                                              static_cast<int> (length));
    // The text is one line: the XML declaration, a space, then the root element, with no newline
    // anywhere.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <OXAL_2 "));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto b = makeProcessor();
    // A fresh processor takes every value from the block. ratioId was never set, so its default is
    // compared as well.
    b->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    for (const char* id : {"minMaxId", "oversampleId", "tiltId", "ratioId"})
        EXPECT_FLOAT_EQ (value (*b, id), value (*a, id)) << id;
    EXPECT_TRUE (static_cast<bool> (tree (*b)[advPanel]));
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*b)[scale]), 1.25);
    EXPECT_TRUE (static_cast<bool> (tree (*b)[help]));
    EXPECT_EQ (tree (*b)["note"].toString(), awkwardText);
    EXPECT_EQ (b->presetManager->getCurrentPreset().file, presetFile);
    EXPECT_EQ (b->presetManager->getCurrentPreset().category.toString(), "User");

    // A restored state without the editor properties removes them.
    auto c = makeProcessor();
    c->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    const auto bare = blockFromXml ("<oxal_2><PARAM id=\"minMaxId\" value=\"10\"/></oxal_2>");
    c->setStateInformation (bare.getData(), static_cast<int> (bare.getSize()));
    EXPECT_FLOAT_EQ (value (*c, "minMaxId"), 10.0f);
    // Editor properties missing from a restored state are removed, not kept.
    EXPECT_FALSE (tree (*c).hasProperty (scale));
    EXPECT_FALSE (tree (*c).hasProperty (advPanel));
    // Parameters the bare state leaves out keep their values, so tiltId still holds the value from
    // the first block.
    EXPECT_FLOAT_EQ (value (*c, "tiltId"), value (*a, "tiltId"));
}

TEST_F (State, RejectedBytesChangeNothing)
{
    auto p = makeProcessor();
    setNormalised (*p, "minMaxId", 0.3f);
    tree (*p).setProperty (scale, 1.1f, nullptr);
    tree (*p).setProperty (help, true, nullptr);
    // Everything below must leave this snapshot exactly as it is.
    const auto before = snapshot (*p);

    const auto good = blockFromXml ("<OXAL_2><PARAM id=\"minMaxId\" value=\"90\"/></OXAL_2>");
    // Each variant below breaks the good block in a single way: the marker, a zero length, a
    // length with the high bit set, or a valid header around text that is not XML.
    auto wrongMagic = good;
    wrongMagic[0] = 'X';
    auto zeroLength = good;
    putUint32 (zeroLength, 4, 0);
    auto negativeLength = good;
    putUint32 (negativeLength, 4, 0x80000000u);
    auto hugeLength = good;
    putUint32 (hugeLength, 4, 0x7fffffffu);
    juce::MemoryBlock notXml;
    notXml.append ("VC2!\x05\0\0\0hello\0", 14);
    // Well-formed XML with a root that is not the processor's type.
    const auto otherRoot = blockFromXml ("<OXAL_3><PARAM id=\"minMaxId\" value=\"90\"/></OXAL_3>");
    // Sends the framework's parser round in circles.
    const juce::String hangingText ("<OXAL_2><PARAM id=\"minMaxId\" value=\"17\"/><PARAM id=\"x\" "
                                    "va<<?X?>lue=\"1\"/>8Curr</OXAL_2>");
    // Built by hand, because the framework's parser is the thing this text is aimed at.
    juce::MemoryBlock instructionInside;
    {
        juce::MemoryOutputStream out (instructionInside, false);
        out.write ("VC2!", 4);
        out.writeInt (static_cast<int> (hangingText.getNumBytesAsUTF8()));
        out << hangingText;
        out.writeByte (0);
    }
    // Hand-built blocks with malformed text. append takes explicit sizes because the literals
    // contain zero bytes, where a C string would stop.
    juce::MemoryBlock badUtf8, overlongUtf8, cutReference;
    cutReference.append ("VC2!\x10\0\0\0<OXA>rri\x01\x1alA&#XA\0\0\0>r>", 29);
    badUtf8.append ("VC2!\x0b\0\0\0<OXAL_2 \xb3/>\0", 20);
    overlongUtf8.append ("VC2!\x10\0\0\0<OXAL_2 a=\"\xe0\x9e\x9b\"/>\0", 25);
    // Only the 8-byte header, with no text or trailing zero.
    juce::MemoryBlock short8 (good.getData(), 8);

    const juce::MemoryBlock* rejected[] = {
        &wrongMagic, &zeroLength,        &negativeLength, &notXml,       &otherRoot,
        &short8,     &instructionInside, &badUtf8,        &overlongUtf8, &cutReference};
    for (size_t i = 0; i < std::size (rejected); ++i)
    {
        // Each rejected block goes through both the host path and the preset path, and "case i"
        // names the failing entry.
        p->setStateInformation (rejected[i]->getData(), static_cast<int> (rejected[i]->getSize()));
        p->applyPresetData (rejected[i]->getData(), static_cast<int> (rejected[i]->getSize()));
        EXPECT_EQ (snapshot (*p), before) << "case " << i;
    }
    // Null data of size zero is ignored as well.
    p->setStateInformation (nullptr, 0);
    EXPECT_EQ (snapshot (*p), before);

    // A length field past the end reads up to the end.
    p->setStateInformation (hugeLength.getData(), static_cast<int> (hugeLength.getSize()));
    EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 90.0f);
}

TEST_F (State, NonFiniteValuesKeepTheParameterAndNeverReachTheEngine)
{
    auto p = makeProcessor();
    // Prepares the processor so that processBlock can run after each attempt.
    p->prepareToPlay (48000.0, 64);
    setNormalised (*p, "outputId", 0.75f);
    const float outputBefore = value (*p, "outputId");

    // The last two are finite doubles that no float holds.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "1e300", "-1e39"})
    {
        // Both parameters get the same bad text. Only outputId is checked, after both the host
        // path and the preset path have run.
        const auto block =
            blockFromXml (juce::String ("<OXAL_2><PARAM id=\"outputId\" value=\"") + bad +
                          "\"/><PARAM id=\"minMaxId\" value=\"" + bad + "\"/></OXAL_2>");
        p->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        p->applyPresetData (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_FLOAT_EQ (value (*p, "outputId"), outputBefore) << bad;

        // A silent block is processed after each attempt; the engine's gain and amount must stay
        // finite, so a bad value cannot have reached them.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        p->processBlock (buffer, midi);
        EXPECT_TRUE (std::isfinite (p->effect.outputGain.gain)) << bad;
        EXPECT_TRUE (std::isfinite (static_cast<double> (p->effect.amount))) << bad;
    }

    // Huge values a float holds are values: each parameter takes the end of its range.
    for (const char* huge : {"3e38", "-3e38"})
    {
        juce::String xml ("<OXAL_2>");
        for (const auto& entry : p->parameterManager.specs)
            xml << "<PARAM id=\"" << entry.first << "\" value=\"" << huge << "\"/>";
        const auto block = blockFromXml (xml + "</OXAL_2>");
        p->setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        for (const auto& entry : p->parameterManager.specs)
        {
            const auto& range = entry.second.range;
            // A leading minus picks the start of the range; for example, "-3e38" must land on
            // range.start.
            const float end = huge[0] == '-' ? range.start : range.end;
            EXPECT_FLOAT_EQ (value (*p, entry.first.toRawUTF8()), end) << entry.first << huge;
        }
    }
}

TEST_F (State, ANonFiniteScaleCountsAsMissing)
{
    // A new processor for each value, so one value's outcome cannot carry into the next.
    for (const char* bad : {"nan", "inf", "-inf", "1e999", "1e300", "-1e39"})
    {
        SCOPED_TRACE (bad);
        auto p = makeProcessor();
        tree (*p).setProperty (scale, 1.25, nullptr);
        const auto block = blockFromXml (juce::String ("<OXAL_2 scale_fac_id=\"") + bad + "\"/>");

        // A preset never changes the scale ...
        p->applyPresetData (block.getData(), static_cast<int> (block.getSize()));
        // applyPresetData leaves the scale alone, so 1.25 stays even though the preset carries
        // one.
        EXPECT_DOUBLE_EQ (static_cast<double> (tree (*p)[scale]), 1.25);

        // ... host state does, and a bad scale is no scale: a later preset load finds
        // none and writes the default one, which the saved state then holds.
        p->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // On the host path a non-finite scale is dropped, leaving no scale property at all.
        EXPECT_FALSE (tree (*p).hasProperty (scale));
        p->applyPresetData (block.getData(), static_cast<int> (block.getSize()));
        // The default is compared as 0.93f widened to double, which is not the same double as
        // 0.93; the stored value comes from a float.
        EXPECT_EQ (tree (*p)[scale], juce::var (static_cast<double> (0.93f)));

        const auto saved = stateOf (*p);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (
            saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_NE (xml, nullptr);
        // The default written by the preset step is what the saved host state then holds.
        EXPECT_DOUBLE_EQ (xml->getDoubleAttribute (scale), static_cast<double> (0.93f));
    }

    // A project saved without any scale: the next preset step keeps the default one.
    {
        auto p = makeProcessor();
        const auto bare = blockFromXml ("<OXAL_2/>");
        // A bare root with no properties leaves no scale on the host path.
        p->setStateInformation (bare.getData(), static_cast<int> (bare.getSize()));
        ASSERT_FALSE (tree (*p).hasProperty (scale));
        p->applyPresetData (bare.getData(), static_cast<int> (bare.getSize()));
        EXPECT_EQ (tree (*p)[scale], juce::var (static_cast<double> (0.93f)));
    }

    // Whoever sets a double that is not finite, the saved state leaves it out.
    auto p = makeProcessor();
    // Non-finite doubles set directly on the tree, both under the scale's name and under an
    // arbitrary one, must be left out of the saved XML.
    tree (*p).setProperty (scale, std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree (*p).setProperty ("other", -std::numeric_limits<double>::infinity(), nullptr);
    const auto saved = stateOf (*p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(),
                                                             static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute (scale));
    EXPECT_FALSE (xml->hasAttribute ("other"));
}

TEST_F (State, ASavedDefaultLosesOnlyItsNonFiniteNumbers)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    // A saved default mixing non-finite properties, a list containing -inf, and parameters holding
    // NaN, -inf and 1e300 (more than a float holds), next to one valid dryWetId of 20.
    juce::ValueTree saved ("OXAL_2");
    saved.setProperty (scale, nan, nullptr);
    saved.setProperty (help, inf, nullptr);
    saved.setProperty (advPanel, true, nullptr);
    saved.setProperty ("list", juce::Array<juce::var>{1.0, -inf}, nullptr);
    const std::pair<const char*, double> params[] = {
        {"minMaxId", nan}, {"ratioId", -inf}, {"outputId", 1.0e300}, {"dryWetId", 20.0}};
    for (const auto& [id, v] : params)
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        param.setProperty ("value", v, nullptr);
        saved.appendChild (param, nullptr);
    }
    // Written in the ValueTree stream layout that readSettings reads, under the "preferences"
    // root.
    juce::ValueTree root ("preferences");
    root.appendChild (saved, nullptr);
    ASSERT_TRUE (settingsFile().create().wasOk());
    {
        juce::FileOutputStream out (settingsFile());
        root.writeToStream (out);
    }

    auto p = makeProcessor();
    // The valid parameter applies, while each bad one falls back to its spec default.
    EXPECT_FLOAT_EQ (value (*p, "dryWetId"), 20.0f);
    for (const char* id : {"minMaxId", "ratioId", "outputId"})
        EXPECT_FLOAT_EQ (value (*p, id), p->parameterManager.getParamSpec (id).defaultValue) << id;
    // A NaN scale counts as missing and is replaced by the 0.93f default.
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*p)[scale]), static_cast<double> (0.93f));
    EXPECT_FALSE (tree (*p).hasProperty (help));
    // A list is removed as a whole when it holds a non-finite number, while the valid advPanel
    // flag is kept.
    EXPECT_FALSE (tree (*p).hasProperty ("list"));
    EXPECT_TRUE (static_cast<bool> (tree (*p)[advPanel]));

    const auto block = stateOf (*p);
    // Whatever the constructor kept must still save as parseable XML.
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (block.getData(),
                                                       static_cast<int> (block.getSize())),
               nullptr);
}

TEST_F (State, PresetsKeepScaleTooltipsAndOversamplingHostStateTakesThem)
{
    auto source = makeProcessor();
    setNormalised (*source, "ratioId", 0.9f);
    // Normalised 1.0 reads as oversampleId 2.0, which the host-state check at the end expects.
    setNormalised (*source, "oversampleId", 1.0f);
    tree (*source).setProperty (scale, 1.5, nullptr);
    tree (*source).setProperty (help, true, nullptr);
    const auto block = stateOf (*source);

    auto target = makeProcessor();
    // The target differs from the source in the factor (0.5 reads as 1.0), the scale and the
    // tooltips.
    setNormalised (*target, "oversampleId", 0.5f);
    tree (*target).setProperty (scale, 0.8f, nullptr);
    tree (*target).setProperty (help, false, nullptr);

    // The factor must not move even for a moment: an audio block in between would switch
    // the oversampler there and back.
    struct FactorWatch : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } factorWatch;
    auto* factor = target->parameterManager.valueTreeState->getParameter ("oversampleId");
    factor->addListener (&factorWatch);
    // A change count of zero means the preset path leaves the factor out entirely, rather than
    // restoring it afterwards.
    target->applyPresetData (block.getData(), static_cast<int> (block.getSize()));
    factor->removeListener (&factorWatch);
    EXPECT_EQ (factorWatch.changes, 0);
    EXPECT_FLOAT_EQ (value (*target, "ratioId"), value (*source, "ratioId"));
    // A preset keeps the target's factor, scale and help flag and takes only the other parameters.
    EXPECT_FLOAT_EQ (value (*target, "oversampleId"), 1.0f);
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*target)[scale]), static_cast<double> (0.8f));
    EXPECT_FALSE (static_cast<bool> (tree (*target)[help]));

    // The host path takes everything from the source, including the factor, the scale and the help
    // flag.
    target->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (value (*target, "oversampleId"), 2.0f);
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*target)[scale]), 1.5);
    EXPECT_TRUE (static_cast<bool> (tree (*target)[help]));
}

TEST_F (State, PresetFilesSayTheTweakPanelIsClosed)
{
    auto p = makeProcessor();
    auto presetFile = p->getPresetFolder().getChildFile ("User/Open Panel.molt");
    tree (*p).setProperty (advPanel, true, nullptr);

    // Saving writes the file and makes it the current preset.
    p->presetManager->savePreset (presetFile);
    juce::MemoryBlock saved;
    ASSERT_TRUE (presetFile.loadFileAsData (saved));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(),
                                                             static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    // The preset file says "0" for the panel even though the live tree holds true.
    EXPECT_EQ (xml->getStringAttribute ("adv_panel"), "0");
    // The file names itself through a Curr_Preset child holding the full path and the "User"
    // category.
    EXPECT_EQ (xml->getChildByName ("Curr_Preset")->getStringAttribute ("Curr_File"),
               presetFile.getFullPathName());
    EXPECT_EQ (xml->getChildByName ("Curr_Preset")->getStringAttribute ("Curr_Cat"), "User");

    // Only the written file changes: the live tree and the host state still say the panel is open.
    EXPECT_TRUE (static_cast<bool> (tree (*p)[advPanel]));
    const auto host = juce::AudioProcessor::getXmlFromBinary (
        stateOf (*p).getData(), static_cast<int> (stateOf (*p).getSize()));
    EXPECT_EQ (host->getStringAttribute ("adv_panel"), "1");

    // A tree without the flag gets it, false, after a preset save.
    tree (*p).removeProperty (advPanel, nullptr);
    p->presetManager->savePreset (presetFile);
    EXPECT_TRUE (tree (*p).hasProperty (advPanel));
    EXPECT_FALSE (static_cast<bool> (tree (*p)[advPanel]));
}

TEST_F (State, FirstInstanceStoresItsFreshStateSecondAppliesIt)
{
    // Nothing exists yet under the fresh home.
    ASSERT_FALSE (settingsFile().exists());
    {
        // Constructing the first processor writes the settings file with its fresh default state.
        auto first = makeProcessor();
        const auto settings = readSettings();
        ASSERT_TRUE (settings.hasType ("preferences"));
        ASSERT_EQ (settings.getNumChildren(), 1);
        const auto saved = settings.getChild (0);
        EXPECT_TRUE (saved.hasType ("OXAL_2"));
        // The fresh default has no root properties and seventeen children, each a PARAM with only
        // id and value, holding its spec default.
        EXPECT_EQ (saved.getNumProperties(), 0);
        EXPECT_EQ (saved.getNumChildren(), 17);
        for (const auto& param : saved)
        {
            EXPECT_TRUE (param.hasType ("PARAM"));
            EXPECT_EQ (param.getNumProperties(), 2);
            const auto id = param["id"].toString();
            EXPECT_FLOAT_EQ (static_cast<float> (param["value"]),
                             first->parameterManager.getParamSpec (id).defaultValue)
                << id;
        }

        setNormalised (*first, "minMaxId", 0.2f);
        setNormalised (*first, "dryWetId", 0.9f);
        // Saving twice replaces the single default rather than adding a second child.
        first->saveDefaultState();
        first->saveDefaultState();
        EXPECT_EQ (readSettings().getNumChildren(), 1);
    }

    auto second = makeProcessor();
    // The second instance starts from the saved default: 0.2 reads as 20 and 0.9 as 90.
    EXPECT_FLOAT_EQ (value (*second, "minMaxId"), 20.0f);
    EXPECT_FLOAT_EQ (value (*second, "dryWetId"), 90.0f);
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*second)[scale]), static_cast<double> (0.93f));

    // Reset brings the saved default back after any change.
    setNormalised (*second, "minMaxId", 1.0f);
    tree (*second).setProperty (scale, 1.4, nullptr);
    tree (*second).setProperty (advPanel, true, nullptr);
    // loadDefaultState undoes the changes: the saved default has no panel flag, so the flag is
    // removed, and the scale returns to 0.93f.
    second->loadDefaultState();
    EXPECT_FLOAT_EQ (value (*second, "minMaxId"), 20.0f);
    EXPECT_FALSE (tree (*second).hasProperty (advPanel));
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*second)[scale]), static_cast<double> (0.93f));
}

TEST_F (State, InstancesShareTheSettingsFileLastWriterWins)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    setNormalised (*a, "ratioId", 0.1f);
    // Both instances write the same file in turn; the file holds whichever was saved last, with
    // nothing merged.
    a->saveDefaultState();
    setNormalised (*b, "ratioId", 0.7f);
    b->saveDefaultState();

    auto c = makeProcessor();
    // c is built after both saves, so it reads b's value.
    EXPECT_FLOAT_EQ (value (*c, "ratioId"), value (*b, "ratioId"));
}

TEST_F (State, PresetsSavedByOneInstanceAreFoundAndLoadedByAnother)
{
    auto a = makeProcessor();
    auto b = makeProcessor();
    const auto folder = a->getPresetFolder();

    setNormalised (*a, "harmonicId", 0.42f);
    a->presetManager->savePreset (folder.getChildFile ("User/Alpha.molt"));
    setNormalised (*a, "harmonicId", 0.77f);
    // A second category folder; saving into it lists the preset under "Drums".
    folder.getChildFile ("Drums").createDirectory();
    a->presetManager->savePreset (folder.getChildFile ("Drums/Beta.molt"));

    // b did not save these files, so it must rescan the folder to see them.
    b->presetManager->rescan();
    const auto all = b->presetManager->getPresets ("All");
    ASSERT_EQ (all.size(), 2);
    // "All" lists both presets, with Alpha first.
    EXPECT_EQ (all[0].name.toString(), "Alpha");

    b->presetManager->loadPreset (all[0]);
    EXPECT_FLOAT_EQ (value (*b, "harmonicId"), 42.0f);
    EXPECT_EQ (b->presetManager->getCurrentPreset().name.toString(), "Alpha");

    // Stepping forward from Alpha reaches Beta (77), and stepping again wraps around to Alpha
    // (42).
    b->presetManager->loadAdjacentPreset (true);
    EXPECT_FLOAT_EQ (value (*b, "harmonicId"), 77.0f);
    b->presetManager->loadAdjacentPreset (true);
    EXPECT_FLOAT_EQ (value (*b, "harmonicId"), 42.0f);
}

TEST_F (State, DeeplyNestedStatesAndPresetsAreRefusedWithoutACrash)
{
    auto p = makeProcessor();
    setNormalised (*p, "minMaxId", 0.3f);
    tree (*p).setProperty (scale, 1.1f, nullptr);
    tree (*p).setProperty (help, true, nullptr);
    const auto presetFile = p->getPresetFolder().getChildFile ("User/Deep.molt");

    // Depths far past the limit must be refused on every path without exhausting the stack.
    for (const int levels : {40000, 200000})
    {
        SCOPED_TRACE (levels);
        const auto before = snapshot (*p);
        const auto block = blockFromText (nestedState (levels, "<a>", "", "</a>"));
        p->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        p->applyPresetData (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (snapshot (*p), before);

        // The same bytes as a preset file, through loadPreset: minMaxId stays at 30.
        ASSERT_TRUE (presetFile.replaceWithData (block.getData(), block.getSize()));
        p->presetManager->loadPreset (PresetRecord (presetFile, "User"));
        EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 30.0f);
    }

    // The limit is the settings file's: a state at it is read, and once saved as the
    // default it is read back by the next instance.
    const struct
    {
        const char* label;
        const char* open;
        const char* inside;
        const char* close;
    } shapes[] = {
        {"plain", "<a>", "", "</a>"},
        {"spaces and text", "<a >", "text", "</a >"},
        {"self-closed siblings", "<a>", "<b/><c x='1' />", "</a>"},
        {"quoted markup", "<a x='/>' y=\"a>b\">", "", "</a>"},
        {"comments hiding end tags", "<a>", "<!-- </a> -->", "</a>"},
        {"CDATA hiding end tags", "<a>", "<![CDATA[</a>]]>", "</a>"},
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.label);
        // Reset before each shape, so reading 90 proves that the block at the limit was applied.
        setNormalised (*p, "minMaxId", 0.3f);
        const auto tooDeep =
            blockFromText (nestedState (maxTreeDepth + 1, shape.open, shape.inside, shape.close));
        p->setStateInformation (tooDeep.getData(), static_cast<int> (tooDeep.getSize()));
        EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 30.0f);

        const auto atLimit =
            blockFromText (nestedState (maxTreeDepth, shape.open, shape.inside, shape.close));
        p->setStateInformation (atLimit.getData(), static_cast<int> (atLimit.getSize()));
        EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 90.0f);
    }

    // The last block read, at the limit, is saved as the default; the next instance must be able
    // to read the same depth back from the settings file.
    p->saveDefaultState();
    p.reset();
    auto next = makeProcessor();
    EXPECT_FLOAT_EQ (value (*next, "minMaxId"), 90.0f);
}

TEST_F (State, AStateInAnotherLetterCaseTakesOurType)
{
    // An older version stored such a state as a second default beside the real one.
    juce::ValueTree settings ("preferences");
    settings.appendChild (juce::ValueTree ("oxal_2"), nullptr);
    settings.appendChild (juce::ValueTree ("OXAL_2"), nullptr);
    ASSERT_TRUE (settingsFile().create().wasOk());
    {
        juce::FileOutputStream out (settingsFile());
        settings.writeToStream (out);
    }

    {
        auto p = makeProcessor();
        const auto hostState =
            blockFromXml ("<oxal_2><PARAM id=\"minMaxId\" value=\"30\"/></oxal_2>");
        // A host state with a lowercase root is accepted, and the tree keeps the uppercase type.
        p->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
        EXPECT_EQ (tree (*p).getType().toString(), "OXAL_2");

        // A preset with mixed-case root is accepted the same way, and its value applies.
        const auto preset = blockFromXml ("<Oxal_2><PARAM id=\"minMaxId\" value=\"40\"/></Oxal_2>");
        p->applyPresetData (preset.getData(), static_cast<int> (preset.getSize()));
        EXPECT_EQ (tree (*p).getType().toString(), "OXAL_2");
        EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 40.0f);

        // After saving, one uppercase child remains; the lowercase sibling is gone.
        p->saveDefaultState();
        const auto saved = readSettings();
        ASSERT_EQ (saved.getNumChildren(), 1);
        EXPECT_EQ (saved.getChild (0).getType().toString(), "OXAL_2");

        setNormalised (*p, "minMaxId", 1.0f);
        // Reset reads the uppercase default just saved, giving 40.
        p->loadDefaultState();
        EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 40.0f);
    }

    auto next = makeProcessor();
    EXPECT_FLOAT_EQ (value (*next, "minMaxId"), 40.0f);
    // Starting another instance does not bring a second child back.
    EXPECT_EQ (readSettings().getNumChildren(), 1);
}

TEST_F (State, TheSavedDefaultNamesNoPresetNorDoesAnInstanceStartedFromIt)
{
    auto p = makeProcessor();
    const auto warm = p->getPresetFolder().getChildFile ("User/Warm.molt");
    setNormalised (*p, "minMaxId", 0.3f);
    // The saved preset becomes current, and the saved default must still not name it.
    p->presetManager->savePreset (warm);
    ASSERT_EQ (p->presetManager->getCurrentPreset(), PresetRecord (warm, "User"));
    ASSERT_TRUE (p->saveDefaultState());
    EXPECT_FALSE (
        readSettings().getChildWithName ("OXAL_2").getChildWithName ("Curr_Preset").isValid());

    // True only when the block parses and has a Curr_Preset child whose Curr_File is not empty; an
    // unparsable block counts as naming nothing.
    const auto namesAPreset = [] (const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (
            block.getData(), static_cast<int> (block.getSize()));
        const auto* current = xml != nullptr ? xml->getChildByName ("Curr_Preset") : nullptr;
        return current != nullptr && current->getStringAttribute ("Curr_File").isNotEmpty();
    };

    // As saved now, then as a settings file that names the preset, as older versions wrote.
    for (const bool fileNamesPreset : {false, true})
    {
        SCOPED_TRACE (fileNamesPreset ? "the settings file names the preset" : "as saved");
        // The second pass adds a Curr_Preset naming the warm preset to the stored default, to show
        // that the name in the file is ignored.
        if (fileNamesPreset)
        {
            auto settings = readSettings();
            juce::ValueTree named ("Curr_Preset");
            named.setProperty ("Curr_File", warm.getFullPathName(), nullptr);
            named.setProperty ("Curr_Cat", "User", nullptr);
            settings.getChildWithName ("OXAL_2").appendChild (named, nullptr);
            writeSettings (settings);
        }

        auto fresh = makeProcessor();
        EXPECT_FLOAT_EQ (value (*fresh, "minMaxId"), 30.0f);
        // The instance takes the default's values but starts with the default preset record, and
        // its host state names no file.
        EXPECT_EQ (fresh->presetManager->getCurrentPreset(), PresetRecord::makeDefault());
        const auto project = stateOf (*fresh);
        EXPECT_FALSE (namesAPreset (project));

        // The host reopens the project.
        auto reopened = makeProcessor();
        LastAnnouncedPreset bar;
        reopened->presetManager->addListener (&bar);
        reopened->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
        EXPECT_EQ (reopened->presetManager->getCurrentPreset(), PresetRecord::makeDefault());
        EXPECT_EQ (bar.last, PresetRecord::makeDefault());
        reopened->presetManager->removeListener (&bar);

        // Reset shows no preset either.
        LastAnnouncedPreset freshBar;
        fresh->presetManager->addListener (&freshBar);
        // Makes warm current first, so that the reset has a preset to clear.
        fresh->presetManager->savePreset (warm);
        // Reset returns the current preset to the default record, announces it, and the host state
        // again names no file.
        fresh->loadDefaultState();
        EXPECT_EQ (fresh->presetManager->getCurrentPreset(), PresetRecord::makeDefault());
        EXPECT_EQ (freshBar.last, PresetRecord::makeDefault());
        EXPECT_FALSE (namesAPreset (stateOf (*fresh)));
        fresh->presetManager->removeListener (&freshBar);
    }
}

TEST_F (State, PresetsAndTheDefaultLeaveTheHostsBypassAsTheHostSetIt)
{
    auto a = makeProcessor();
    const auto folder = a->getPresetFolder().getChildFile ("User");
    const auto bypassed = folder.getChildFile ("Bypassed.molt");
    const auto active = folder.getChildFile ("Active.molt");

    // Files carry the host's bypass, as those saved before always did.
    setNormalised (*a, "host_bypass", 1.0f);
    setNormalised (*a, "minMaxId", 0.3f);
    a->presetManager->savePreset (bypassed);
    ASSERT_TRUE (a->saveDefaultState());
    const auto bypassedProject = stateOf (*a);
    setNormalised (*a, "host_bypass", 0.0f);
    setNormalised (*a, "minMaxId", 0.6f);
    a->presetManager->savePreset (active);

    auto b = makeProcessor();
    // The new instance takes minMaxId from the default but not its bypass.
    EXPECT_FLOAT_EQ (value (*b, "minMaxId"), 30.0f);
    EXPECT_FLOAT_EQ (value (*b, "host_bypass"), 0.0f);

    b->presetManager->rescan();
    // Loading a file saved while bypassed leaves the host's 0 in place.
    ASSERT_TRUE (b->presetManager->loadPreset (PresetRecord (bypassed, "User")));
    EXPECT_FLOAT_EQ (value (*b, "minMaxId"), 30.0f);
    EXPECT_FLOAT_EQ (value (*b, "host_bypass"), 0.0f);

    // With the host's bypass on, neither a file saved as active nor a reset turns it off.
    setNormalised (*b, "host_bypass", 1.0f);
    ASSERT_TRUE (b->presetManager->loadPreset (PresetRecord (active, "User")));
    EXPECT_FLOAT_EQ (value (*b, "minMaxId"), 60.0f);
    EXPECT_FLOAT_EQ (value (*b, "host_bypass"), 1.0f);
    b->loadDefaultState();
    EXPECT_FLOAT_EQ (value (*b, "minMaxId"), 30.0f);
    EXPECT_FLOAT_EQ (value (*b, "host_bypass"), 1.0f);

    // Host state, outside a VST2 host, is the host's record and brings its bypass back.
    setNormalised (*b, "host_bypass", 0.0f);
    // Host state, unlike presets and the default, restores the bypass it was saved with.
    b->setStateInformation (bypassedProject.getData(),
                            static_cast<int> (bypassedProject.getSize()));
    EXPECT_FLOAT_EQ (value (*b, "host_bypass"), 1.0f);
}

namespace
{
/** n attributes that no state has: j0="1" j1="1" ... */
juce::String junkAttributes (int n)
{
    // For example, n of 2 gives ` j0="1" j1="1"`, each with a leading space, ready to follow an
    // element name.
    juce::MemoryOutputStream text;
    for (int i = 0; i < n; ++i)
        text << " j" << i << "=\"1\"";
    return text.toString();
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // The result of loadFileAsData is not checked; tests compare the returned bytes directly.
    file.loadFileAsData (bytes);
    return bytes;
}

double millisecondsSince (double start)
{
    // Milliseconds elapsed on the high-resolution counter, for the timing checks against hangMs.
    return juce::Time::getMillisecondCounterHiRes() - start;
}

// Only as a backstop: the faults these tests cover took from seconds to minutes.
constexpr double hangMs = 5000.0;
} // namespace

TEST_F (State, StatesBeyondTheLimitsAreRefusedQuicklyAndChangeNothing)
{
    // The state the snapshot must keep when each block below is refused.
    auto p = makeProcessor();
    setNormalised (*p, "minMaxId", 0.3f);
    tree (*p).setProperty (scale, 1.1f, nullptr);
    tree (*p).setProperty (help, true, nullptr);
    const auto before = snapshot (*p);

    const juce::String param ("<PARAM id=\"minMaxId\" value=\"90\"/>");
    // Builds n empty "<x/>" elements, each one child of whatever element contains them.
    const auto emptyChildren = [] (int n) { return juce::String::repeatedString ("<x/>", n); };

    const struct
    {
        const char* label;
        juce::String text;
    } cases[] = {
        {"200,000 attributes on the root, 3 MB",
         "<OXAL_2" + junkAttributes (200000) + ">" + param + "</OXAL_2>"},
        {"40,000 attributes on the root",
         "<OXAL_2" + junkAttributes (40000) + ">" + param + "</OXAL_2>"},
        {"too many attributes on a child", "<OXAL_2><PARAM id=\"minMaxId\" value=\"90\"" +
                                               junkAttributes (storedtree::maxPropertiesPerTree) +
                                               "/></OXAL_2>"},
        {"too many children",
         "<OXAL_2>" + param + emptyChildren (storedtree::maxChildrenPerTree) + "</OXAL_2>"},
        {"too many bytes", "<OXAL_2>" + param +
                               juce::String::repeatedString (" ", (int) storedtree::maxBytes) +
                               "</OXAL_2>"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto block = blockFromText (c.text);
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // The host path is void and judged only by the snapshot; the preset path must also return
        // false.
        p->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_FALSE (p->applyPresetData (block.getData(), static_cast<int> (block.getSize())));

        // The timer covers both paths together.
        EXPECT_LT (millisecondsSince (start), hangMs);
        EXPECT_EQ (snapshot (*p), before);
    }

    // At the limits a state is still read.
    const auto atLimits =
        blockFromText ("<OXAL_2" + junkAttributes (storedtree::maxPropertiesPerTree) + ">" + param +
                       emptyChildren (storedtree::maxChildrenPerTree - 1) + "</OXAL_2>");
    EXPECT_TRUE (p->applyPresetData (atLimits.getData(), static_cast<int> (atLimits.getSize())));
    EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 90.0f);
}

TEST_F (State, TheSavedDefaultHoldsOnlyWhatThePluginReads)
{
    auto p = makeProcessor();
    // A preset full of content the plug-in does not read: 200 junk root attributes, an extra PARAM
    // attribute, a duplicate and an unknown id, an unrelated nested child, and a Curr_Preset with
    // an extra attribute.
    const auto preset = blockFromText (
        "<OXAL_2 adv_panel=\"1\"" + junkAttributes (200) +
        "><PARAM id=\"minMaxId\" value=\"90\" extra=\"2\"/><PARAM id=\"minMaxId\" value=\"10\"/>"
        "<PARAM id=\"noSuchId\" value=\"1\"/><Junk a=\"1\"><Deeper/></Junk>"
        "<Curr_Preset Curr_File=\"/x/User/A.molt\" Curr_Cat=\"User\" more=\"1\"/></OXAL_2>");
    ASSERT_TRUE (p->applyPresetData (preset.getData(), static_cast<int> (preset.getSize())));
    // Applying keeps unknown root attributes on the live tree; only saving the default filters
    // them.
    ASSERT_TRUE (tree (*p).hasProperty ("j199"));
    // Of a parameter named twice, the framework applies the last.
    ASSERT_FLOAT_EQ (value (*p, "minMaxId"), 10.0f);

    // The timer runs through saving and through the next instance's start, both of which see this
    // content.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (p->saveDefaultState());

    const auto saved = readSettings().getChildWithName ("OXAL_2");
    ASSERT_TRUE (saved.isValid());
    // The only root properties allowed in the saved default.
    const juce::StringArray rootKeys{"adv_panel", "scale_fac_id", "helpID"};
    for (int i = 0; i < saved.getNumProperties(); ++i)
        EXPECT_TRUE (rootKeys.contains (saved.getPropertyName (i).toString()))
            << saved.getPropertyName (i).toString();

    juce::StringArray ids;
    for (const auto& child : saved)
    {
        ASSERT_TRUE (child.hasType ("PARAM")) << child.getType().toString();
        EXPECT_EQ (child.getNumProperties(), 2);
        const auto id = child["id"].toString();
        EXPECT_EQ (p->parameterManager.specs.count (id), 1u) << id;
        ids.add (id);
    }
    // One PARAM for each known parameter: the count matches, and removing duplicates does not
    // shrink it.
    EXPECT_EQ (ids.size(), static_cast<int> (p->parameterManager.specs.size()));
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), static_cast<int> (p->parameterManager.specs.size()));

    p.reset();
    auto next = makeProcessor();
    EXPECT_LT (millisecondsSince (start), hangMs);
    // The next instance reads the applied value of 10, and none of the junk attributes.
    EXPECT_FLOAT_EQ (value (*next, "minMaxId"), 10.0f);
    EXPECT_FALSE (tree (*next).hasProperty ("j0"));
}

TEST_F (State, NamesXmlCannotCarryStayOutOfTheStateAndItReadsBackWhole)
{
    // A saved default with names that, written as they stand, end the state's element
    // early, beside one that a later version may add.
    const juce::Identifier breaksOut ("x=\"1\"/>");
    juce::ValueTree savedDefault ("OXAL_2");
    savedDefault.setProperty (breaksOut, "v", nullptr);
    savedDefault.setProperty ("laterKey", "kept", nullptr);
    juce::ValueTree harmonics ("PARAM");
    harmonics.setProperty ("id", "harmonicId", nullptr);
    harmonics.setProperty ("value", 42.0, nullptr);
    harmonics.setProperty (breaksOut, "w", nullptr);
    savedDefault.appendChild (harmonics, nullptr);
    // The element type of this child is itself not a valid XML name.
    savedDefault.appendChild (juce::ValueTree ("Extra\"/><x"), nullptr);
    juce::ValueTree settings ("preferences");
    settings.appendChild (savedDefault, nullptr);
    writeSettings (settings);

    auto p = makeProcessor();
    // The instance starts from this default despite the bad names, and the harmonic value applies.
    ASSERT_FLOAT_EQ (value (*p, "harmonicId"), 42.0f);
    setNormalised (*p, "minMaxId", 0.3f);
    setNormalised (*p, "dryWetId", 0.8f);
    const auto project = stateOf (*p);
    const auto presetFile = p->getPresetFolder().getChildFile ("User/Saved.molt");
    // Saves a preset file as well, so both the host-state path and the preset path are checked
    // after the bad names.
    p->presetManager->savePreset (presetFile);
    const auto preset = bytesOf (presetFile);
    p.reset();

    // A new home, so the reopened instances cannot fall back on the old settings or preset files;
    // the fixture's destructor removes the new one.
    const auto oldHome = home;
    home = TestFolders::useFreshHome ("oxal-state-test");
    oldHome.deleteRecursively();

    const auto expectSaved = [] (TemplateEffectAudioProcessor& restored)
    {
        EXPECT_FLOAT_EQ (value (restored, "minMaxId"), 30.0f);
        EXPECT_FLOAT_EQ (value (restored, "dryWetId"), 80.0f);
        EXPECT_FLOAT_EQ (value (restored, "harmonicId"), 42.0f);
    };

    auto reopened = makeProcessor();
    reopened->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    expectSaved (*reopened);
    // An unknown but well-formed key survives the host-state round trip.
    EXPECT_EQ (tree (*reopened)["laterKey"].toString(), "kept");

    auto loaded = makeProcessor();
    EXPECT_TRUE (loaded->applyPresetData (preset.getData(), static_cast<int> (preset.getSize())));
    expectSaved (*loaded);

    // However such a name reaches the state, what is written reads back as written or
    // falls back to what the plug-in reads.
    tree (*reopened).setProperty (breaksOut, "v", nullptr);
    const auto again = stateOf (*reopened);
    auto reopenedAgain = makeProcessor();
    reopenedAgain->setStateInformation (again.getData(), static_cast<int> (again.getSize()));
    expectSaved (*reopenedAgain);
}

TEST_F (State, ASettingsFileBeyondTheLimitsIsSetAsideAndInstancesStartAtOnce)
{
    // A well-formed file, 1.3 MB: the saved default with 100,000 extra properties, written
    // in the framework's stream format directly, as building the tree would take seconds.
    juce::MemoryOutputStream bloated;
    bloated.writeString ("preferences");
    bloated.writeCompressedInt (0);
    bloated.writeCompressedInt (1);
    bloated.writeString ("OXAL_2");
    bloated.writeCompressedInt (100000);
    for (int i = 0; i < 100000; ++i)
    {
        bloated.writeString ("property" + juce::String (i));
        juce::var (i).writeToStream (bloated);
    }
    bloated.writeCompressedInt (0);
    bloated.writeCompressedInt (0);
    const auto original = bloated.getMemoryBlock();
    ASSERT_TRUE (settingsFile().create().wasOk());
    ASSERT_TRUE (settingsFile().replaceWithData (original.getData(), original.getSize()));

    // Both instances must start well within hangMs, rather than parsing the oversized file each
    // time.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto p = makeProcessor();
    auto q = makeProcessor();
    EXPECT_LT (millisecondsSince (start), hangMs);

    // The saved default is not applied, so q starts at the spec default.
    EXPECT_FLOAT_EQ (value (*q, "minMaxId"),
                     p->parameterManager.getParamSpec ("minMaxId").defaultValue);
    // The unreadable file is moved aside under the "-1" name with its bytes unchanged.
    EXPECT_EQ (bytesOf (settingsFile().getSiblingFile ("settings.pref.unreadable-1")), original);
    // A fresh settings file replaces it, holding one child and no properties.
    const auto settings = readSettings();
    ASSERT_EQ (settings.getNumChildren(), 1);
    EXPECT_EQ (settings.getChild (0).getNumProperties(), 0);
}

TEST_F (State, APresetThatCannotBeAppliedChangesNothingAndTheUserIsTold)
{
    auto p = makeProcessor();
    auto& model = *p->presetManager;
    std::vector<juce::File> reported;
    // Records every file the manager reports as failing to load, so the test can check each
    // failure is reported once.
    model.setLoadFailureHandler ([&reported] (const juce::File& file)
                                 { reported.push_back (file); });
    const auto folder = p->getPresetFolder().getChildFile ("User");
    tree (*p).setProperty (scale, 1.1f, nullptr);
    tree (*p).setProperty (help, true, nullptr);

    // A good preset at 90, then Current at 30, which stays the current preset. The default is
    // saved now so that the settings bytes can be compared later.
    setNormalised (*p, "minMaxId", 0.9f);
    const auto good = folder.getChildFile ("A Good.molt");
    model.savePreset (good);
    const auto goodBytes = bytesOf (good);
    setNormalised (*p, "minMaxId", 0.3f);
    const auto current = folder.getChildFile ("Current.molt");
    model.savePreset (current);
    ASSERT_TRUE (p->saveDefaultState());

    // The good preset's XML text, without the 8-byte header and the trailing zero byte.
    const auto goodText =
        juce::String::fromUTF8 (static_cast<const char*> (goodBytes.getData()) + 8,
                                static_cast<int> (goodBytes.getSize()) - 9);
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"B Truncated", juce::MemoryBlock (goodBytes.getData(), goodBytes.getSize() / 2)},
        {"C Other Plugin",
         blockFromXml ("<OtherPlugin><PARAM id=\"minMaxId\" value=\"90\"/></OtherPlugin>")},
        {"D Oversized",
         blockFromText (goodText.replaceFirstOccurrenceOf (
             "?>", "?>" + juce::String::repeatedString (" ", (int) storedtree::maxBytes)))},
        {"E Junk", blockFromText ("<OXAL_2" + junkAttributes (40000) +
                                  "><PARAM id=\"minMaxId\" value=\"90\"/></OXAL_2>")},
    };
    for (const auto& c : cases)
        ASSERT_TRUE (folder.getChildFile (juce::String (c.name) + ".molt")
                         .replaceWithData (c.bytes.getData(), c.bytes.getSize()));
    // Rescans so the hand-written files join the list.
    model.rescan();

    const auto stateBefore = snapshot (*p);
    const auto settingsBefore = bytesOf (settingsFile());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (juce::String (c.name) + ".molt");
        reported.clear();
        const auto start = juce::Time::getMillisecondCounterHiRes();

        // Each load fails within the time limit. It is reported once with its file, changes
        // neither the current preset nor the state, and leaves the file's bytes as they were.
        EXPECT_FALSE (model.loadPreset (PresetRecord (file, "User")));

        EXPECT_LT (millisecondsSince (start), hangMs);
        EXPECT_EQ (reported, std::vector<juce::File> ({file}));
        EXPECT_EQ (model.getCurrentPreset(), PresetRecord (current, "User"));
        EXPECT_EQ (snapshot (*p), stateBefore);
        EXPECT_EQ (bytesOf (file), c.bytes);
    }
    // No failed load touches the settings file or any other preset.
    EXPECT_EQ (bytesOf (settingsFile()), settingsBefore);
    EXPECT_EQ (bytesOf (good), goodBytes);

    reported.clear();
    EXPECT_TRUE (model.loadPreset (PresetRecord (good, "User")));
    EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 90.0f);
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (good, "User"));

    // Stepping onto a bad preset: it is named to the user, and the good one stays current.
    model.loadAdjacentPreset (true);
    EXPECT_EQ (reported, std::vector<juce::File> ({folder.getChildFile ("B Truncated.molt")}));
    EXPECT_EQ (model.getCurrentPreset(), PresetRecord (good, "User"));
    EXPECT_FLOAT_EQ (value (*p, "minMaxId"), 90.0f);
}

TEST_F (State, SaveDefaultSaysWhetherTheSettingsFileWasWritten)
{
    auto p = makeProcessor();
    setNormalised (*p, "minMaxId", 0.4f);
    ASSERT_TRUE (p->saveDefaultState());
    const auto saved = bytesOf (settingsFile());

    // A directory at the settings path makes the write fail, so saveDefaultState must return
    // false.
    const auto kept = settingsFile().getSiblingFile ("kept");
    ASSERT_TRUE (settingsFile().moveFileTo (kept));
    ASSERT_TRUE (settingsFile().createDirectory());
    setNormalised (*p, "minMaxId", 0.8f);
    EXPECT_FALSE (p->saveDefaultState());

    ASSERT_TRUE (settingsFile().deleteRecursively());
    ASSERT_TRUE (kept.moveFileTo (settingsFile()));
    // The failed save left the moved file alone; putting it back restores the earlier bytes, and
    // saving succeeds again.
    EXPECT_EQ (bytesOf (settingsFile()), saved);
    EXPECT_TRUE (p->saveDefaultState());
}

namespace
{
/** A state block of exactly the largest size read as a preset file: the text between
    `before` and `after` is filled up with the given character. */
juce::MemoryBlock blockFilledToTheLimit (const juce::String& before, const char* filler,
                                         const juce::String& after)
{
    // The fill makes the block exactly maxBytes long: maxBytes minus the 9 framing bytes minus the
    // text around it. This holds only for one-byte fillers, which are the only ones used.
    const auto fill =
        storedtree::maxBytes - 9 - before.getNumBytesAsUTF8() - after.getNumBytesAsUTF8();
    return State::blockFromText (before + juce::String::repeatedString (filler, (int) fill) +
                                 after);
}

void expectSameParameterValues (TemplateEffectAudioProcessor& actual,
                                TemplateEffectAudioProcessor& expected)
{
    // Compares every parameter known to the expected processor, not only the ones a case sets.
    for (const auto& entry : expected.parameterManager.specs)
        EXPECT_FLOAT_EQ (actual.parameterManager.getParameterValue (entry.first),
                         expected.parameterManager.getParameterValue (entry.first))
            << entry.first;
}
} // namespace

TEST_F (State, StatesReadAtTheLimitsAreSavedSoThatTheyReadBack)
{
    const juce::String params ("<PARAM id=\"minMaxId\" value=\"13\"/>"
                               "<PARAM id=\"dryWetId\" value=\"40\"/>");
    const auto emptyChildren = [] (int n) { return juce::String::repeatedString ("<x/>", n); };
    // A two-byte UTF-8 character; 300,000 of them make 600 KB of text.
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));

    const struct
    {
        const char* label;
        juce::MemoryBlock bytes;
    } cases[] = {
        {"256 attributes on the root, the editor's added",
         blockFromText ("<OXAL_2" + junkAttributes (storedtree::maxPropertiesPerTree) + ">" +
                        params + "</OXAL_2>")},
        {"1024 children, the other parameters and the current preset added",
         blockFromText ("<OXAL_2>" + params + emptyChildren (storedtree::maxChildrenPerTree - 2) +
                        "</OXAL_2>")},
        {"256 attributes on a parameter, its value added",
         blockFromText ("<OXAL_2>" + params + "<PARAM id=\"ratioId\"" +
                        junkAttributes (storedtree::maxPropertiesPerTree - 1) + "/></OXAL_2>")},
        {"a file of the largest size, one long attribute",
         blockFilledToTheLimit ("<OXAL_2 long=\"", "x", "\">" + params + "</OXAL_2>")},
        {"600 KB of characters that are written as references",
         blockFromText ("<OXAL_2 note=\"" + juce::String::repeatedString (eAcute, 300000) + "\">" +
                        params + "</OXAL_2>")},
        {"a file of the largest size, one value as long text",
         blockFilledToTheLimit ("<OXAL_2><PARAM id=\"minMaxId\" value=\"13.", "0",
                                "\"/><PARAM id=\"dryWetId\" value=\"40\"/></OXAL_2>")},
    };

    // The preset folder lies under the shared home, so a temporary processor is enough to find it.
    const auto folder = makeProcessor()->getPresetFolder().getChildFile ("User");
    int fileNumber = 0;
    // Each call gives a new file name, "Preset 1", "Preset 2" and so on, so no pass overwrites
    // another's file.
    const auto presetFile = [&folder, &fileNumber]
    { return folder.getChildFile ("Preset " + juce::String (++fileNumber) + ".molt"); };

    for (const auto& c : cases)
    {
        for (const bool asPreset : {true, false})
        {
            SCOPED_TRACE (juce::String (c.label) +
                          (asPreset ? ", as a preset" : ", as host state"));
            // Removes the previous pass's saved default, so the processors start from a fresh one.
            ASSERT_TRUE (settingsFile().deleteFile());
            // restored and fromPreset are built before p loads the case, so their starting state
            // does not come from it.
            auto restored = makeProcessor();
            auto fromPreset = makeProcessor();
            auto p = makeProcessor();

            if (asPreset)
            {
                const auto file = presetFile();
                ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
                ASSERT_TRUE (p->presetManager->loadPreset (PresetRecord (file, "User")));
            }
            else
            {
                p->setStateInformation (c.bytes.getData(), static_cast<int> (c.bytes.getSize()));
                // The editor's added property grows the state beyond what was read; at the root
                // attribute limit this pushes it one over.
                tree (*p).setProperty (help, true, nullptr); // as the editor does
            }
            ASSERT_FLOAT_EQ (value (*p, "minMaxId"), 13.0f);
            ASSERT_FLOAT_EQ (value (*p, "dryWetId"), 40.0f);

            // Three round trips follow: host state, a saved preset, and the saved default read by
            // a new instance. Each must give back the same parameter values.
            const auto hostState = stateOf (*p);
            restored->setStateInformation (hostState.getData(),
                                           static_cast<int> (hostState.getSize()));
            expectSameParameterValues (*restored, *p);

            const auto saved = presetFile();
            p->presetManager->savePreset (saved);
            EXPECT_TRUE (fromPreset->presetManager->loadPreset (PresetRecord (saved, "User")));
            expectSameParameterValues (*fromPreset, *p);

            EXPECT_TRUE (p->saveDefaultState());
            expectSameParameterValues (*makeProcessor(), *p);
        }
    }
}

TEST_F (State, AnOverlongPresetPathIsLeftOutOfHostStateAndKeptOutOfTheSettings)
{
    auto p = makeProcessor();
    setNormalised (*p, "minMaxId", 0.2f);
    ASSERT_TRUE (p->saveDefaultState());

    // A block of exactly maxBytes, almost all of it the Curr_File path.
    const auto block =
        blockFilledToTheLimit ("<OXAL_2 helpID=\"1\"><PARAM id=\"minMaxId\" value=\"13\"/>"
                               "<Curr_Preset Curr_Cat=\"User\" Curr_File=\"/",
                               "x", "\"/></OXAL_2>");
    p->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    // Adding the scale grows the state past the size that was read.
    tree (*p).setProperty (scale, 1.1, nullptr); // as the editor does
    ASSERT_FLOAT_EQ (value (*p, "minMaxId"), 13.0f);

    auto restored = makeProcessor();
    const auto hostState = stateOf (*p);
    restored->setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    expectSameParameterValues (*restored, *p);
    EXPECT_TRUE (static_cast<bool> (tree (*restored)[help]));
    EXPECT_DOUBLE_EQ (static_cast<double> (tree (*restored)[scale]), 1.1);
    // The host state drops the overlong preset path but keeps the parameters and both editor
    // properties.
    EXPECT_FALSE (tree (*restored).getChildWithName ("Curr_Preset").isValid());

    // The saved default names no preset, so the path cannot make it too large to read.
    EXPECT_TRUE (p->saveDefaultState());
    // The saved default names no preset, so the file stays small and the next instance reads 13.
    EXPECT_LT (settingsFile().getSize(), 4096);
    EXPECT_FLOAT_EQ (value (*makeProcessor(), "minMaxId"), 13.0f);
}

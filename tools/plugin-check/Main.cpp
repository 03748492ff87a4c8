// Checks a built plug-in file as a host sees it and writes down what it saw, so that the
// build for one platform can be compared with the build for another: the parameters and
// their texts, the latency, the state, processed audio, where the settings live, and the
// editor on screen.

#include "EditorHosting.h"
#include "HostedPlugin.h"
#include "ParameterCases.h"
#include "ScreenCapture.h"

#include <cmath>
#include <iostream>
#include <map>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// A little over a second per setting: far past the latency at 4x, and past the 500 ms in
// which the output limiter fades in after a fresh start.
constexpr int blocksPerSetting = 94;
constexpr int expectedParameterCount = 17;
constexpr int expectedEditorWidth = 483;
constexpr int expectedEditorHeight = 598;
// Platforms may round the last bit of a library function differently; anything larger
// is a real difference in processing.
constexpr double audioTolerance = 1.0e-5;

struct Options
{
    juce::File plugin, outputFolder, referenceFolder;
    juce::String expectAppData;
    bool editor = false;
    bool readBack = true;
};

bool parse (const juce::StringArray& args, Options& options, juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (arg == "--editor" || arg == "--editor-unread")
        {
            options.editor = true;
            options.readBack = arg == "--editor";
            continue;
        }
        if (i + 1 >= args.size())
        {
            error = "missing value after " + arg;
            return false;
        }
        const auto value = args[++i];
        if (arg == "--plugin")
            options.plugin = cwd.getChildFile (value);
        else if (arg == "--out")
            options.outputFolder = cwd.getChildFile (value);
        else if (arg == "--reference")
            options.referenceFolder = cwd.getChildFile (value);
        else if (arg == "--expect-app-data" && (value == "common" || value == "user"))
            options.expectAppData = value;
        else
        {
            error = "unknown argument " + arg + " " + value;
            return false;
        }
    }
    if (options.plugin == juce::File() || options.outputFolder == juce::File())
        error = "--plugin and --out are required";
    return error.isEmpty();
}

/** One line per check on stdout, and the tally for the summary. */
class Checks
{
public:
    bool check (bool passed, const juce::String& what)
    {
        std::cout << (passed ? "PASS  " : "FAIL  ") << what << std::endl;
        ++count;
        failed += passed ? 0 : 1;
        return passed;
    }

    static void note (const juce::String& what) { std::cout << "      " << what << std::endl; }

    int finish() const
    {
        std::cout << (failed == 0 ? "plugin-check: all " + juce::String (count) + " checks passed"
                                  : "plugin-check: " + juce::String (failed) + " of " +
                                        juce::String (count) + " checks failed")
                  << std::endl;
        return failed == 0 ? 0 : 1;
    }

private:
    int count = 0, failed = 0;
};

/** A number with a fixed count of decimals, by integer arithmetic: the same text on every
    platform, whatever its C library does with the last digit. */
juce::String fixed (double value, int decimals = 6)
{
    juce::int64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const auto n = static_cast<juce::int64> (std::llround (value * static_cast<double> (scale)));
    const auto magnitude = n < 0 ? -n : n;
    auto fraction = juce::String (magnitude % scale).paddedLeft ('0', decimals);
    return (n < 0 ? "-" : "") + juce::String (magnitude / scale) +
           (decimals > 0 ? "." + fraction : juce::String());
}

/** The input every platform feeds the plug-in, bit for bit: sines by rotation rather than
    from a maths library, a decaying burst every quarter second, and seeded noise. */
class TestSignal
{
public:
    explicit TestSignal (double inputGain = 1.0)
        : gain (inputGain)
        , tones{Oscillator (110.0), Oscillator (440.0), Oscillator (1250.0)}
    {
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const int burstPeriod = static_cast<int> (sampleRate / 4.0);
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        {
            if (position % burstPeriod == 0)
                burst = 0.9;
            burst *= 0.9996;

            const double low = tones[0].next(), mid = tones[1].next(), high = tones[2].next();
            const double noiseLeft = random.nextDouble() * 2.0 - 1.0;
            const double noiseRight = random.nextDouble() * 2.0 - 1.0;
            const double left =
                0.3 * low + 0.12 * mid + burst * (0.55 * high + 0.3 * noiseLeft) + 0.02 * noiseLeft;
            const double right = 0.3 * low - 0.12 * mid + burst * (0.5 * high + 0.3 * noiseRight) +
                                 0.02 * noiseRight;
            buffer.setSample (0, i, static_cast<float> (gain * left));
            buffer.setSample (1, i, static_cast<float> (gain * right));
        }
    }

private:
    struct Oscillator
    {
        explicit Oscillator (double frequency)
        {
            // The sine and cosine of one step from their series, as the library's may
            // differ by a bit between platforms.
            const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
            double term = 1.0;
            for (int n = 0; n < 24; ++n)
            {
                const double signedTerm = (n % 4 < 2) ? term : -term;
                (n % 2 == 0 ? cosine : sine) += signedTerm;
                term *= w / (n + 1);
            }
        }

        double next()
        {
            const double newX = x * cosine - y * sine;
            y = x * sine + y * cosine;
            x = newX;
            return y;
        }

        double sine = 0.0, cosine = 0.0, x = 1.0, y = 0.0;
    };

    double gain;
    Oscillator tones[3];
    juce::Random random{20261214};
    juce::int64 position = 0;
    double burst = 0.0;
};

struct Setting
{
    const char* name;
    std::vector<std::pair<const char*, float>> values; // parameter id, normalised value
    double inputGain = 1.0;
};

const Setting settings[] = {
    {"defaults", {}},
    {"amount 0.7 at 4x", {{"oversampleId", 1.0f}, {"minMaxId", 0.7f}}},
    // Everything pushed, 2x so that every oversampling factor is heard once. Ratio 0 is
    // its highest, 20:1. A hot input then drives the output into the limiter.
    {"heavy",
     {{"oversampleId", 0.5f},
      {"minMaxId", 1.0f},
      {"ratioId", 0.0f},
      {"harmonicId", 1.0f},
      {"transientBoostId", 1.0f},
      {"autogainId", 1.0f}},
     2.5},
};
const Setting& heavySetting = settings[2];

using EditorHosting::pumpMessages;

std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& file, Checks& checks)
{
    juce::String error;
    auto plugin = HostedPlugin::load (file, sampleRate, blockSize, 2, error);
    if (plugin == nullptr)
        checks.check (false, "load " + file.getFullPathName() + ": " + error);
    return plugin;
}

/** A parameter by its id or, in a VST2, which publishes no ids, by its name. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin,
                                              const juce::String& id)
{
    if (auto* parameter = HostedPlugin::findParameter (plugin, id))
        return parameter;
    for (const auto& entry : ParameterCases::hostTable)
        if (id == entry.id)
            return HostedPlugin::findParameter (plugin, entry.name);
    return nullptr;
}

/** Names, labels, defaults and texts as the parameter table has them. */
void checkTable (juce::AudioPluginInstance& plugin, Checks& checks)
{
    int differing = 0;
    const auto differs = [&differing] (const juce::String& what)
    {
        Checks::note (what);
        ++differing;
    };

    // A VST2 host learns no defaults, nor texts of values other than the current one.
    const bool vst2 = plugin.getPluginDescription().pluginFormatName == "VST";
    const auto& parameters = plugin.getParameters();
    for (const auto& entry : ParameterCases::hostTable)
    {
        const auto index = static_cast<int> (&entry - ParameterCases::hostTable);
        auto* parameter = parameters[index];
        if (parameter == nullptr)
        {
            differs ("no parameter " + juce::String (index));
            continue;
        }
        if (parameter->getName (1024) != entry.name || parameter->getLabel() != entry.label ||
            (!vst2 && std::abs (parameter->getDefaultValue() - entry.defaultNormalised) > 1.0e-4f))
            differs ("parameter " + juce::String (index) + ": \"" + parameter->getName (1024) +
                     "\" \"" + parameter->getLabel() + "\" " +
                     fixed (parameter->getDefaultValue()));
    }

    for (const auto& textCase : ParameterCases::textCases)
    {
        auto* parameter =
            textCase.normalised && !vst2 ? findParameter (plugin, textCase.id) : nullptr;
        if (parameter != nullptr && parameter->getText (textCase.value, 1024) != textCase.text)
            differs (juce::String (textCase.id) + " at " + fixed (textCase.value) + ": \"" +
                     parameter->getText (textCase.value, 1024) + "\", not \"" + textCase.text +
                     "\"");
    }

    checks.check (differing == 0, "names, labels, defaults and texts as the parameter table has "
                                  "them (" +
                                      juce::String (differing) + " differ)");
}

bool apply (juce::AudioPluginInstance& plugin, const Setting& setting)
{
    for (const auto& [id, value] : setting.values)
    {
        auto* parameter = findParameter (plugin, id);
        if (parameter == nullptr)
            return false;
        parameter->setValueNotifyingHost (value);
    }
    return true;
}

std::vector<float> parameterValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;
    for (auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::String quoted (const juce::String& text)
{
    return "\"" + text + "\"";
}

juce::StringArray describeParameters (juce::AudioPluginInstance& plugin)
{
    juce::StringArray lines;
    const auto& parameters = plugin.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& p = *parameters[i];
        auto line = "parameter " + juce::String (i) + ": id " + HostedPlugin::parameterId (p) +
                    ", name " + quoted (p.getName (1024)) + ", label " + quoted (p.getLabel()) +
                    ", default " + fixed (p.getDefaultValue()) + ", steps " +
                    juce::String (p.getNumSteps()) + ", texts " +
                    quoted (p.getText (p.getDefaultValue(), 1024));
        for (float v : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
            line << " " << fixed (v, 2) << "=" << quoted (p.getText (v, 1024));
        lines.add (line);
    }
    return lines;
}

/** The latency at each oversampling factor. A VST3 announces a change of latency through
    the message loop, so each reading waits for it to move. */
std::vector<int> latencies (juce::AudioPluginInstance& plugin)
{
    std::vector<int> result;
    auto* oversampling = findParameter (plugin, "oversampleId");
    if (oversampling == nullptr)
        return result;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int previous = -1;
    for (float factor : {0.0f, 0.5f, 1.0f})
    {
        oversampling->setValueNotifyingHost (factor);
        buffer.clear();
        plugin.processBlock (buffer, midi);
        for (int wait = 0; wait < 150 && plugin.getLatencySamples() == previous; ++wait)
            pumpMessages (20);
        pumpMessages (20);
        previous = plugin.getLatencySamples();
        result.push_back (previous);
    }
    return result;
}

/** The state of an instance at the heavy setting, set on a second instance. */
juce::String stateRoundTrip (const juce::File& file, Checks& checks)
{
    auto source = load (file, checks);
    auto copy = load (file, checks);
    if (source == nullptr || copy == nullptr || !apply (*source, heavySetting))
        return "state round trip: failed to set up";

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    source->processBlock (buffer, midi);
    pumpMessages (100);

    juce::MemoryBlock state, copiedState;
    source->getStateInformation (state);
    copy->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages (100);
    copy->getStateInformation (copiedState);

    const bool valuesMatch = parameterValues (*source) == parameterValues (*copy);
    const bool stateMatches = state == copiedState;
    checks.check (valuesMatch && stateMatches,
                  "state round trip: values " + juce::String (valuesMatch ? "equal" : "DIFFER") +
                      ", second state " + (stateMatches ? "equal" : "DIFFERENT") + " (" +
                      juce::String (state.getSize()) + " bytes)");
    return "state round trip: values " + juce::String (valuesMatch ? "match" : "differ") +
           ", state " + (stateMatches ? "identical" : "differs");
}

float peakOf (const std::vector<float>& interleaved, size_t from)
{
    float peak = 0.0f;
    for (size_t i = from; i < interleaved.size(); ++i)
        peak = juce::jmax (peak, std::abs (interleaved[i]));
    return peak;
}

/** Renders one setting's test signal, appending interleaved stereo to audio. */
void render (juce::AudioPluginInstance& plugin, double inputGain, std::vector<float>& audio)
{
    TestSignal signal (inputGain);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocksPerSetting; ++block)
    {
        signal.fill (buffer);
        plugin.processBlock (buffer, midi);
        for (int i = 0; i < blockSize; ++i)
        {
            audio.push_back (buffer.getSample (0, i));
            audio.push_back (buffer.getSample (1, i));
        }
    }
}

juce::MemoryBlock toLittleEndian (const std::vector<float>& samples)
{
    juce::MemoryOutputStream stream;
    for (float s : samples)
        stream.writeFloat (s);
    return stream.getMemoryBlock();
}

std::vector<float> fromLittleEndian (const juce::MemoryBlock& data)
{
    std::vector<float> samples;
    juce::MemoryInputStream stream (data, false);
    while (stream.getNumBytesRemaining() >= 4)
        samples.push_back (stream.readFloat());
    return samples;
}

void checkAppData (Checks& checks, const juce::String& expected)
{
    // How many of the settings file and the user presets folder each location holds.
    int inCommon = 0, inUser = 0;
    for (auto [name, location] : {std::pair{"common", juce::File::commonApplicationDataDirectory},
                                  std::pair{"user", juce::File::userApplicationDataDirectory}})
    {
        const auto folder = juce::File::getSpecialLocation (location);
        const bool settingsFile =
            folder.getChildFile ("MOLT Audio/settings/OXAL-2/settings.pref").existsAsFile();
        const bool userPresets =
            folder.getChildFile ("MOLT Audio/presets/OXAL-2/User").isDirectory();
        Checks::note (juce::String (name) + " application data " + folder.getFullPathName() +
                      ": settings file " + (settingsFile ? "present" : "absent") +
                      ", user presets folder " + (userPresets ? "present" : "absent"));
        (location == juce::File::commonApplicationDataDirectory ? inCommon : inUser) =
            (settingsFile ? 1 : 0) + (userPresets ? 1 : 0);
    }

    if (expected.isNotEmpty())
    {
        const bool ok =
            expected == "common" ? inCommon == 2 && inUser == 0 : inUser == 2 && inCommon == 0;
        checks.check (ok,
                      "settings and presets only in the " + expected + " application data folder");
    }
}

bool writePng (const ScreenCapture::Pixels& pixels, const juce::File& file)
{
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    {
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                data.setPixelColour (
                    x, y, juce::Colour (pixels.argb[static_cast<size_t> (y * pixels.width + x)]));
    }
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

/** The share of pixels that differ from the most common colour: near 0 for a blank window. */
double nonBackgroundShare (const ScreenCapture::Pixels& pixels)
{
    if (pixels.argb.empty())
        return 0.0;
    std::map<std::uint32_t, size_t> counts;
    size_t mostCommon = 0;
    for (auto p : pixels.argb)
        mostCommon = std::max (mostCommon, ++counts[p]);
    return 1.0 - static_cast<double> (mostCommon) / static_cast<double> (pixels.argb.size());
}

/** The window's pixels as the display shows them. */
ScreenCapture::Pixels captureScreen (juce::Component& window)
{
    const auto area =
        juce::Desktop::getInstance().getDisplays().logicalToPhysical (window.getScreenBounds());
    return ScreenCapture::capture (area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void checkEditor (juce::AudioPluginInstance& plugin, const juce::File& pngFile, bool readBack,
                  Checks& checks)
{
    EditorHosting::AudioPlayer audio (plugin, sampleRate, blockSize);
    audio.startThread (juce::Thread::Priority::highest);
    {
        EditorHosting::Window window (plugin);
        if (!checks.check (window.getEditor() != nullptr, "editor created"))
            return;

        pumpMessages (2000);
        const auto* editor = window.getEditor();
        checks.check (editor->getWidth() == expectedEditorWidth &&
                          editor->getHeight() == expectedEditorHeight,
                      "editor size " + juce::String (editor->getWidth()) + "x" +
                          juce::String (editor->getHeight()) + " (expected " +
                          juce::String (expectedEditorWidth) + "x" +
                          juce::String (expectedEditorHeight) + "), " +
                          juce::String (audio.blocksPlayed.load()) + " blocks played meanwhile");

        if (readBack)
        {
            const auto pixels = captureScreen (window);
            const bool captured = !pixels.argb.empty() && writePng (pixels, pngFile);
            const auto share = nonBackgroundShare (pixels);
            checks.check (captured && share > 0.2,
                          "editor on screen: captured " + juce::String (pixels.width) + "x" +
                              juce::String (pixels.height) + " into " + pngFile.getFileName() +
                              ", " + juce::String (juce::roundToInt (100.0 * share)) +
                              "% of pixels differ from the most common colour (more than 20% "
                              "wanted)");
        }
        else
        {
            Checks::note ("editor's pixels not read back");
        }
    }
    pumpMessages (200);
    audio.stopThread (4000);
}

void compareReport (const juce::StringArray& lines, const juce::File& referenceFile, Checks& checks)
{
    if (!checks.check (referenceFile.existsAsFile(),
                       "reference " + referenceFile.getFullPathName() + " found"))
        return;

    const auto reference = juce::StringArray::fromLines (referenceFile.loadFileAsString());
    int differing = 0;
    for (int i = 0; i < juce::jmax (lines.size(), reference.size()); ++i)
    {
        if (lines[i] == reference[i])
            continue;
        ++differing;
        Checks::note ("line " + juce::String (i + 1) + " here:      " + lines[i]);
        Checks::note ("line " + juce::String (i + 1) + " reference: " + reference[i]);
    }
    checks.check (differing == 0, "report.txt equals the reference's (" + juce::String (differing) +
                                      " lines differ)");
}

void compareAudio (const std::vector<float>& audio, const juce::File& referenceFile, Checks& checks)
{
    juce::MemoryBlock data;
    referenceFile.loadFileAsData (data);
    const auto reference = fromLittleEndian (data);
    double maximum = 0.0;
    size_t where = 0;
    for (size_t i = 0; i < juce::jmin (audio.size(), reference.size()); ++i)
    {
        const double difference =
            std::abs (static_cast<double> (audio[i]) - static_cast<double> (reference[i]));
        // A sample that is not a number differs from everything.
        if (!(difference <= maximum))
        {
            maximum = std::isfinite (difference) ? difference : HUGE_VAL;
            where = i;
        }
    }
    const bool sameLength = audio.size() == reference.size();
    checks.check (sameLength && maximum <= audioTolerance,
                  "audio equals the reference's: maximum difference " + juce::String (maximum, 9) +
                      " (at frame " + juce::String (where / 2) + ", channel " +
                      juce::String (where % 2) + ", limit " + juce::String (audioTolerance) +
                      "), " + juce::String (audio.size()) + " samples here, " +
                      juce::String (reference.size()) + " there");
}

void compareState (const juce::File& plugin, const juce::File& referenceFile,
                   const std::vector<float>& heavyValues, Checks& checks)
{
    juce::MemoryBlock state;
    const bool read = referenceFile.loadFileAsData (state) && state.getSize() > 0;
    if (!checks.check (read,
                       "reference state.bin read (" + juce::String (state.getSize()) + " bytes)"))
        return;
    auto restored = load (plugin, checks);
    if (restored == nullptr)
        return;
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pumpMessages (100);
    const auto values = parameterValues (*restored);
    int differing = 0;
    for (size_t i = 0; i < juce::jmin (values.size(), heavyValues.size()); ++i)
        if (values[i] != heavyValues[i])
        {
            ++differing;
            Checks::note ("parameter " + juce::String (static_cast<int> (i)) + ": " +
                          fixed (values[i]) + " from the reference's state, " +
                          fixed (heavyValues[i]) + " here");
        }
    checks.check (values.size() == heavyValues.size() && differing == 0,
                  "reference state sets the heavy setting's values here (" +
                      juce::String (differing) + " differ)");
}

int run (const Options& options)
{
    Checks checks;
    if (!options.outputFolder.createDirectory())
    {
        checks.check (false, "create " + options.outputFolder.getFullPathName());
        return checks.finish();
    }

    auto plugin = load (options.plugin, checks);
    if (plugin == nullptr)
        return checks.finish();

    checkAppData (checks, options.expectAppData);

    const auto description = plugin->getPluginDescription();
    juce::StringArray report;
    report.add ("name: " + description.name);
    report.add ("vendor: " + description.manufacturerName);
    report.add ("version: " + description.version);
    const int parameterCount = plugin->getParameters().size();
    report.add ("parameters: " + juce::String (parameterCount));
    checks.check (parameterCount == expectedParameterCount,
                  juce::String (parameterCount) + " parameters (expected " +
                      juce::String (expectedParameterCount) + ")");
    report.addArray (describeParameters (*plugin));
    checkTable (*plugin, checks);

    const auto latency = latencies (*plugin);
    const bool latencyOk =
        latency.size() == 3 && latency[0] == 0 && latency[1] > 0 && latency[2] > latency[1];
    const auto latencyLine =
        latency.size() == 3 ? "latency: 1x " + juce::String (latency[0]) + ", 2x " +
                                  juce::String (latency[1]) + ", 4x " + juce::String (latency[2])
                            : juce::String ("latency: no oversampling parameter");
    checks.check (latencyOk, latencyLine + " (none at 1x, growing with the factor)");
    report.add (latencyLine);
    plugin->releaseResources();
    plugin.reset();

    report.add (stateRoundTrip (options.plugin, checks));

    const auto reportFile = options.outputFolder.getChildFile ("report.txt");
    checks.check (
        reportFile.replaceWithText (report.joinIntoString ("\n") + "\n", false, false, "\n"),
        "wrote " + reportFile.getFullPathName());

    // Each setting from a fresh instance; the last one, at the heavy setting, stays.
    std::vector<float> audio;
    std::unique_ptr<juce::AudioPluginInstance> heavy;
    for (const auto& setting : settings)
    {
        heavy = load (options.plugin, checks);
        if (heavy == nullptr ||
            !checks.check (apply (*heavy, setting), juce::String ("setting ") + setting.name))
            return checks.finish();
        const auto start = audio.size();
        render (*heavy, setting.inputGain, audio);
        pumpMessages (50);
        const auto peak = peakOf (audio, start);
        const bool finite = std::isfinite (peak);
        checks.check (finite && peak > 0.01f,
                      juce::String ("audio at ") + setting.name + ": peak " +
                          fixed (juce::Decibels::gainToDecibels (peak, -200.0f), 2) + " dBFS");
        if (&setting == &heavySetting)
        {
            // After the limiter's fade-in a loud enough input rests at its ceiling.
            const auto settledPeak = juce::Decibels::gainToDecibels (
                peakOf (audio, start + static_cast<size_t> (2 * sampleRate * 0.8)), -200.0f);
            checks.check (std::abs (settledPeak + 0.1f) < 0.01f,
                          "output limiter engaged: settled peak " + fixed (settledPeak, 3) +
                              " dBFS (ceiling -0.1)");
        }
    }

    const auto audioFile = options.outputFolder.getChildFile ("audio.f32");
    const auto audioData = toLittleEndian (audio);
    checks.check (audioFile.replaceWithData (audioData.getData(), audioData.getSize()),
                  "wrote " + audioFile.getFullPathName() + " (" + juce::String (audio.size() / 2) +
                      " stereo frames, 48 kHz)");

    juce::MemoryBlock heavyState;
    heavy->getStateInformation (heavyState);
    const auto stateFile = options.outputFolder.getChildFile ("state.bin");
    checks.check (stateFile.replaceWithData (heavyState.getData(), heavyState.getSize()),
                  "wrote " + stateFile.getFullPathName() + " (" +
                      juce::String (heavyState.getSize()) + " bytes)");

    if (options.referenceFolder != juce::File())
    {
        compareReport (report, options.referenceFolder.getChildFile ("report.txt"), checks);
        compareAudio (audio, options.referenceFolder.getChildFile ("audio.f32"), checks);
        const auto referenceState = options.referenceFolder.getChildFile ("state.bin");
        Checks::note ("reference state.bin is " +
                      juce::String (referenceState.hasIdenticalContentTo (stateFile)
                                        ? "byte for byte the same as"
                                        : "different in its bytes from") +
                      " this one");
        compareState (options.plugin, referenceState, parameterValues (*heavy), checks);
    }

    if (options.editor)
        checkEditor (*heavy, options.outputFolder.getChildFile ("editor.png"), options.readBack,
                     checks);

    heavy->releaseResources();
    heavy.reset();
    return checks.finish();
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;
    juce::String error;
    if (!parse (args, options, error))
    {
        std::cerr << error << "\n"
                  << "usage: plugin-check --plugin PATH --out DIR [--reference DIR] [--editor] "
                     "[--editor-unread] [--expect-app-data common|user]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    return run (options);
}

// What opening and using the preset browser costs with a large preset folder: 5,000
// presets in 50 categories, spread over folders up to four levels deep.

#include "BenchmarkMain.h"
#include "presets/PresetWindow.h"
#include "StubProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int numCategories = 50;
constexpr int presetsPerCategory = 100;

juce::File makePresetFolder()
{
    const auto root = TestFolders::createUnique ("oxal-preset-bench").getChildFile ("presets");

    for (int category = 0; category < numCategories; ++category)
    {
        auto folder = root.getChildFile ("Category " + juce::String (category));

        for (int preset = 0; preset < presetsPerCategory; ++preset)
        {
            // Every 25 presets go one folder deeper.
            if (preset > 0 && preset % 25 == 0)
                folder = folder.getChildFile ("Deeper " + juce::String (preset / 25));

            const auto file = folder.getChildFile ("Preset " + juce::String (category) + "-" +
                                                   juce::String (preset) + ".molt");
            file.getParentDirectory().createDirectory();
            file.replaceWithText ("x");
        }
    }

    // A library in use was last changed a while ago, not a moment before the scan.
    const auto lastChanged = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);
    root.setLastModificationTime (lastChanged);
    for (const auto& folder :
         juce::RangedDirectoryIterator (root, true, "*", juce::File::findDirectories))
        folder.getFile().setLastModificationTime (lastChanged);

    return root;
}

/** One preset folder, model and open browser for the whole run. */
struct Fixture
{
    Fixture()
        : root (makePresetFolder())
        , manager (processor, processor.state, root, ".molt", scanner)
    {
        manager.setPresetLoader ([] (const void*, int) { return true; });
    }

    ~Fixture() { root.getParentDirectory().deleteRecursively(); }

    std::unique_ptr<PresetWindow> makeBrowser()
    {
        auto browser = std::make_unique<PresetWindow> (manager);
        browser->setBounds (104, 76, 311, 259);
        browser->setTextColour (juce::Colour (0xffc7c7c7));
        browser->setHighlightedTextColour (juce::Colour (0xfffdfb97));
        return browser;
    }

    PresetRecord presetAt (int category, int preset)
    {
        return manager.getPresets ("Category " + juce::String (category))[preset];
    }

    juce::File root;
    StubStateProcessor processor;
    juce::TimeSliceThread scanner{"Preset Scanner Thread"};
    PresetManager manager;
};

// Made on first use and gone before the framework shuts down.
std::unique_ptr<Fixture> sharedFixture;

Fixture& fixture()
{
    if (sharedFixture == nullptr)
        sharedFixture = std::make_unique<Fixture>();

    return *sharedFixture;
}

// Made with the editor: fetches the categories and the current category's presets.
void buildBrowser (benchmark::State& state)
{
    auto& f = fixture();

    for (auto _ : state)
        benchmark::DoNotOptimize (f.makeBrowser());
}

// A click on the bar: the browser becomes visible and draws itself once.
void openBrowser (benchmark::State& state)
{
    auto& f = fixture();
    auto browser = f.makeBrowser();

    for (auto _ : state)
    {
        browser->setVisible (true);
        benchmark::DoNotOptimize (
            browser->createComponentSnapshot (browser->getLocalBounds(), true, 2.0f));
        browser->setVisible (false);
    }
}

// Choosing "All" lists every preset of every category.
void chooseAllThenACategory (benchmark::State& state)
{
    auto& f = fixture();
    const auto allFolder = f.root.getChildFile ("All");
    allFolder.getChildFile ("Everything.molt").create();
    f.manager.rescan();
    auto browser = f.makeBrowser();

    for (auto _ : state)
    {
        browser->getCategoryList().selectRow (0);
        browser->getCategoryList().selectRow (10);
    }

    allFolder.deleteRecursively();
    f.manager.rescan();
}

// The lists following a new current preset, without the model's own work.
void followCurrentPreset (benchmark::State& state)
{
    auto& f = fixture();
    auto browser = f.makeBrowser();
    const auto first = f.presetAt (3, 10);
    const auto second = f.presetAt (40, 90);

    for (auto _ : state)
    {
        browser->currentPresetChanged (first);
        browser->currentPresetChanged (second);
    }
}

// A click on a preset row as the user sees it: the model loads the file, sets the current
// preset (which rescans the whole folder) and the open browser follows.
void loadPresetFromRow (benchmark::State& state)
{
    auto& f = fixture();
    auto browser = f.makeBrowser();
    browser->setVisible (true);
    const auto preset = f.presetAt (25, 60);

    for (auto _ : state)
        f.manager.loadPreset (preset);
}

// What the scanner thread does every second while nothing in the folder changes.
void rescanUnchanged (benchmark::State& state)
{
    auto& f = fixture();
    f.manager.rescan();

    for (auto _ : state)
        f.manager.rescan();
}

// A click on the bar's next or previous arrow, with the browser open and following.
void stepToNextPreset (benchmark::State& state)
{
    auto& f = fixture();
    auto browser = f.makeBrowser();
    browser->setVisible (true);

    for (auto _ : state)
        f.manager.loadAdjacentPreset (true);
}
} // namespace

BENCHMARK (buildBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (openBrowser)->Unit (benchmark::kMillisecond);
BENCHMARK (chooseAllThenACategory)->Unit (benchmark::kMillisecond);
BENCHMARK (followCurrentPreset)->Unit (benchmark::kMillisecond);
BENCHMARK (loadPresetFromRow)->Unit (benchmark::kMillisecond);
BENCHMARK (rescanUnchanged)->Unit (benchmark::kMillisecond);
BENCHMARK (stepToNextPreset)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    return runBenchmarksInFreshHome (argc, argv, "oxal-preset-bench-home",
                                     [] { sharedFixture.reset(); });
}

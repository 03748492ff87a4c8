// Cost of drawing the tweak panel: a repaint with nothing changed (cached images only), a
// repaint while one control moves (one new Lottie frame), and one new frame of each control.
// Painting happens on the editor's render thread, at the editor's scale.

#include "BenchmarkMain.h"
#include "content/AdvancedPanel.h"
#include "OxalAnimations.h"
#include "TemplateEffectAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float editorScale = 1.5f;

struct Panel
{
    Panel()
    {
        panel.setSize (470, 75);
        paint();
    }

    void paint()
    {
        juce::Graphics g (canvas);
        g.addTransform (juce::AffineTransform::scale (editorScale));
        panel.paintEntireComponent (g, false);
    }

    TemplateEffectAudioProcessor processor;
    std::unique_ptr<juce::Label> helpLabel = std::make_unique<juce::Label>();
    AdvancedPanel panel{processor, &helpLabel};
    juce::Image canvas{juce::Image::RGB, (int) (470 * editorScale), (int) (75 * editorScale), true};
};

void repaintUnchanged (benchmark::State& state)
{
    Panel p;
    for (auto _ : state)
        p.paint();
}

void repaintWhileAControlMoves (benchmark::State& state)
{
    Panel p;
    auto* attack = p.processor.parameterManager.valueTreeState->getParameter ("attackId");
    int step = 0;
    for (auto _ : state)
    {
        // Every value lands on a new frame: 127 steps up, then down again.
        const auto position = std::abs ((step++ % 254) - 127) / 127.0f;
        attack->setValueNotifyingHost (position);
        p.paint();
    }
}

const char* const animations[] = {"Punch_New3", "Attack", "Release",    "Ratio",     "Harmonics",
                                  "Shape",      "Tilt",   "Preserve_L", "Preserve_R"};
const juce::Point<int> sizes[] = {{46, 40}, {40, 33}, {40, 33}, {40, 40}, {60, 40},
                                  {60, 40}, {53, 40}, {28, 28}, {28, 28}};

void renderNewFrame (benchmark::State& state)
{
    const auto index = (size_t) state.range (0);
    state.SetLabel (animations[index]);

    int size = 0;
    const auto* data = OxalAnimations::getNamedResource (
        (juce::String (animations[index]) + "_json").toRawUTF8(), size);

    RLottieManager manager;
    RLottieComponent layer (&manager);
    layer.setSize (sizes[index].x, sizes[index].y);
    layer.loadAnimation (juce::String::fromUTF8 (data, size));

    juce::Image canvas (juce::Image::ARGB, sizes[index].x, sizes[index].y, true);
    int frame = 0;
    for (auto _ : state)
    {
        layer.setNormalisedPosition ((frame++ % 128) / 127.0);
        juce::Graphics g (canvas);
        layer.paint (g);
    }
}
} // namespace

BENCHMARK (repaintUnchanged)->Unit (benchmark::kMicrosecond);
BENCHMARK (repaintWhileAControlMoves)->Unit (benchmark::kMicrosecond);
BENCHMARK (renderNewFrame)->DenseRange (0, 8)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    return runBenchmarksInFreshHome (argc, argv, "oxal-editor-bench-home");
}

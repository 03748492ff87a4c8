/*
 * Tests the two meter visuals and the joystick background by painting them straight into
 * off-screen images and reading pixels back, with no window involved. Fake data sources feed set
 * readings, and pixel alphas are checked at spots derived from a 370 by 370 layout. runsDownColumn
 * reduces a column of pixels to ring positions, so ring sizes can be compared with the expected
 * scales. A counting cached image replaces the component's cache, so the repaint tests can count
 * repaint requests from repaintIfChanged alone.
 */
#include "controls/JoystickControl.h"
#include "visuals/GainReductionGraphComponent.h"
#include "visuals/GradientGraphComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Returns whatever the test last wrote into its fields, so each case sets the reading just before
// painting.
struct FakeGainSource : GainMeteringComponentContinuous::DataSource
{
    // Defaults are no reduction at full mix, which the repaint table's first look starts from.
    float gainReduction = 0.0f, mix = 1.0f;
    float getGainReduction() const override { return gainReduction; }
    float getMix() const override { return mix; }
};

// Same idea for the level-driven disc, with amount defaulting to the middle of the range.
struct FakeLevelSource : GradientMeteringComponentContinuous::DataSource
{
    float level = 0.0f, amount = 0.5f, mix = 1.0f;
    float getLevel() const override { return level; }
    float getAmount() const override { return amount; }
    float getMix() const override { return mix; }
};

// Paints only this component, not its children, into a fresh image of its current size; a
// zero-sized component gives an empty image.
juce::Image paintInto (juce::Component& component)
{
    // The final true clears the image, so any pixel with alpha above zero was drawn by paint.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paint (g);
    return image;
}

// Scans every pixel and stops at the first one with any alpha, so an empty image counts as
// transparent.
bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

/** Runs of visible pixels down one column, each reduced to its alpha-weighted centre. */
struct Run
{
    // Alpha-weighted mean of pixel centres, in pixels from the top of the image.
    float centre;
    // Total alpha in the run, used as a measure of how strongly it was drawn.
    int alphaSum;
};

// Scans rows 0 to yEnd - 1 of column x and returns the runs top to bottom. For example, alphas of
// 100 at y = 3 and y = 4 give weighted 100 × 3.5 + 100 × 4.5 = 800 over sum 200, so a centre of
// 4.0.
std::vector<Run> runsDownColumn (const juce::Image& image, int x, int yEnd)
{
    std::vector<Run> runs;
    double weighted = 0.0;
    int sum = 0;
    for (int y = 0; y <= yEnd; ++y)
    {
        // Row yEnd is never read and counts as transparent, which closes a run still open at the
        // bottom.
        const int alpha = y < yEnd ? image.getPixelAt (x, y).getAlpha() : 0;
        if (alpha > 0)
        {
            // Adding 0.5 weights each pixel at its middle, so a single pixel at y = 10 gets centre
            // 10.5.
            weighted += alpha * (y + 0.5);
            sum += alpha;
        }
        else if (sum > 0)
        {
            // A zero-alpha pixel ends the run; the accumulators reset so the next run starts
            // fresh.
            runs.push_back ({static_cast<float> (weighted / sum), sum});
            weighted = 0.0;
            sum = 0;
        }
    }
    return runs;
}

TEST (GainReductionGraph, RingsContractTogetherAndFadeWithTheMix)
{
    FakeGainSource source;
    GainReductionGraphComponent graph (&source);
    // At 370 × 370 the centre is (185, 185), so column 185 down to row 185 crosses each ring once
    // on its top edge.
    graph.setSize (370, 370);

    // On 370 x 370 the ring square has radius 175 around (185, 185); each ring's scale
    // multiplies onto the ones before it.
    struct Case
    {
        float gainReduction, mix;
        std::vector<double> scales;
    };
    // Zero reduction or zero mix must draw nothing. Otherwise ring i sits at 185 − 175 × scale,
    // e.g. full reduction gives 185 − 87.5 = 97.5 for the first ring and 185 − 175 × 0.5^1.33 ≈
    // 115.4 for the second.
    const Case cases[] = {
        {0.0f, 1.0f, {}},
        {1.0f, 0.0f, {}},
        {1.0f, 1.0f, {0.5, std::pow (0.5, 1.33), std::pow (0.5, 1.83)}},
        {0.5f, 1.0f, {0.75, std::pow (0.75, 1.33), std::pow (0.75, 1.83)}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gainReduction) + " at mix " + juce::String (c.mix));
        source.gainReduction = c.gainReduction;
        source.mix = c.mix;
        const auto image = paintInto (graph);

        if (c.scales.empty())
        {
            EXPECT_TRUE (isTransparent (image));
            continue;
        }

        // Only the upper half of the column is scanned, so each ring gives exactly one run.
        const auto runs = runsDownColumn (image, 185, 185);
        // ASSERT stops this case if the ring count is wrong, since indexing by ring would then
        // compare unrelated runs.
        ASSERT_EQ (runs.size(), c.scales.size());
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_NEAR (runs[i].centre, 185.0 - 175.0 * c.scales[i], 0.6) << "ring " << i + 1;
    }
}

TEST (GainReductionGraph, StrengthFollowsTheSquareRootOfTheMix)
{
    FakeGainSource source;
    GainReductionGraphComponent graph (&source);
    graph.setSize (370, 370);

    // Reduction is held at full so only the mix changes between the two paints; every run's alpha
    // in the column is summed.
    const auto totalAlpha = [&] (float mix)
    {
        source.gainReduction = 1.0f;
        source.mix = mix;
        int total = 0;
        for (const auto& run : runsDownColumn (paintInto (graph), 185, 185))
            total += run.alphaSum;
        return total;
    };

    // A mix of 0.25 has square root 0.5, so the summed alpha should be half of that at full mix,
    // within 0.05.
    EXPECT_NEAR (static_cast<double> (totalAlpha (0.25f)) / totalAlpha (1.0f), 0.5, 0.05);
}

TEST (GradientGraph, DiscGrowsAndBrightensWithTheLevel)
{
    FakeLevelSource source;
    GradientGraphComponent graph (&source);
    graph.setSize (370, 370);

    source.level = 0.0f;
    // With no level the disc must leave every pixel untouched.
    EXPECT_TRUE (isTransparent (paintInto (graph)));

    // Alphas along the middle row, right of the centre at x = 185.
    struct Sample
    {
        int x, alpha;
    };
    struct Case
    {
        float level;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        // Full size: white centre, the pink stop at 90 % of the radius, fading to the rim.
        {1.0f, {{185, 255}, {325, 131}, {351, 64}, {360, 33}}},
        // s = 0.5: three quarters of the size, every stop at half its alpha.
        {0.25f, {{185, 191}, {268, 32}, {325, 0}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("level ") + juce::String (c.level));
        source.level = c.level;
        const auto image = paintInto (graph);
        // Samples lie on row 185, so each x is a distance from the centre along the radius; alphas
        // may differ by up to 4 for antialiasing.
        for (const auto& sample : c.samples)
            EXPECT_NEAR (image.getPixelAt (sample.x, 185).getAlpha(), sample.alpha, 4)
                << "at x " << sample.x;
    }
}

TEST (GradientGraph, InnerHalfIsTheDimmedYellow)
{
    FakeLevelSource source;
    source.level = 1.0f;
    GradientGraphComponent graph (&source);
    graph.setSize (370, 370);

    // Half the radius out, where the white highlight has faded: 0xf8ff8c at 90 % brightness.
    const auto colour = paintInto (graph).getPixelAt (277, 185);
    // At full level the inner half is opaque; the expected channels are 0xf8, 0xff and 0x8c times
    // 0.9, i.e. 248 → 223, 255 → 230, 140 → 126.
    EXPECT_EQ (colour.getAlpha(), 255);
    EXPECT_NEAR (colour.getRed(), 223, 2);
    EXPECT_NEAR (colour.getGreen(), 230, 2);
    EXPECT_NEAR (colour.getBlue(), 126, 2);
}

TEST (Visuals, OutOfRangeReadingsAreDrawnClampedAndMissingSourcesDrawNothing)
{
    // NaN readings check that an invalid value is drawn as rest rather than spreading into the
    // drawing.
    const float nan = std::numeric_limits<float>::quiet_NaN();

    FakeLevelSource level;
    GradientGraphComponent disc (&level);
    disc.setSize (120, 100);
    level.level = 1.0f;
    const auto full = paintInto (disc);
    level.level = 7.0f;
    // A level of 7 must give the same centre pixel as 1, showing the reading is clamped at full
    // scale.
    EXPECT_EQ (paintInto (disc).getPixelAt (60, 50), full.getPixelAt (60, 50));
    level.level = nan;
    // A NaN level is expected to draw nothing, the same as silence.
    EXPECT_TRUE (isTransparent (paintInto (disc)));

    FakeGainSource gain;
    GainReductionGraphComponent rings (&gain);
    rings.setSize (120, 100);
    gain.gainReduction = nan;
    EXPECT_TRUE (isTransparent (paintInto (rings)));
    gain.gainReduction = 1.0f;
    // A negative mix with full reduction must also draw nothing.
    gain.mix = -3.0f;
    EXPECT_TRUE (isTransparent (paintInto (rings)));

    // A null source is accepted and both visuals paint nothing.
    GradientGraphComponent noDisc (nullptr);
    GainReductionGraphComponent noRings (nullptr);
    noDisc.setSize (50, 50);
    noRings.setSize (50, 50);
    EXPECT_TRUE (isTransparent (paintInto (noDisc)));
    EXPECT_TRUE (isTransparent (paintInto (noRings)));
}

// The readings the repaint check takes as settled really draw nothing, and small ones
// above them do draw.
TEST (Visuals, ReadingsBelowWhatCanBeSeenDrawNothing)
{
    FakeGainSource gain;
    GainReductionGraphComponent rings (&gain);
    rings.setSize (120, 100);
    // 5e-6 is expected to draw nothing while 1e-5 draws something, so the cut-off lies between
    // them.
    gain.gainReduction = 5e-6f;
    EXPECT_TRUE (isTransparent (paintInto (rings)));
    gain.gainReduction = 1e-5f;
    EXPECT_FALSE (isTransparent (paintInto (rings)));

    FakeLevelSource level;
    GradientGraphComponent disc (&level);
    disc.setSize (120, 100);
    // For the disc the cut-off lies between 3e-6 and 1e-3.
    level.level = 3e-6f;
    EXPECT_TRUE (isTransparent (paintInto (disc)));
    level.level = 1e-3f;
    EXPECT_FALSE (isTransparent (paintInto (disc)));
}

/** Counts the repaints a component asks for, without a window to draw them. */
struct RepaintTally : juce::CachedComponentImage
{
    // Counts both full and partial invalidations, which are how a component's repaint requests
    // reach its cached image.
    int repaints = 0;
    void paint (juce::Graphics&) override {}
    // Both invalidate overrides go through count, so every kind of repaint request counts once.
    bool invalidateAll() override { return count(); }
    bool invalidate (const juce::Rectangle<int>&) override { return count(); }
    void releaseResources() override {}
    bool count()
    {
        ++repaints;
        // Returning false tells the component the cache did not absorb the invalidation.
        return false;
    }
};

/** Asks the component whether its reading changed, after the change is applied. */
template <typename Visual>
int repaintsAfter (Visual& visual, RepaintTally& counter, const std::function<void()>& change)
{
    // The change is applied first and the counter zeroed afterwards, so repaints the change itself
    // triggers, such as one from setSize, are not counted.
    change();
    counter.repaints = 0;
    // Only requests made by this call are returned.
    visual.repaintIfChanged();
    return counter.repaints;
}

TEST (Visuals, RepaintOnlyWhenWhatTheyWouldDrawChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    FakeGainSource gain;
    GainReductionGraphComponent rings (&gain);
    // The component takes ownership of the cached image once it is set, so this pointer is not
    // deleted here.
    auto* ringRepaints = new RepaintTally;
    rings.setCachedComponentImage (ringRepaints);
    rings.setSize (120, 100);
    // The component is made visible so that its repaint calls reach the cached image.
    rings.setVisible (true);

    // Cases run in order and each starts from the readings left by the one before. A repeated
    // value, a value below the visible cut-off after rest, or NaN after rest must all give no
    // repaint.
    const struct
    {
        const char* what;
        std::function<void()> change;
        int repaints;
    } ringCases[] = {
        {"first look", [] {}, 1},
        {"nothing moved", [] {}, 0},
        {"more reduction", [&] { gain.gainReduction = 0.5f; }, 1},
        {"same reduction again", [&] { gain.gainReduction = 0.5f; }, 0},
        {"mix", [&] { gain.mix = 0.25f; }, 1},
        {"back to rest", [&] { gain.gainReduction = 0.0f; }, 1},
        {"decaying below what can be seen", [&] { gain.gainReduction = 5e-6f; }, 0},
        {"visible at this mix", [&] { gain.gainReduction = 1e-4f; }, 1},
        {"rest again", [&] { gain.gainReduction = 0.0f; }, 1},
        {"not a number, drawn as rest", [&] { gain.gainReduction = nan; }, 0},
        {"still not a number", [] {}, 0},
        {"resized", [&] { rings.setSize (60, 50); }, 1},
    };
    // The << message names the failing row, since EXPECT_EQ alone shows only the counts.
    for (const auto& c : ringCases)
        EXPECT_EQ (repaintsAfter (rings, *ringRepaints, c.change), c.repaints) << c.what;

    FakeLevelSource level;
    GradientGraphComponent disc (&level);
    auto* discRepaints = new RepaintTally;
    disc.setCachedComponentImage (discRepaints);
    // The disc cases rely on clamping: 1.0 after 0.7 repaints, but 3.0 after 1.0 draws the same
    // and must not.
    disc.setSize (120, 100);
    disc.setVisible (true);

    const struct
    {
        const char* what;
        std::function<void()> change;
        int repaints;
    } discCases[] = {
        {"first look", [] {}, 1},
        {"nothing moved", [] {}, 0},
        {"louder", [&] { level.level = 0.7f; }, 1},
        {"beyond full scale, drawn as full", [&] { level.level = 1.0f; }, 1},
        {"still beyond full scale", [&] { level.level = 3.0f; }, 0},
        {"amount", [&] { level.amount = 0.9f; }, 1},
        {"silence", [&] { level.level = 0.0f; }, 1},
        {"decaying below what can be seen", [&] { level.level = 3e-6f; }, 0},
        {"faintly visible", [&] { level.level = 1e-3f; }, 1},
        {"silence again", [&] { level.level = 0.0f; }, 1},
        {"not a number, drawn as silence", [&] { level.level = nan; }, 0},
    };
    for (const auto& c : discCases)
        EXPECT_EQ (repaintsAfter (disc, *discRepaints, c.change), c.repaints) << c.what;

    // A null source with no size draws nothing, so even its first check asks for no repaint.
    GainReductionGraphComponent noRings (nullptr);
    auto* noRingRepaints = new RepaintTally;
    noRings.setCachedComponentImage (noRingRepaints);
    noRings.setVisible (true);
    EXPECT_EQ (repaintsAfter (noRings, *noRingRepaints, [] {}), 0);
}

TEST (JoystickBackground, CrossHairIsSolidAtTheCentreAndFadesOut)
{
    JoystickControl::JoystickBackground background;
    background.setSize (370, 370);
    const auto image = paintInto (background);

    const auto solid = [&image] (int x, int y)
    {
        const auto pixel = image.getPixelAt (x, y);
        // A pixel counts as solid when nearly opaque and its red channel is within 2 of 0x42.
        return pixel.getAlpha() >= 250 && std::abs (pixel.getRed() - 0x42) <= 2;
    };

    // The vertical arm runs one pixel left of the middle, the horizontal one on the middle row.
    EXPECT_TRUE (solid (184, 184));
    EXPECT_TRUE (solid (184, 186));
    EXPECT_TRUE (solid (183, 185));
    EXPECT_TRUE (solid (186, 185));
    // The centre column is expected to be clear a few pixels above the crossing, since the
    // vertical arm runs one column to the left.
    EXPECT_EQ (image.getPixelAt (185, 180).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (184, 60).getAlpha(), image.getPixelAt (184, 150).getAlpha());
    EXPECT_LT (image.getPixelAt (60, 185).getAlpha(), image.getPixelAt (150, 185).getAlpha());
    EXPECT_LT (image.getPixelAt (184, 330).getAlpha(), image.getPixelAt (184, 220).getAlpha());
    // The fade starts 10 pixels in from the top and left edges.
    EXPECT_EQ (image.getPixelAt (184, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 185).getAlpha(), 0);
    // The frame.
    EXPECT_EQ (image.getPixelAt (0, 100).getARGB(), 0xff424242u);
    EXPECT_EQ (image.getPixelAt (369, 100).getARGB(), 0xff424242u);
    EXPECT_EQ (image.getPixelAt (100, 100).getAlpha(), 0);
}
} // namespace

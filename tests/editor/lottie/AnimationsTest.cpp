// Checks the embedded animations with rlottie itself, the renderer the editor uses.

#include "EmbeddedAnimation.h"
#include "lottie/LottieAnimation.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// One row per animation: its canvas size, the frames where any animated property has a keyframe,
// and the direction the handle travels.
struct AnimationCase
{
    const char* name;
    int width;
    int height;
    std::set<int> keyframes;
    // Which way the handle travels from frame 0 to frame 127: -1, 0 (stays) or +1.
    int handleX;
    // Same scale as handleX; image y grows downward, so -1 here means the handle moves up.
    int handleY;
};

// Lets gtest print a case by its name in failure messages instead of as raw bytes.
void PrintTo (const AnimationCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each name also has a background document under the same name plus _BG, and the tests expect it
// to have the same canvas size.
const AnimationCase animationCases[] = {
    {"Punch_New3", 140, 120, {0, 127}, -1, -1},   {"Attack", 128, 100, {0, 127}, +1, 0},
    {"Release", 128, 100, {0, 127}, +1, 0},       {"Ratio", 120, 120, {0, 127}, -1, -1},
    {"Harmonics", 160, 120, {0, 64, 127}, 0, -1}, {"Shape", 180, 120, {0, 127}, 0, -1},
    {"Tilt", 160, 120, {0, 64, 127}, 0, 0},       {"Preserve_L", 86, 86, {0, 127}, +1, 0},
    {"Preserve_R", 86, 86, {0, 127}, -1, 0},
};

/** An rlottie handle for one embedded text, loaded the way the editor loads it. */
struct Parsed
{
    // The editor's cache key is passed, so two loads of the same text share a key; the handle is
    // null when rlottie cannot parse the text, which the destructor and the tests check.
    explicit Parsed (const juce::String& text)
        : handle (lottie_animation_from_data (text.toRawUTF8(),
                                              LottieAnimation::cacheKeyFor (text).toRawUTF8(), ""))
    {
    }
    ~Parsed()
    {
        if (handle != nullptr)
            lottie_animation_destroy (handle);
    }

    /** The frame at the canvas size, as premultiplied ARGB words. */
    std::vector<uint32_t> render (int frame) const
    {
        // Renders at the document's own size; the stride is width * 4 bytes because each pixel is
        // one 32-bit word.
        size_t width = 0, height = 0;
        lottie_animation_get_size (handle, &width, &height);
        std::vector<uint32_t> pixels (width * height);
        lottie_animation_render (handle, (size_t) frame, pixels.data(), width, height, width * 4);
        return pixels;
    }

    Lottie_Animation* handle;
};

// Splits the word into alpha, red, green and blue and undoes the premultiplication so channels can
// be compared with plain colours; for example 0x80400000 gives red 127 at alpha 128.
juce::Colour colourOf (uint32_t argb)
{
    return juce::Colour (
        juce::PixelARGB (argb >> 24, (argb >> 16) & 255, (argb >> 8) & 255, argb & 255)
            .getUnpremultiplied());
}

/** Centre of the opaque pixels that the predicate picks, in canvas units. */
juce::Point<double> centreOf (const std::vector<uint32_t>& pixels, int width,
                              const std::function<bool (juce::Colour, int x)>& pick)
{
    double sumX = 0.0, sumY = 0.0;
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const auto colour = colourOf (pixels[i]);
        // Index i maps to x = i % width and y = i / width; y keeps its fraction, which shifts the
        // mean by under one pixel, e.g. width 160 and i 330 give x 10 and y 2.0625.
        const auto x = (int) i % width;
        if (colour.getAlpha() == 255 && pick (colour, x))
        {
            sumX += x;
            sumY += (double) i / width;
            ++count;
        }
    }
    // With no matching pixel the centre falls back to (0, 0).
    return count > 0 ? juce::Point<double> (sumX / count, sumY / count) : juce::Point<double>();
}

bool isHandle (juce::Colour c, int)
{
    // Of the two value colours, only (246, 246, 246) has blue above 220, so this picks those
    // pixels.
    return c.getBlue() > 220;
}

// Walks the whole parsed JSON tree; for any object whose "a" is 1, the "t" of each entry in its
// "k" array is added, and the walk still goes on into every property and array element.
void collectKeyframes (const juce::var& node, std::set<int>& frames)
{
    if (auto* object = node.getDynamicObject())
    {
        if ((int) object->getProperty ("a") == 1)
            for (const auto& key : *object->getProperty ("k").getArray())
                frames.insert ((int) key["t"]);

        for (const auto& property : object->getProperties())
            collectKeyframes (property.value, frames);
    }
    else if (auto* array = node.getArray())
    {
        for (const auto& item : *array)
            collectKeyframes (item, frames);
    }
}

// A movement of 1.5 pixels or less counts as staying put, so small noise in the centre reads as 0;
// for example 2.0 gives +1 and -1.0 gives 0.
int sign (double difference)
{
    return difference > 1.5 ? 1 : (difference < -1.5 ? -1 : 0);
}
} // namespace

class Animations : public ::testing::TestWithParam<AnimationCase>
{
};

TEST_P (Animations, DocumentsHaveTheFormatTheEditorExpects)
{
    const auto& c = GetParam();
    // Each case checks both the value document and its _BG partner.
    for (const auto& name : {juce::String (c.name), juce::String (c.name) + "_BG"})
    {
        SCOPED_TRACE (name);
        const auto document = juce::JSON::parse (embeddedAnimation (name));
        ASSERT_TRUE (document.isObject());
        EXPECT_EQ (document["v"].toString(), "5.8.1");
        EXPECT_EQ ((int) document["fr"], 30);
        EXPECT_EQ ((int) document["ip"], 0);
        EXPECT_EQ ((int) document["op"], 128);
        EXPECT_EQ ((int) document["w"], c.width);
        EXPECT_EQ ((int) document["h"], c.height);
        EXPECT_EQ (document["nm"].toString(), name);
        EXPECT_EQ (document["assets"].size(), 0);

        // Shape layers, and the null layers that carry rotating parts.
        for (const auto& layer : *document["layers"].getArray())
            EXPECT_TRUE ((int) layer["ty"] == 4 || (int) layer["ty"] == 3) << (int) layer["ty"];

        std::set<int> keyframes;
        collectKeyframes (document, keyframes);
        // Backgrounds must have no keyframes at all, which matches the still-background rendering
        // test below.
        EXPECT_EQ (keyframes, name.endsWith ("_BG") ? std::set<int>() : c.keyframes);
    }
}

TEST_P (Animations, RlottieReadsThemAs128FramesAt30PerSecond)
{
    const auto& c = GetParam();
    for (const auto& name : {juce::String (c.name), juce::String (c.name) + "_BG"})
    {
        SCOPED_TRACE (name);
        const Parsed parsed (embeddedAnimation (name));
        ASSERT_NE (parsed.handle, nullptr);
        // rlottie must report 128 frames, in line with the frame range checked in the header
        // above.
        EXPECT_EQ (lottie_animation_get_totalframe (parsed.handle), 128u);
        EXPECT_DOUBLE_EQ (lottie_animation_get_framerate (parsed.handle), 30.0);

        size_t width = 0, height = 0;
        lottie_animation_get_size (parsed.handle, &width, &height);
        EXPECT_EQ ((int) width, c.width);
        EXPECT_EQ ((int) height, c.height);
    }
}

TEST_P (Animations, ValueMovesOverAStillBackgroundInTheGivenColours)
{
    const auto& c = GetParam();
    const Parsed value (embeddedAnimation (c.name));
    const Parsed background (embeddedAnimation (juce::String (c.name) + "_BG"));
    ASSERT_NE (value.handle, nullptr);
    ASSERT_NE (background.handle, nullptr);

    const auto first = value.render (0);
    const auto last = value.render (127);
    // The value must change between its end frames, the background must not, and the two documents
    // must not render alike.
    EXPECT_NE (first, last);
    EXPECT_EQ (background.render (0), background.render (127));
    EXPECT_NE (background.render (0), first);

    // rlottie's 8-bit blending may take one step off a channel.
    const auto opaqueColoursAre =
        [] (const std::vector<uint32_t>& pixels, std::vector<juce::Colour> expected)
    {
        // Collects each distinct fully opaque colour once, then matches each against a distinct
        // expected colour within one step per channel. A matched entry is erased, so two found
        // colours cannot share one expected colour, and every expected colour must be used.
        std::set<juce::uint32> found;
        for (auto argb : pixels)
            if (colourOf (argb).getAlpha() == 255)
                found.insert (colourOf (argb).getARGB());

        for (auto argb : found)
        {
            const juce::Colour c (argb);
            const auto match =
                std::find_if (expected.begin(), expected.end(),
                              [c] (auto e)
                              {
                                  return std::abs (c.getRed() - e.getRed()) <= 1 &&
                                         std::abs (c.getGreen() - e.getGreen()) <= 1 &&
                                         std::abs (c.getBlue() - e.getBlue()) <= 1;
                              });
            if (match == expected.end())
                return ::testing::AssertionFailure() << c.toDisplayString (true).toStdString();
            expected.erase (match);
        }
        return expected.empty() ? ::testing::AssertionSuccess()
                                : ::testing::AssertionFailure() << "a colour is missing";
    };

    EXPECT_TRUE (
        opaqueColoursAre (first, {juce::Colour (242, 241, 145), juce::Colour (246, 246, 246)}));
    // The background is expected to be one flat colour.
    EXPECT_TRUE (opaqueColoursAre (background.render (0), {juce::Colour (57, 55, 42)}));
}

TEST_P (Animations, HandleTravelsTheControlsWay)
{
    const auto& c = GetParam();
    const Parsed value (embeddedAnimation (c.name));
    ASSERT_NE (value.handle, nullptr);

    // Centres of the handle pixels at the first and last frame; the sign of their difference gives
    // the direction.
    const auto from = centreOf (value.render (0), c.width, isHandle);
    const auto to = centreOf (value.render (127), c.width, isHandle);
    EXPECT_EQ (sign (to.x - from.x), c.handleX) << from.x << " to " << to.x;
    EXPECT_EQ (sign (to.y - from.y), c.handleY) << from.y << " to " << to.y;
}

TEST_P (Animations, EachTextIsParsedOncePerProcess)
{
    const auto text = embeddedAnimation (GetParam().name);
    RLottieManager manager;
    const LottieAnimation first (&manager, text);
    ASSERT_TRUE (first.isLoaded());

    // A second load under the same key takes rlottie's cached model and never looks at the
    // text, which is why even an unreadable text gives the full animation here.
    const auto key = LottieAnimation::cacheKeyFor (text);
    auto* cached = manager.lottie_animation_from_data ("not read", key.toRawUTF8(), "");
    ASSERT_NE (cached, nullptr);
    EXPECT_EQ (manager.lottie_animation_get_totalframe (cached), 128u);
    manager.lottie_animation_destroy (cached);
}

// The name generator makes failures read as, for example,
// AllControls/Animations.HandleTravelsTheControlsWay/Tilt.
INSTANTIATE_TEST_SUITE_P (AllControls, Animations, ::testing::ValuesIn (animationCases),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (Animations, TiltTurnsFromHighsUpToLowsUp)
{
    const Parsed tilt (embeddedAnimation ("Tilt"));
    // On the 160-wide canvas this picks pixels right of x 120 whose blue is under 200, which among
    // the value colours means the yellow ones.
    const auto rightEnd = [] (juce::Colour c, int x) { return c.getBlue() < 200 && x > 120; };

    // The centre's y grows from under 50, passes 60 within one pixel at frame 64 and ends over 70,
    // so the right end moves down the canvas.
    EXPECT_LT (centreOf (tilt.render (0), 160, rightEnd).y, 50.0);
    EXPECT_NEAR (centreOf (tilt.render (64), 160, rightEnd).y, 60.0, 1.0);
    EXPECT_GT (centreOf (tilt.render (127), 160, rightEnd).y, 70.0);
}

TEST (Animations, RotationsAndPunchTravelAsSpecified)
{
    const auto ratio = juce::JSON::parse (embeddedAnimation ("Ratio"));
    // Reads the start value of each rotation keyframe on the first layer: Ratio turns from 0 to
    // -45 degrees, and Tilt goes through -30, 0 and 30.
    const auto ratioTurn = ratio["layers"][0]["ks"]["r"]["k"];
    EXPECT_EQ ((double) ratioTurn[0]["s"][0], 0.0);
    EXPECT_EQ ((double) ratioTurn[1]["s"][0], -45.0);

    const auto tilt = juce::JSON::parse (embeddedAnimation ("Tilt"));
    const auto tiltTurn = tilt["layers"][0]["ks"]["r"]["k"];
    EXPECT_EQ ((double) tiltTurn[0]["s"][0], -30.0);
    EXPECT_EQ ((double) tiltTurn[1]["s"][0], 0.0);
    EXPECT_EQ ((double) tiltTurn[2]["s"][0], 30.0);

    const auto punch = juce::JSON::parse (embeddedAnimation ("Punch_New3"));
    // Punch moves its first layer from (124.25, 99.5) to (88.75, 62.5), left and up, in line with
    // its -1, -1 row in animationCases.
    const auto handle = punch["layers"][0]["ks"]["p"]["k"];
    EXPECT_EQ ((double) handle[0]["s"][0], 124.25);
    EXPECT_EQ ((double) handle[0]["s"][1], 99.5);
    EXPECT_EQ ((double) handle[1]["s"][0], 88.75);
    EXPECT_EQ ((double) handle[1]["s"][1], 62.5);
}

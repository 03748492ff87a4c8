/*
 * Tests RLottieComponent driving a LottieAnimation through an RLottieManager. A normalised
 * position picks a frame. Painting renders that frame into an image at twice the component's pixel
 * size, and a render happens only when the frame or the image size changes. Animations come from
 * embeddedAnimation. CountingManager swaps in a render entry that counts calls in the shared
 * renderCalls, so tests can tell when a frame was actually drawn. Other tests cover unusable text,
 * a null or destroyed manager, and cache keys that follow the text's contents.
 */
#include "EmbeddedAnimation.h"
#include "lottie/RLottieComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Shared by every CountingManager and reset in its constructor, so each test or loop iteration
// that makes a new manager counts from zero.
int renderCalls = 0;

void countingRender (Lottie_Animation* animation, size_t frame, uint32_t* buffer, size_t width,
                     size_t height, size_t bytesPerLine)
{
    ++renderCalls;
    // Forwards to the real render so the image still gets pixels; the visible-pixel checks depend
    // on that.
    lottie_animation_render (animation, frame, buffer, width, height, bytesPerLine);
}

/** A manager whose render entry counts its calls; set before anything is loaded, because
    an animation copies the entry when it is made. */
struct CountingManager : RLottieManager
{
    CountingManager()
    {
        renderCalls = 0;
        lottie_animation_render = &countingRender;
    }
};

juce::Image paintLayer (RLottieComponent& layer)
{
    // jmax keeps the canvas at least 1x1, so a component with no size can still be painted and
    // checked for zero visible pixels. The canvas is at component size, while the animation's own
    // image is twice that.
    juce::Image canvas (juce::Image::ARGB, juce::jmax (1, layer.getWidth()),
                        juce::jmax (1, layer.getHeight()), true);
    juce::Graphics g (canvas);
    layer.paint (g);
    return canvas;
}

int countVisiblePixels (const juce::Image& image)
{
    int count = 0;
    // Any pixel with non-zero alpha counts, however faint.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++count;
    return count;
}
} // namespace

struct FrameCase
{
    double position;
    bool reversed;
    int frame;
};

TEST (LottieView, FrameFollowsPositionAndReversal)
{
    // The expected frames clamp positions outside 0 to 1 (1.5 gives 127, -0.5 gives 0) and map NaN
    // to frame 0. Reversed, 0.5 still gives 63 rather than 127 minus 63.
    const FrameCase cases[] = {
        {0.0, false, 0},   {0.5, false, 63}, {1.0, false, 127},
        {0.0, true, 127},  {0.5, true, 63},  {1.0, true, 0},
        {1.5, false, 127}, {-0.5, false, 0}, {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };

    RLottieManager manager;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.position) + (c.reversed ? " reversed" : ""));
        // A fresh layer for each case, so a reversal set in an earlier case cannot carry over.
        RLottieComponent layer (&manager);
        layer.setSize (40, 33);
        layer.loadAnimation (embeddedAnimation ("Attack"));
        if (c.reversed)
            layer.setReversed();

        layer.setNormalisedPosition (c.position);
        EXPECT_EQ (layer.getFrame(), c.frame);

        // Painting must render exactly the frame that getFrame reported.
        paintLayer (layer);
        EXPECT_EQ (layer.getAnimation()->getLastRenderedFrame(), c.frame);
    }
}

TEST (LottieView, LoadingStartsAtFrameZeroAndFitsTheImageAtTwiceTheSize)
{
    RLottieManager manager;
    RLottieComponent layer (&manager);
    layer.setSize (46, 40);
    layer.loadAnimation (embeddedAnimation ("Punch_New3"));

    const auto* animation = layer.getAnimation();
    ASSERT_NE (animation, nullptr);
    EXPECT_TRUE (animation->isLoaded());
    EXPECT_EQ (animation->getTotalFrames(), 128);
    EXPECT_DOUBLE_EQ (animation->getFrameRate(), 30.0);
    // A scale of 2 doubles the image, so a 46x40 component gives 92x80.
    EXPECT_FLOAT_EQ (animation->getScale(), 2.0f);
    EXPECT_EQ (animation->getImage().getWidth(), 92);
    EXPECT_EQ (animation->getImage().getHeight(), 80);

    // Loading again after moving to the end must put the frame back at 0.
    layer.setNormalisedPosition (1.0);
    layer.loadAnimation (embeddedAnimation ("Punch_New3"));
    EXPECT_EQ (layer.getFrame(), 0);
}

TEST (LottieView, RendersOnlyWhenTheFrameOrTheImageChanges)
{
    CountingManager manager;
    RLottieComponent layer (&manager);
    layer.setSize (40, 33);
    layer.loadAnimation (embeddedAnimation ("Release"));

    paintLayer (layer);
    // The second paint, at the same frame and size, reuses the image, so the count stays at one.
    paintLayer (layer);
    EXPECT_EQ (renderCalls, 1);

    layer.setNormalisedPosition (1.0);
    paintLayer (layer);
    // Setting the same position again is no change and must not render again.
    layer.setNormalisedPosition (1.0);
    paintLayer (layer);
    EXPECT_EQ (renderCalls, 2);

    // Same frame, new pixel size: the new image has to be filled once.
    layer.setSize (60, 50);
    // 60 pixels wide at scale 2 gives an image 120 wide.
    EXPECT_EQ (layer.getAnimation()->getImage().getWidth(), 120);
    const auto picture = paintLayer (layer);
    EXPECT_EQ (renderCalls, 3);
    EXPECT_EQ (layer.getAnimation()->getLastRenderedFrame(), 127);
    EXPECT_GT (countVisiblePixels (picture), 0);

    // Moving without changing the size keeps the image.
    layer.setBounds (5, 5, 60, 50);
    paintLayer (layer);
    EXPECT_EQ (renderCalls, 3);
}

TEST (LottieView, EmptyComponentHasNoImageUntilItHasASize)
{
    CountingManager manager;
    RLottieComponent layer (&manager);
    // No setSize, so the component is 0x0 and the animation has no image to render into.
    layer.loadAnimation (embeddedAnimation ("Ratio"));

    EXPECT_FALSE (layer.getAnimation()->getImage().isValid());
    EXPECT_EQ (countVisiblePixels (paintLayer (layer)), 0);
    EXPECT_EQ (renderCalls, 0);

    layer.setSize (40, 40);
    EXPECT_EQ (layer.getAnimation()->getImage().getWidth(), 80);
    EXPECT_EQ (layer.getAnimation()->getImage().getHeight(), 80);
    EXPECT_GT (countVisiblePixels (paintLayer (layer)), 0);
    EXPECT_EQ (renderCalls, 1);

    // Shrinking to zero drops the image again instead of keeping the last one.
    layer.setSize (0, 0);
    EXPECT_FALSE (layer.getAnimation()->getImage().isValid());
}

TEST (LottieView, ComponentWithoutAnimationIgnoresPositionsAndDrawsNothing)
{
    RLottieManager manager;
    RLottieComponent layer (&manager);
    layer.setSize (40, 40);
    layer.setNormalisedPosition (1.0);
    // With nothing loaded, the frame stays 0 whatever position is set.
    EXPECT_EQ (layer.getFrame(), 0);
    EXPECT_EQ (countVisiblePixels (paintLayer (layer)), 0);
    EXPECT_FALSE (layer.isOpaque());
}

struct FailureCase
{
    const char* name;
    juce::String json;
    bool withManager;
};

TEST (LottieView, UnusableTextOrMissingManagerGivesAnEmptyLayer)
{
    const auto valid = embeddedAnimation ("Tilt");
    // Each case must leave a non-null animation that reports not loaded, zero frames and a zero
    // frame rate, and never renders.
    const FailureCase cases[] = {
        {"not JSON", "this is not an animation", true},
        {"empty text", "", true},
        {"JSON that is not Lottie", "{\"layers\": 3}", true},
        {"truncated animation", valid.substring (0, valid.length() / 2), true},
        {"no manager", valid, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new CountingManager each case resets renderCalls. It is made even for the no-manager
        // case, where the layer gets nullptr instead.
        CountingManager manager;
        RLottieComponent layer (c.withManager ? &manager : nullptr);
        layer.setSize (53, 40);
        layer.loadAnimation (c.json);

        const auto* animation = layer.getAnimation();
        ASSERT_NE (animation, nullptr);
        EXPECT_FALSE (animation->isLoaded());
        EXPECT_EQ (animation->getTotalFrames(), 0);
        EXPECT_EQ (animation->getFrameRate(), 0.0);

        layer.setNormalisedPosition (1.0);
        EXPECT_EQ (countVisiblePixels (paintLayer (layer)), 0);
        EXPECT_EQ (renderCalls, 0);
    }
}

TEST (LottieView, ManagerThatIsGoneBeforeLoadingGivesAnEmptyLayer)
{
    auto manager = std::make_unique<RLottieManager>();
    RLottieComponent layer (manager.get());
    layer.setSize (28, 28);
    // The manager is destroyed while the layer still holds the pointer it was given, before
    // anything is loaded.
    manager.reset();

    layer.loadAnimation (embeddedAnimation ("Preserve_L"));
    EXPECT_FALSE (layer.getAnimation()->isLoaded());
    EXPECT_EQ (countVisiblePixels (paintLayer (layer)), 0);
}

TEST (LottieView, AnimationStillDrawsAndIsFreedAfterItsManagerIsGone)
{
    auto manager = std::make_unique<RLottieManager>();
    auto layer = std::make_unique<RLottieComponent> (manager.get());
    layer->setSize (28, 28);
    layer->loadAnimation (embeddedAnimation ("Preserve_R"));
    // Here the animation was loaded first, so it must keep drawing after the manager is gone.
    manager.reset();

    EXPECT_GT (countVisiblePixels (paintLayer (*layer)), 0);
    // Destroys the layer and its animation after the manager, inside the test body.
    layer.reset();
}

TEST (LottieView, EqualTextsShareOneCacheKey)
{
    const auto text = embeddedAnimation ("Shape");
    // Appending an empty string builds a separate String with the same contents, so equal keys
    // show that the key follows contents.
    EXPECT_EQ (LottieAnimation::cacheKeyFor (text), LottieAnimation::cacheKeyFor (text + ""));
    EXPECT_NE (LottieAnimation::cacheKeyFor (text),
               LottieAnimation::cacheKeyFor (embeddedAnimation ("Shape_BG")));
    // Pins the exact key for a fixed short input, so any change to how keys are computed fails
    // here.
    EXPECT_EQ (LottieAnimation::cacheKeyFor ("ab"), "3105");
}

/*
 * Checks a command-line parser and a PNG writer against worked cases. Bad argument lists must fail
 * with the first fault's message; good ones give back repeated values, the last value of an
 * option, paths resolved against the working directory and which flag came last. Captured pixels
 * must read back from the PNG unchanged, and empty or mismatched captures give no image and no
 * file.
 */
#include "CommandLine.h"
#include "Pictures.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace
{
// The option table every parser test uses: --set takes only values containing '=', and --editor
// and --editor-unread are given false and are used here as flags without values.
CommandLine toolLine()
{
    return CommandLine (
        {{"--out"},
         {"--set", true, [] (const juce::String& v) { return v.containsChar ('='); }},
         {"--editor", false},
         {"--editor-unread", false}});
}
} // namespace

TEST (CommandLine, RefusesWhatNoToolUnderstands)
{
    const struct
    {
        juce::StringArray args;
        const char* error;
    } cases[] = {
        {{"--out"}, "missing value after --out"},
        {{"--bogus"}, "missing value after --bogus"},
        {{"--bogus", "x"}, "unknown argument --bogus x"},
        {{"--set", "no-equals"}, "unknown argument --set no-equals"},
        // The first fault is the one reported.
        {{"--set", "a", "--bogus", "x"}, "unknown argument --set a"},
        {{"--editor", "--out"}, "missing value after --out"},
    };
    for (const auto& c : cases)
    {
        auto line = toolLine();
        EXPECT_FALSE (line.parse (c.args)) << c.args.joinIntoString (" ");
        EXPECT_EQ (line.error, c.error);
    }
}

TEST (CommandLine, ReadsValuesFlagsAndPaths)
{
    auto line = toolLine();
    ASSERT_TRUE (line.parse (juce::StringArray ({"--editor-unread", "--set", "a=1", "--out", "x",
                                                 "--set", "b=2", "--editor", "--out", "/abs/y"})))
        << line.error;

    EXPECT_EQ (line.values ("--set"), juce::StringArray ({"a=1", "b=2"}));
    EXPECT_EQ (line.value ("--out"), "/abs/y") << "the last value given wins";
    EXPECT_EQ (line.file ("--out"), juce::File ("/abs/y"));
    // --editor, at index 8, comes after --editor-unread at index 0, so it is the one returned.
    EXPECT_EQ (line.lastOf ({"--editor", "--editor-unread"}), "--editor");
    EXPECT_TRUE (line.has ("--editor-unread"));

    // A value that looks like an option is still the value.
    ASSERT_TRUE (line.parse (juce::StringArray ({"--out", "--editor"})));
    // The same object parsed again keeps nothing from the first list: --editor is now only the
    // value of --out.
    EXPECT_FALSE (line.has ("--editor"));
    // A relative value becomes a file under the current working directory.
    EXPECT_EQ (line.file ("--out"),
               juce::File::getCurrentWorkingDirectory().getChildFile ("--editor"));
    EXPECT_EQ (line.file ("--set"), juce::File()) << "an option not given has no file";
}

TEST (Pictures, CapturedPixelsBecomeAPngFileWithTheirColours)
{
    // Three by two, row by row: pixel i sits at column i % 3, row i / 3, so i = 4 is the white one
    // at (1, 1).
    const ScreenCapture::Pixels pixels{
        3, 2, {0xffff0000u, 0xff00ff00u, 0xff0000ffu, 0xff000000u, 0xffffffffu, 0xff123456u}};
    const auto file = TestFolders::createUnique ("pictures").getChildFile ("p.png");
    for (const auto format : {juce::Image::RGB, juce::Image::ARGB})
    {
        ASSERT_TRUE (Pictures::writePng (Pictures::fromPixels (pixels, format), file));
        const auto read = juce::ImageFileFormat::loadFrom (file);
        ASSERT_EQ (read.getBounds(), juce::Rectangle<int> (3, 2));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (read.getPixelAt (i % 3, i / 3).getARGB(),
                       pixels.argb[static_cast<size_t> (i)])
                << "pixel " << i;
    }

    // Nothing captured, or a size that does not match the pixels: no picture, no file.
    file.deleteFile();
    // The second capture claims 2 by 2 but holds one pixel.
    for (const auto& empty : {ScreenCapture::Pixels{}, ScreenCapture::Pixels{2, 2, {0xff000000u}}})
    {
        EXPECT_FALSE (Pictures::fromPixels (empty, juce::Image::RGB).isValid());
        EXPECT_FALSE (Pictures::writePng (Pictures::fromPixels (empty, juce::Image::RGB), file));
    }
    // The file was deleted first, so its absence shows that no failed write left one.
    EXPECT_FALSE (file.exists());
}

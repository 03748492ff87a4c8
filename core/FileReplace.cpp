#include "FileReplace.h"

#include "SystemNames.h"
#include "WindowsPaths.h"

juce::File followLinks (const juce::File& file)
{
#if JUCE_WINDOWS
    // Asked of every file, not only of those marked as links: Wine shows a file link made on
    // Linux as a plain file, yet finds where it leads.
    const auto path = windowsFinalPath (file);
    return path.isNotEmpty() ? juce::File (path) : file;
#else
    auto target = file;
    for (int step = 0; step < maxLinksFollowed && target.isSymbolicLink(); ++step)
        target = target.getLinkedTarget();

    return target;
#endif
}

bool replaceFileWith (const juce::File& file, const juce::String& temporaryPrefix, const void* data,
                      size_t numBytes)
{
    constexpr int bufferSize = 16384;

    // Replacing a link would cut it from the file it leads to, which keeps the old bytes;
    // the new file goes in that file's folder, where it can take its place in one step.
    const auto target = followLinks (file);

    const juce::TemporaryFile temporary (
        target,
        target.getSiblingFile (temporaryPrefix +
                               juce::String::toHexString (juce::Random().nextInt64()) + ".part"));
    {
        juce::FileOutputStream output (temporary.getFile(), bufferSize);

        if (!output.openedOk() || !output.write (data, numBytes))
            return false;

        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    // A full disk can take part of a write without reporting an error.
    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

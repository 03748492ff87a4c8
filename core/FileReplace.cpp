#include "FileReplace.h"

bool replaceFileWith (const juce::File& target, const juce::String& temporaryPrefix,
                      const void* data, size_t numBytes)
{
    constexpr int bufferSize = 16384;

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

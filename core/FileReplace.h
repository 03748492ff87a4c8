#pragma once

#include <juce_core/juce_core.h>

/** Where the file leads, past any links to links; the file itself when it is no link. On
    Windows, the path the system finds for it (links and junctions resolved, names spelled as
    on disk); the file itself when that cannot be found, as for a file not there yet. */
juce::File followLinks (const juce::File& file);

/** Writes the bytes to a new file beside the target (beside the file it leads to, when the
    target is a link, which stays a link), named from the prefix, a random number
    and ".part", and puts it in the target's place only once it is complete: a writer that dies
    or runs out of space midway leaves the old file whole. False when any step failed; the
    target is then as it was. */
bool replaceFileWith (const juce::File& target, const juce::String& temporaryPrefix,
                      const void* data, size_t numBytes);

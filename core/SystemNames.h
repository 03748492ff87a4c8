#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/* Names from the system are bytes. The framework's string code takes them for UTF-8
   without looking: from bytes that are not, it builds paths whose separators it cannot
   find again (File::isAChildOf then recurses for ever) and reads past the end of the
   text. Every name taken from the system is checked here before it becomes a String. */

/** As many links in a chain as the system itself follows before it calls it a loop. */
inline constexpr int maxLinksFollowed = 40;

/** True when the nul-terminated name or path the system gave is well-formed UTF-8. */
bool isWellFormedName (const char* name);

/** The file at the path the system gave, or no file (an empty path) when its bytes are not
    well-formed UTF-8. */
juce::File fileFromSystemPath (const char* path);

/** True when the path is not empty and its text is well-formed UTF-8; a file that the
    framework made from the system's bytes unchecked (as its own file dialog does) may
    not be, and then no string operation on its path can be trusted. */
bool hasWellFormedPath (const juce::File& file);

/** The file's path with every byte that is not part of well-formed UTF-8 shown as U+FFFD,
    so that it can be told to the user. */
juce::File withReadablePath (const juce::File& file);

/** False when the file is a link, or a chain of links, that leads through a name that is
    not well-formed UTF-8: the framework would follow it to another file. */
bool linksHaveWellFormedTargets (const juce::File& file);

/** One entry of a folder, read as the framework's directory entries are. */
class FolderEntry
{
public:
    FolderEntry (juce::File entryFile, bool entryIsFolder)
        : file (std::move (entryFile))
        , folder (entryIsFolder)
    {
    }

    const juce::File& getFile() const { return file; }
    /** A folder, or a link to one. */
    bool isDirectory() const { return folder; }

private:
    juce::File file;
    bool folder;
};

/** The entries of a folder, in the order the system lists them, hidden ones included.
    Names made of dots only are left out, as the framework's listing does, and so are
    names that are not well-formed UTF-8. */
std::vector<FolderEntry> readFolderEntries (const juce::File& folder);

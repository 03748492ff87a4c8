#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The preset files under a root folder, found by a recursive search of it that follows links.

    Each folder is searched once, by where it really is, however many links lead to it: folders
    reached without a link first, then those behind one link, and so on, so that a link never
    takes a folder away from the category it lies in. The search stops at maxFolderDepth
    folders down and after maxFolders folders, so that a link to a huge tree costs little.
    Only regular files count: a pipe named as a preset would block whoever opens it.

    A folder's modification time moves whenever an entry is added to it, removed from it or
    renamed in it, so a refresh looks at every folder's time and reads again only the
    folders whose time moved: a library that did not change costs one look per folder. */
class PresetFolderListing
{
public:
    /** Folders this far below the root are still searched; a category reaches a file eleven
        folders down. */
    static constexpr int maxFolderDepth = 16;
    /** Far more than a library holds; enough to find what a link to a large tree holds near
        its top, in a fraction of a second. */
    static constexpr int maxFolders = 1000;

    PresetFolderListing (const juce::File& rootFolder, const juce::String& filePattern);
    ~PresetFolderListing();

    /** Returns true when the preset files found, or the folders that hold them, differ from
        those of the last refresh (always on the first). */
    bool refresh();

    /** The preset files as of the last refresh. */
    std::vector<juce::File> getFiles() const;

    /** How many folders the last refresh had to list again. */
    int getFoldersReadByLastRefresh() const { return foldersRead; }

private:
    struct Folder;

    static void collect (const Folder& folder, std::vector<juce::File>& files);

    const juce::File root;
    const juce::String pattern;
    std::unique_ptr<Folder> top;
    int foldersRead = 0;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderListing)
};

/** True for a regular file or a link to one. Looks without opening it: opening a pipe waits
    for a writer that may never come. */
bool isRegularFile (const juce::File& file);

/** The folder's full path with every link on the way resolved; empty when there is no such
    folder (nothing there, a dangling link, a loop of links). */
juce::String realFolderPath (const juce::File& folder);

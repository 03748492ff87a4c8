#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** The preset files under a root folder, in the order in which a recursive search of it
    (the framework's, following links to folders it has not searched yet) finds them.

    A folder's modification time moves whenever an entry is added to it, removed from it or
    renamed in it, so a refresh looks at every folder's time and reads again only the
    folders whose time moved: a library that did not change costs one look per folder. */
class PresetFolderListing
{
public:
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

    bool refresh (Folder& folder, std::vector<const juce::File*>& searched) const;
    static void collect (const Folder& folder, std::vector<juce::File>& files);

    const juce::File root;
    const juce::String pattern;
    std::unique_ptr<Folder> top;
    mutable int foldersRead = 0;

    JUCE_DECLARE_NON_COPYABLE (PresetFolderListing)
};

#include "PresetFolderListing.h"

#include <algorithm>
#include <map>
#include <utility>

namespace
{
// A folder changed again within the tick of its clock in which it was read (two seconds on
// FAT, coarse on others) keeps its time; so one whose time is this close to when it was
// read is read again until its time lies further back.
constexpr juce::int64 uncertainTimeMs = 3000;
} // namespace

struct PresetFolderListing::Folder
{
    /** A folder, or a file that matches the preset pattern; other files are left out. */
    struct Entry
    {
        juce::File file;
        bool isFolder = false;
        bool isLink = false;
        juce::File linkTarget;
        // Set while the search goes into this folder.
        std::unique_ptr<Folder> folder;

        bool sameAs (const Entry& other) const
        {
            return isFolder == other.isFolder && isLink == other.isLink &&
                   file.getFullPathName() == other.file.getFullPathName() &&
                   linkTarget.getFullPathName() == other.linkTarget.getFullPathName();
        }
    };

    explicit Folder (juce::File folderFile)
        : file (std::move (folderFile))
    {
    }

    std::vector<Entry> read (const juce::String& pattern) const
    {
        std::vector<Entry> found;

        for (const auto& child :
             juce::RangedDirectoryIterator (file, false, "*", juce::File::findFilesAndDirectories))
        {
            Entry entry;
            entry.file = child.getFile();
            entry.isFolder = child.isDirectory();

            if (entry.isFolder)
            {
                entry.isLink = entry.file.isSymbolicLink();
                if (entry.isLink)
                    entry.linkTarget = entry.file.getLinkedTarget();
            }
            else if (!entry.file.getFileName().matchesWildcard (
                         pattern, !juce::File::areFileNamesCaseSensitive()))
            {
                continue;
            }

            found.push_back (std::move (entry));
        }

        return found;
    }

    const juce::File file;
    juce::Time modified;
    bool trusted = false;
    std::vector<Entry> entries;
};

PresetFolderListing::PresetFolderListing (const juce::File& rootFolder,
                                          const juce::String& filePattern)
    : root (rootFolder)
    , pattern (filePattern)
{
}

PresetFolderListing::~PresetFolderListing() = default;

bool PresetFolderListing::refresh()
{
    const bool first = top == nullptr;
    if (first)
        top = std::make_unique<Folder> (root);

    foldersRead = 0;
    std::vector<const juce::File*> searched;
    return refresh (*top, searched) || first;
}

bool PresetFolderListing::refresh (Folder& folder, std::vector<const juce::File*>& searched) const
{
    searched.push_back (&folder.file);

    bool changed = false;
    const auto modified = folder.file.getLastModificationTime();

    if (!folder.trusted || modified != folder.modified)
    {
        const auto readAt = juce::Time::getCurrentTime();
        auto entries = folder.read (pattern);
        ++foldersRead;

        changed = entries.size() != folder.entries.size();
        for (size_t i = 0; !changed && i < entries.size(); ++i)
            changed = !entries[i].sameAs (folder.entries[i]);

        // What is known of the folders inside stays theirs.
        std::map<juce::String, std::unique_ptr<Folder>> known;
        for (auto& entry : folder.entries)
            if (entry.folder != nullptr)
                known.emplace (entry.file.getFullPathName(), std::move (entry.folder));

        for (auto& entry : entries)
            if (const auto old = known.find (entry.file.getFullPathName()); old != known.end())
                entry.folder = std::move (old->second);

        folder.entries = std::move (entries);
        folder.modified = modified;
        folder.trusted = modified.toMilliseconds() > 0 &&
                         modified.toMilliseconds() < readAt.toMilliseconds() - uncertainTimeMs;
    }

    for (auto& entry : folder.entries)
    {
        if (!entry.isFolder)
            continue;

        // As the framework's search does: a link leading to a folder searched already is
        // not followed, which ends any cycle.
        if (entry.isLink &&
            std::any_of (searched.begin(), searched.end(),
                         [&entry] (const juce::File* seen) { return *seen == entry.linkTarget; }))
        {
            entry.folder.reset();
            continue;
        }

        if (entry.folder == nullptr)
            entry.folder = std::make_unique<Folder> (entry.file);

        changed = refresh (*entry.folder, searched) || changed;
    }

    return changed;
}

std::vector<juce::File> PresetFolderListing::getFiles() const
{
    std::vector<juce::File> files;

    if (top != nullptr)
        collect (*top, files);

    return files;
}

void PresetFolderListing::collect (const Folder& folder, std::vector<juce::File>& files)
{
    for (const auto& entry : folder.entries)
    {
        if (!entry.isFolder)
            files.push_back (entry.file);
        else if (entry.folder != nullptr)
            collect (*entry.folder, files);
    }
}

#include "PresetFolderListing.h"

#include "SystemNames.h"
#include "WindowsPaths.h"

#include <map>
#include <unordered_set>
#include <utility>

#if !JUCE_WINDOWS
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#endif

namespace
{
// A folder changed again within the tick of its clock in which it was read (two seconds on
// FAT, coarse on others) keeps its time; so one whose time is this close to when it was
// read is read again until its time lies further back.
constexpr juce::int64 uncertainTimeMs = 3000;
} // namespace

#if JUCE_WINDOWS
bool isRegularFile (const juce::File& file)
{
    // No pipe lives among the files of a Windows folder, but a file may bear a device's name,
    // and opening it opens the device. A link is asked where it leads: the system's own
    // look at it sees the link, not its target.
    if (namesADevice (file))
        return false;

    if (!file.isSymbolicLink())
        return file.existsAsFile();

    const auto target = windowsFinalPath (file);
    return target.isNotEmpty() && juce::File (target).existsAsFile();
}

juce::String realFolderPath (const juce::File& folder)
{
    return windowsFolderIdentity (folder);
}
#else
bool isRegularFile (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

juce::String realFolderPath (const juce::File& folder)
{
    char resolved[PATH_MAX];

    // A folder reached through a name that is not UTF-8 is passed over, as such names are.
    if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    const auto real = fileFromSystemPath (resolved);
    return real.isDirectory() ? real.getFullPathName() : juce::String();
}
#endif

struct PresetFolderListing::Folder
{
    enum class Kind
    {
        other,
        folder,
        presetFile
    };

    /** A folder, a preset file, or a link that is neither now but may become one. */
    struct Entry
    {
        juce::File file;
        Kind kind = Kind::other;
        bool isLink = false;
        // Set while the search goes into this folder.
        std::unique_ptr<Folder> folder;

        bool sameAs (const Entry& other) const
        {
            return kind == other.kind && isLink == other.isLink &&
                   file.getFullPathName() == other.file.getFullPathName();
        }
    };

    explicit Folder (juce::File folderFile)
        : file (std::move (folderFile))
    {
    }

    static Kind kindOf (const juce::File& file, bool isFolder, const juce::String& pattern)
    {
        if (isFolder)
            return Kind::folder;

        return file.getFileName().matchesWildcard (pattern,
                                                   !juce::File::areFileNamesCaseSensitive()) &&
                       isRegularFile (file)
                   ? Kind::presetFile
                   : Kind::other;
    }

    std::vector<Entry> read (const juce::String& pattern) const
    {
        std::vector<Entry> found;

        for (const auto& child : readFolderEntries (file))
        {
            // Windows would open the device, whatever the entry is.
            if (namesADevice (child.getFile()))
                continue;

            Entry entry;
            entry.file = child.getFile();
            entry.kind = kindOf (entry.file, child.isDirectory(), pattern);
            entry.isLink = entry.file.isSymbolicLink();

            // A link's target can come and go without this folder changing: it is kept, and
            // looked at again by each refresh.
            if (entry.kind != Kind::other || entry.isLink)
                found.push_back (std::move (entry));
        }

        return found;
    }

    /** Reads the folder again when its time moved; true when its entries changed. */
    bool update (const juce::String& pattern, int& foldersRead)
    {
        const auto modified = file.getLastModificationTime();

        if (trusted && modified == lastModified)
            return false;

        const auto readAt = juce::Time::getCurrentTime();
        auto found = read (pattern);
        ++foldersRead;

        bool changed = found.size() != entries.size();
        for (size_t i = 0; !changed && i < found.size(); ++i)
            changed = !found[i].sameAs (entries[i]);

        // What is known of the folders inside stays theirs.
        std::map<juce::String, std::unique_ptr<Folder>> known;
        for (auto& entry : entries)
            if (entry.folder != nullptr)
                known.emplace (entry.file.getFullPathName(), std::move (entry.folder));

        for (auto& entry : found)
            if (const auto old = known.find (entry.file.getFullPathName()); old != known.end())
                entry.folder = std::move (old->second);

        entries = std::move (found);
        lastModified = modified;
        trusted = modified.toMilliseconds() > 0 &&
                  modified.toMilliseconds() < readAt.toMilliseconds() - uncertainTimeMs;
        return changed;
    }

    const juce::File file;
    // Where the folder really was when last searched; another place behind the same path
    // (a link pointed elsewhere) is read afresh.
    juce::String realPath;
    juce::Time lastModified;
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
    bool changed = false;

    struct Visit
    {
        Folder::Entry* entry; // null for the root
        juce::String realPath;
        int depth;
    };

    // A root that is not there is read all the same, and found empty.
    const auto rootPath = realFolderPath (root);

    // Folders reached over as many links as this pass, in the order met; those behind one
    // more link wait for the next pass.
    std::vector<Visit> pass{
        {nullptr, rootPath.isNotEmpty() ? rootPath : root.getFullPathName(), 0}};
    std::vector<Visit> behindLinks;
    std::unordered_set<juce::String> searched;
    int foldersSearched = 0;

    while (!pass.empty())
    {
        for (size_t i = 0; i < pass.size(); ++i)
        {
            const auto visit = pass[i];
            auto* entry = visit.entry;

            const bool follow = visit.realPath.isNotEmpty() && visit.depth <= maxFolderDepth &&
                                foldersSearched < maxFolders &&
                                searched.insert (visit.realPath).second;

            // A root with no path at all (presets unavailable) is not searched either.
            if (!follow)
            {
                if (entry != nullptr && entry->folder != nullptr)
                {
                    entry->folder.reset();
                    changed = true;
                }
                continue;
            }

            if (entry != nullptr && entry->folder == nullptr)
            {
                entry->folder = std::make_unique<Folder> (entry->file);
                changed = true;
            }

            auto& folder = entry != nullptr ? *entry->folder : *top;
            ++foldersSearched;

            if (folder.realPath != visit.realPath)
            {
                folder.realPath = visit.realPath;
                folder.trusted = false;
            }

            changed = folder.update (pattern, foldersRead) || changed;

            for (auto& child : folder.entries)
            {
                if (!child.isLink)
                {
                    if (child.kind == Folder::Kind::folder)
                        pass.push_back ({&child,
                                         visit.realPath + juce::File::getSeparatorString() +
                                             child.file.getFileName(),
                                         visit.depth + 1});
                    continue;
                }

                // Where a link leads can change while this folder stays as it was.
                const auto target = realFolderPath (child.file);
                const auto kind = target.isNotEmpty() ? Folder::Kind::folder
                                                      : Folder::kindOf (child.file, false, pattern);

                if (kind != child.kind)
                {
                    child.kind = kind;
                    changed = true;
                }

                if (kind == Folder::Kind::folder)
                    behindLinks.push_back ({&child, target, visit.depth + 1});
                else if (child.folder != nullptr)
                {
                    child.folder.reset();
                    changed = true;
                }
            }
        }

        pass = std::move (behindLinks);
        behindLinks.clear();
    }

    return changed || first;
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
        if (entry.kind == Folder::Kind::presetFile)
            files.push_back (entry.file);
        else if (entry.kind == Folder::Kind::folder && entry.folder != nullptr)
            collect (*entry.folder, files);
    }
}

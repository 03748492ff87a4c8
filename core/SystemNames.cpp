/*
 * Checks the names and paths the system hands over as bytes, so that only well-formed UTF-8
 * becomes a juce::String. Every check rests on isWellFormedUtf8. withReadablePath turns a bad path
 * into one that can be shown to the user. Outside Windows, the link check and the folder listing
 * call the system directly, so raw names are tested before the framework sees them. On Windows,
 * the link check always passes and the listing is the framework's own.
 */
#include "SystemNames.h"

#include "TextChecks.h"

#include <cstring>
#include <string>

#if !JUCE_WINDOWS
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool isWellFormedName (const char* name)
{
    return isWellFormedUtf8 (name, std::strlen (name));
}

juce::File fileFromSystemPath (const char* path)
{
    if (path == nullptr || *path == 0 || !isWellFormedName (path))
        return {};

    return juce::File (juce::String::fromUTF8 (path));
}

bool hasWellFormedPath (const juce::File& file)
{
    // The raw bytes as they are held: a path made from bytes that were not UTF-8 still
    // holds them.
    const auto* path = file.getFullPathName().toRawUTF8();
    return *path != 0 && isWellFormedName (path);
}

juce::File withReadablePath (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    const auto length = std::strlen (path);
    std::string readable;

    for (size_t i = 0; i < length;)
    {
        // A well-formed sequence is at most four bytes long, and only one length fits.
        size_t taken = 0;
        // Sizes are tried from 1 upward, and the first well-formed prefix is taken: for the bytes
        // C3 A9, size 1 fails on the lone lead byte and size 2 passes.
        for (size_t size = 1; size <= 4 && i + size <= length && taken == 0; ++size)
            if (isWellFormedUtf8 (path + i, size))
                taken = size;

        if (taken == 0)
        {
            // Each byte that starts no well-formed sequence becomes its own U+FFFD, so two stray
            // bytes show as two replacement characters.
            readable += "\xef\xbf\xbd";
            ++i;
        }
        else
        {
            readable.append (path + i, taken);
            i += taken;
        }
    }

    return juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (readable.c_str()));
}

#if JUCE_WINDOWS
bool linksHaveWellFormedTargets (const juce::File&)
{
    return true;
}

std::vector<FolderEntry> readFolderEntries (const juce::File& folder)
{
    // The system gives Windows names as UTF-16, which the framework converts faithfully.
    std::vector<FolderEntry> entries;

    for (const auto& child :
         juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        entries.emplace_back (child.getFile(), child.isDirectory());

    return entries;
}
#else
bool linksHaveWellFormedTargets (const juce::File& file)
{
    std::string path = file.getFullPathName().toRawUTF8();

    // A chain longer than maxLinksFollowed ends the loop and passes as true.
    for (int step = 0; step < maxLinksFollowed; ++step)
    {
        struct stat info = {};
        // A path that cannot be examined, or that is not a link, ends the chain as acceptable.
        if (::lstat (path.c_str(), &info) != 0 || !S_ISLNK (info.st_mode))
            return true;

        char target[PATH_MAX];
        const auto length = ::readlink (path.c_str(), target, sizeof (target));

        // readlink adds no nul, so the returned length bounds both the check and the copy.
        if (length <= 0 || !isWellFormedUtf8 (target, (size_t) length))
            return false;

        const std::string next (target, (size_t) length);
        // A relative target is resolved against the link's own folder: a link /a/b/l pointing at
        // ../x becomes /a/b/../x.
        path = next.front() == '/' ? next : path.substr (0, path.rfind ('/') + 1) + next;
    }

    return true;
}

std::vector<FolderEntry> readFolderEntries (const juce::File& folder)
{
    std::vector<FolderEntry> entries;

    if (!hasWellFormedPath (folder))
        return entries;

    const auto parent = juce::File::addTrailingSeparator (folder.getFullPathName());
    auto* const listing = ::opendir (folder.getFullPathName().toRawUTF8());

    if (listing == nullptr)
        return entries;

    while (const auto* found = ::readdir (listing))
    {
        const char* name = found->d_name;

        // ".", ".." and the other names of dots only, which the framework's listing skips.
        if (std::strspn (name, ".") == std::strlen (name) || !isWellFormedName (name))
            continue;

        const auto file =
            juce::File::createFileWithoutCheckingPath (parent + juce::String::fromUTF8 (name));
        struct stat info = {};
        // stat follows links, so a link to a folder counts as a folder, and a broken link counts
        // as a file.
        const bool isFolder =
            ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);

        entries.emplace_back (file, isFolder);
    }

    ::closedir (listing);
    return entries;
}
#endif

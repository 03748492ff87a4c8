#include "WindowsPaths.h"

bool isWindowsDeviceName (const juce::String& fileName)
{
    // What the system compares: the name up to its first dot (or a colon), without the spaces
    // before it, letters compared as ASCII whatever the user's language.
    const auto stem = fileName.upToFirstOccurrenceOf (".", false, false)
                          .upToFirstOccurrenceOf (":", false, false)
                          .trimCharactersAtEnd (" ");

    juce::String upper;
    for (const auto character : stem)
        upper += (character >= 'a' && character <= 'z') ? (juce::juce_wchar) (character - 'a' + 'A')
                                                        : character;

    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL")
        return true;

    if (upper.length() != 4 || !(upper.startsWith ("COM") || upper.startsWith ("LPT")))
        return false;

    constexpr juce::juce_wchar superscriptOne = 0xb9, superscriptTwo = 0xb2,
                               superscriptThree = 0xb3;
    const auto digit = upper[3];
    return (digit >= '0' && digit <= '9') || digit == superscriptOne || digit == superscriptTwo ||
           digit == superscriptThree;
}

#if JUCE_WINDOWS

// The one place where the core asks Windows itself about paths.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace
{
/** What the path leads to, opened only to ask about it: no access to its content, shared with
    everyone; the backup flag lets a folder be opened as well. */
class OpenedForQuery
{
public:
    explicit OpenedForQuery (const juce::File& file)
        : handle (CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr))
    {
    }

    ~OpenedForQuery()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle (handle);
    }

    /** False for nothing opened, and for whatever is not a file or folder on a disk. */
    bool isOnDisk() const
    {
        return handle != INVALID_HANDLE_VALUE && GetFileType (handle) == FILE_TYPE_DISK;
    }

    HANDLE handle;

    JUCE_DECLARE_NON_COPYABLE (OpenedForQuery)
};

juce::String finalPathOf (HANDLE handle, DWORD volumeName)
{
    std::vector<wchar_t> buffer (MAX_PATH + 1);

    for (;;)
    {
        const auto length = GetFinalPathNameByHandleW (handle, buffer.data(), (DWORD) buffer.size(),
                                                       FILE_NAME_NORMALIZED | volumeName);
        if (length == 0)
            return {};

        if (length < buffer.size())
            break;

        buffer.resize (length + 1);
    }

    // The system answers in the form that takes paths of any length.
    const juce::String path (buffer.data());
    const juce::String longForm ("\\\\?\\"), networkForm ("\\\\?\\UNC\\");

    if (path.startsWith (networkForm))
        return "\\\\" + path.substring (networkForm.length());

    // A volume's own name is a path only in the long form.
    if (volumeName == VOLUME_NAME_DOS && path.startsWith (longForm))
        return path.substring (longForm.length());

    return path;
}
} // namespace

bool namesADevice (const juce::File& file)
{
    return isWindowsDeviceName (file.getFileName());
}

juce::String windowsFinalPath (const juce::File& file)
{
    if (namesADevice (file))
        return {};

    const OpenedForQuery opened (file);
    return opened.isOnDisk() ? finalPathOf (opened.handle, VOLUME_NAME_DOS) : juce::String();
}

juce::String windowsFolderIdentity (const juce::File& folder)
{
    if (namesADevice (folder))
        return {};

    const OpenedForQuery opened (folder);
    BY_HANDLE_FILE_INFORMATION information = {};

    if (!opened.isOnDisk() || !GetFileInformationByHandle (opened.handle, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return {};

    const auto path = finalPathOf (opened.handle, VOLUME_NAME_DOS);
    return path.isNotEmpty() ? path : finalPathOf (opened.handle, VOLUME_NAME_GUID);
}

#else

bool namesADevice (const juce::File&)
{
    return false;
}

#endif

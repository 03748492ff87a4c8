#include "Preferences.h"

#include "FileReplace.h"
#include "NumberChecks.h"
#include "TextChecks.h"

#include <cstring>

namespace
{
// Some editors put a byte order mark in front of what they save.
constexpr juce::uint8 byteOrderMark[] = {0xef, 0xbb, 0xbf};

// Writers take turns: this lock for the instances inside one process, the store's
// inter-process lock across processes, which does not tell them apart.
juce::CriticalSection& fileWriteLock()
{
    static juce::CriticalSection lock;
    return lock;
}

/** Walks the framework's binary tree format without building anything. The framework's
    reader trusts the counts it finds and reserves storage for them up front, so a foreign
    file could make it allocate gigabytes; only data that this walk accepts is handed to it. */
class TreeStreamCheck
{
public:
    TreeStreamCheck (const void* bytes, size_t numBytes)
        : data (static_cast<const juce::uint8*> (bytes))
        , end (numBytes)
    {
    }

    bool holdsTree() { return tree (0); }

private:
    enum Marker
    {
        intMarker = 1,
        boolTrueMarker = 2,
        boolFalseMarker = 3,
        doubleMarker = 4,
        stringMarker = 5,
        int64Marker = 6,
        arrayMarker = 7,
        binaryMarker = 8
    };

    bool tree (int depth)
    {
        if (depth > maxTreeDepth || !nonEmptyString (end))
            return false;

        int numProperties = 0;
        if (!compressedInt (end, numProperties) || numProperties < 0 ||
            numProperties > storedtree::maxPropertiesPerTree)
            return false;

        for (int i = 0; i < numProperties; ++i)
            if (!nonEmptyString (end) || !value (end, depth))
                return false;

        int numChildren = 0;
        if (!compressedInt (end, numChildren) || numChildren < 0 ||
            numChildren > storedtree::maxChildrenPerTree)
            return false;

        for (int i = 0; i < numChildren; ++i)
            if (!tree (depth + 1))
                return false;

        return true;
    }

    bool nonEmptyString (size_t limit)
    {
        const auto start = pos;

        while (pos < limit && data[pos] != 0)
            ++pos;

        if (pos == limit || pos == start ||
            !isWellFormedUtf8 (reinterpret_cast<const char*> (data + start), pos - start))
            return false;

        ++pos;
        return true;
    }

    bool compressedInt (size_t limit, int& result)
    {
        if (pos >= limit)
            return false;

        const auto sizeByte = data[pos++];
        const auto numBytes = (size_t) (sizeByte & 0x7f);

        if (numBytes > 4 || limit - pos < numBytes)
            return false;

        juce::uint32 magnitude = 0;
        for (size_t i = 0; i < numBytes; ++i)
            magnitude |= (juce::uint32) data[pos + i] << (8 * i);

        pos += numBytes;
        result = (int) ((sizeByte & 0x80) != 0 ? 0u - magnitude : magnitude);
        return true;
    }

    // One value must fill exactly the byte count in front of it, as the writer makes it.
    bool value (size_t limit, int depth)
    {
        int numBytes = 0;
        if (!compressedInt (limit, numBytes) || numBytes < 0 || (size_t) numBytes > limit - pos)
            return false;

        if (numBytes == 0)
            return true;

        const auto valueEnd = pos + (size_t) numBytes;
        const auto marker = data[pos++];

        switch (marker)
        {
            case intMarker:
                return numBytes == 5 && skipTo (valueEnd);
            case int64Marker:
            case doubleMarker:
                return numBytes == 9 && skipTo (valueEnd);
            case boolTrueMarker:
            case boolFalseMarker:
                return numBytes == 1;
            case arrayMarker:
            {
                int numElements = 0;
                if (depth > maxTreeDepth || !compressedInt (valueEnd, numElements) ||
                    numElements < 0)
                    return false;

                for (int i = 0; i < numElements; ++i)
                    if (!value (valueEnd, depth + 1))
                        return false;

                return pos == valueEnd;
            }
            case stringMarker:
                return isWellFormedUtf8 (reinterpret_cast<const char*> (data + pos),
                                         valueEnd - pos) &&
                       skipTo (valueEnd);
            case binaryMarker:
            default:
                return skipTo (valueEnd);
        }
    }

    bool skipTo (size_t newPos)
    {
        pos = newPos;
        return true;
    }

    const juce::uint8* data;
    const size_t end;
    size_t pos = 0;
};

/** The tree the file holds, or an invalid tree when it cannot be opened or holds none. */
juce::ValueTree readTree (const juce::File& file)
{
    juce::FileInputStream input (file);

    if (!input.openedOk() || input.getTotalLength() > (juce::int64) storedtree::maxBytes)
        return {};

    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock (bytes);

    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= sizeof (byteOrderMark) &&
        std::memcmp (data, byteOrderMark, sizeof (byteOrderMark)) == 0)
    {
        data += sizeof (byteOrderMark);
        size -= sizeof (byteOrderMark);
    }

    if (!TreeStreamCheck (data, size).holdsTree())
        return {};

    // A number that is not finite is dropped, so it reads as missing.
    auto tree = juce::ValueTree::readFromData (data, size);
    removeNonFiniteNumbers (tree);
    return tree;
}
} // namespace

Preferences::Preferences (const juce::File& settingsFileToUse)
    : rootType ("preferences")
    , settingsFile (settingsFileToUse)
    , interProcessLock ("OXAL-2-settings-" + juce::String::toHexString (
                                                 settingsFileToUse.getFullPathName().hashCode64()))
{
    tree.addListener (this);
    tree = juce::ValueTree (rootType);
    load();
}

Preferences::~Preferences()
{
    tree.removeListener (this);
}

void Preferences::load()
{
    juce::ValueTree loaded;
    bool created = false;
    {
        // Held throughout, so that no other instance writes a good file between this one
        // reading a bad file and moving it aside.
        const juce::ScopedLock writing (fileWriteLock());
        const juce::InterProcessLock::ScopedLockType acrossProcesses (interProcessLock);

        if (!settingsFile.existsAsFile())
        {
            created = settingsFile.create().wasOk();
        }
        else if (loaded = readTree (settingsFile); !loaded.hasType (rootType))
        {
            loaded = {};
            // An empty file holds nothing to keep, and a read-only one is never written.
            if (settingsFile.getSize() > 0 && settingsFile.hasWriteAccess())
                created = moveUnreadableFileAside();
        }
    }

    if (loaded.isValid())
    {
        const juce::ScopedWriteLock writeHold (lock);
        tree = loaded;
    }
    else if (created)
    {
        save();
    }
}

// The file may hold the user's default in a form this version cannot read: it is kept
// under a new name beside the new file. When it cannot be moved, nothing overwrites it.
bool Preferences::moveUnreadableFileAside()
{
    const auto target = followLinks (settingsFile);

    for (int number = 1; number <= 1000; ++number)
    {
        const auto setAside =
            target.getSiblingFile (target.getFileName() + ".unreadable-" + juce::String (number));
        if (setAside.exists())
            continue;

        if (target.moveFileTo (setAside))
            return settingsFile.create().wasOk();

        break;
    }

    keepFile = true;
    return false;
}

bool Preferences::save()
{
    lastSaveOk = write();
    return lastSaveOk;
}

bool Preferences::lastSaveSucceeded() const
{
    return lastSaveOk;
}

bool Preferences::write()
{
    if (keepFile || !settingsFile.existsAsFile() || !settingsFile.hasWriteAccess())
        return false;

    const juce::ScopedReadLock readHold (lock);

    const juce::ScopedLock writing (fileWriteLock());
    const juce::InterProcessLock::ScopedLockType acrossProcesses (interProcessLock);

    juce::MemoryOutputStream bytes;
    tree.writeToStream (bytes);

    // A file that the next instance would refuse and set aside is not written: the one in
    // place keeps what it holds, and the change stays in memory.
    if (bytes.getDataSize() > storedtree::maxBytes ||
        !TreeStreamCheck (bytes.getData(), bytes.getDataSize()).holdsTree())
        return false;

    // Written beside the settings (past any links), which it replaces only once complete.
    return replaceFileWith (settingsFile, "." + followLinks (settingsFile).getFileName() + "-",
                            bytes.getData(), bytes.getDataSize());
}

juce::ValueTree Preferences::getChildWithName (const juce::Identifier& type) const
{
    const juce::ScopedReadLock readHold (lock);
    return tree.getChildWithName (type);
}

void Preferences::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    save();
}

void Preferences::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    save();
}

void Preferences::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    save();
}

void Preferences::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    save();
}

void Preferences::valueTreeParentChanged (juce::ValueTree&) {}

void Preferences::valueTreeRedirected (juce::ValueTree&) {}

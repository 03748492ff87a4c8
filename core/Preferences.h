#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

/** The settings store shared by every instance on the machine through one settings file.
    The file is read once, here, and replaced whole whenever anything in `tree` changes;
    writers take turns, across processes too, and the last writer wins. A file that cannot
    be read is moved aside, never overwritten, and a tree that would make such a file is
    never written. */
class Preferences : public juce::ValueTree::Listener
{
public:
    explicit Preferences (const juce::File& settingsFileToUse);
    ~Preferences() override;

    /** Reads the settings file into `tree`, creating the file when it is missing. */
    void load();

    /** Replaces the settings file by one written from `tree`; false when the file could
        not be written, or would be too large or too deep to be read back. */
    bool save();

    /** Whether the last change of `tree` reached the settings file. */
    bool lastSaveSucceeded() const;

    /** The child of `tree` with the given type, or an invalid tree. */
    juce::ValueTree getChildWithName (const juce::Identifier& type) const;

    void valueTreePropertyChanged (juce::ValueTree& tree,
                                   const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child,
                                int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeParentChanged (juce::ValueTree& tree) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    const juce::Identifier rootType;

    /** Held for writing only while a load replaces `tree`; changes made through `tree`
        take no lock, their file write holds a read hold. */
    mutable juce::ReadWriteLock lock;

    const juce::File settingsFile;

    /** Always valid and of type "preferences". */
    juce::ValueTree tree;

private:
    bool write();
    bool moveUnreadableFileAside();

    juce::InterProcessLock interProcessLock;
    // Set when a file that could not be read could not be moved aside either: it may hold
    // the user's default, so it is never overwritten.
    bool keepFile = false;
    std::atomic<bool> lastSaveOk{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preferences)
};

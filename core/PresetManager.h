#pragma once

#include "PresetFolderListing.h"
#include "PresetRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

/** The preset model: an index of the preset files under one root folder, grouped into
    categories, the current preset (mirrored in the state tree's "Curr_Preset" child), and
    loading, saving and stepping through presets. */
class PresetManager : public juce::ValueTree::Listener, public juce::TimeSliceClient
{
public:
    /** Deliberately without a virtual destructor: the model never owns its listeners.
        currentPresetChanged arrives on whichever thread changed the state (the host's, when
        it restores one); presetListChanged always arrives on the message thread. */
    class PresetManagerListener
    {
    public:
        virtual void currentPresetChanged (const PresetRecord& preset) = 0;
        virtual void presetListChanged() = 0;

    protected:
        ~PresetManagerListener() = default;
    };

    /** Receives a preset file's bytes and applies them to the processor; false when it
        refused them and the state stayed as it was. */
    using PresetLoader = std::function<bool (const void* data, int sizeInBytes)>;

    /** Tells the user that the preset file could not be loaded. */
    using LoadFailureHandler = std::function<void (const juce::File& presetFile)>;

    /** Tells the user that the preset file could not be saved. */
    using SaveFailureHandler = std::function<void (const juce::File& presetFile)>;

    /** Shows the save dialog, starting at the suggested preset file, with the dialog's flags,
        and then does what it is given with the file chosen (an empty one when cancelled). */
    using SaveDialogLauncher =
        std::function<void (const juce::File& suggested, int flags,
                            std::function<void (const juce::File& chosen)> onChosen)>;

    /** Asks whether an existing preset file may be replaced; answers through the callback. */
    using ReplaceQuestion = std::function<void (const juce::File& presetFile,
                                                std::function<void (bool replace)> answer)>;

    PresetManager (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState& state,
                   const juce::File& rootFolder, const juce::String& fileExtension,
                   juce::TimeSliceThread& scannerThread);
    ~PresetManager() override;

    juce::Identifier getCategoryForFile (const juce::File& file) const;

    /** Returns true when a preset or category was added. Reads again only the folders that
        changed since the last scan. */
    bool scanPresetFolder();
    /** Returns true when a preset or category was removed. Looks only when a scan has seen
        the folders change since the last look. */
    bool removeMissingPresets();
    void rescan();

    int useTimeSlice() override;

    /** The stored record of the same category and name, else the first of that name in
        any category, else the Default record. */
    PresetRecord findPreset (const PresetRecord& record) const;
    void setCurrentPreset (const juce::File& file, const juce::Identifier& category);

    void valueTreePropertyChanged (juce::ValueTree& tree,
                                   const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** "All" gives every preset of every category in name order. */
    juce::Array<PresetRecord> getPresets (const juce::Identifier& category) const;
    juce::StringArray getCategories() const;
    int getNumCategories() const;
    PresetRecord getCurrentPreset() const;
    bool isSaving() const;

    /** Also calls the listener's currentPresetChanged at once, even when it was already added. */
    void addListener (PresetManagerListener* listener);
    void removeListener (PresetManagerListener* listener);

    void setPresetLoader (PresetLoader loader);
    /** Opens the load dialog when the record's file is empty or missing. Returns whether the
        preset was applied; when it was not, the current preset stays and the load failure
        handler is called. */
    bool loadPreset (const PresetRecord& record);
    /** Replaces the message box that reports a preset that could not be loaded. */
    void setLoadFailureHandler (LoadFailureHandler handler);
    /** Opens the save dialog when the file is empty, suggesting a preset name not taken yet;
        the dialog asks before it replaces a file. Adds the preset extension to a name
        without it. On failure the current preset stays and the failure handler is called. */
    void savePreset (const juce::File& file);
    /** Replaces the message box that reports a failed save. */
    void setSaveFailureHandler (SaveFailureHandler handler);
    /** Replaces the framework's file dialog for saving. */
    void setSaveDialogLauncher (SaveDialogLauncher launcher);
    /** Replaces the message box that asks before a preset is replaced. */
    void setReplaceQuestion (ReplaceQuestion question);
    /** Makes the Default record current, for a state that names no preset. */
    void showNoPreset();
    void loadAdjacentPreset (bool next);

    static const juce::Identifier currentPresetType;
    static const juce::Identifier currentFileProperty;
    static const juce::Identifier currentCategoryProperty;

private:
    void notifyPresetListChanged();
    void validateCurrentPreset();
    void postJob (std::function<void (PresetManager&)> job);
    template <typename Callback>
    void callListeners (Callback&& callback);

    void onLoadChooserResult (const juce::FileChooser& chooser);
    void loadChosenFile (const juce::File& file);
    void onSaveChooserResult (const juce::File& chosen);
    void saveChosenFile (const juce::File& chosen);
    juce::File withPresetExtension (const juce::File& file) const;
    void saveFailed (const juce::File& file);
    bool loadFailed (const juce::File& file);

    PresetLoader presetLoader;
    SaveFailureHandler saveFailureHandler;
    LoadFailureHandler loadFailureHandler;
    SaveDialogLauncher saveDialogLauncher;
    ReplaceQuestion replaceQuestion;
    juce::TimeSliceThread& thread;
    juce::AudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;
    juce::ListenerList<PresetManagerListener> listeners;
    mutable juce::ReadWriteLock presetLock;
    CategoryMap categories;
    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<juce::FileChooser> loadChooser;
    PresetRecord currentPreset;
    // The host may restore a state, and so set the current preset, on its own thread
    // while the editor reads it; the record holds strings, so copies are made under this.
    juce::CriticalSection currentPresetLock;
    std::atomic<bool> savingPreset{false};
    bool loadingPreset = false;
    // The current preset when a step was refused, and the preset it could not load.
    std::optional<std::pair<PresetRecord, PresetRecord>> refusedStep;
    bool settingCurrentPreset = false;
    const juce::File rootFolder;
    const juce::String fileExtension;

    juce::CriticalSection scanLock;
    PresetFolderListing folderListing;
    bool indexMayLackFiles = true;
    bool indexMayHoldMissingFiles = true;

    // Jobs posted to the message thread hold this, so they can tell when the model is gone.
    juce::WeakReference<PresetManager> weakThis;

    void setCurrent (const PresetRecord& record);

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

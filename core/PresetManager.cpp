#include "PresetManager.h"

#include "FileReplace.h"
#include "StoredTreeLimits.h"
#include "SystemNames.h"
#include "WindowsPaths.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

const juce::Identifier PresetManager::currentPresetType ("Curr_Preset");
const juce::Identifier PresetManager::currentFileProperty ("Curr_File");
const juce::Identifier PresetManager::currentCategoryProperty ("Curr_Cat");

namespace
{
const juce::Identifier userCategory ("User");
const juce::Identifier allCategory ("All");

constexpr int rescanIntervalMs = 1000;

// How far up the path a file outside the usual layout is followed for its category.
constexpr int maxCategoryDepth = 10;

juce::Identifier categoryFromText (const juce::String& text)
{
    // Only the file-system root has an empty name; it stands for itself, as a drive would.
    return text.isNotEmpty()
               ? juce::Identifier (text)
               : juce::Identifier (juce::String::charToString (juce::File::getSeparatorChar()));
}

// States can come from another machine, where the path need not be absolute here and its
// separator may be the other system's; the preset's name follows the last of either.
juce::File fileFromStatePath (const juce::String& path)
{
    if (juce::File::isAbsolutePath (path))
        return juce::File (path);

    const auto separator = juce::File::getSeparatorChar();
    return juce::File::createFileWithoutCheckingPath (
        path.replaceCharacter ('\\', separator).replaceCharacter ('/', separator));
}

std::optional<PresetRecord> pickAdjacent (const CategoryMap& categories,
                                          const PresetRecord& current, bool next)
{
    std::vector<const PresetMap*> filled;
    for (const auto& entry : categories)
        if (!entry.second.presets.empty())
            filled.push_back (&entry.second.presets);

    if (filled.empty())
        return std::nullopt;

    const auto own = categories.find (current.category);
    if (own == categories.end() || own->second.presets.empty())
        return filled.front()->begin()->second;

    const auto& presets = own->second.presets;
    const auto position = presets.find (current.name);
    if (position == presets.end())
        return presets.begin()->second;

    const auto index =
        (size_t) (std::find (filled.begin(), filled.end(), &presets) - filled.begin());

    if (next)
    {
        if (const auto following = std::next (position); following != presets.end())
            return following->second;

        return filled[(index + 1) % filled.size()]->begin()->second;
    }

    if (position != presets.begin())
        return std::prev (position)->second;

    return std::prev (filled[(index + filled.size() - 1) % filled.size()]->end())->second;
}

size_t countPresets (const CategoryMap& categories)
{
    size_t count = 0;
    for (const auto& entry : categories)
        count += entry.second.presets.size();
    return count;
}

// Without a display (a host running headless) there is nowhere to show it, and the framework's
// message box would crash trying.
void tellUser (const juce::String& title, const juce::String& message)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title,
                                                message);
}

// The new bytes replace the preset only once complete, so a failed save never costs the user
// the preset that was there. The helper file's name is short, so it fits wherever the
// preset's own name does, and does not match the preset pattern, so no scan indexes it. A
// preset the user may not write is not replaced either.
bool writeReplacing (const juce::File& target, const juce::MemoryBlock& bytes)
{
    if (target.exists() && !target.hasWriteAccess())
        return false;

    // The framework would follow such a link to a file of another name.
    if (!linksHaveWellFormedTargets (target))
        return false;

    return replaceFileWith (target, ".preset-", bytes.getData(), bytes.getSize());
}

// Where names differ only in case, a save over a preset keeps the name the file has, as
// the system does; the current preset is named the same way, or it would be one that the
// index does not list.
juce::File spelledAsOnDisk (const juce::File& file)
{
    if (juce::File::areFileNamesCaseSensitive() || !file.exists())
        return file;

    for (const auto& entry : readFolderEntries (file.getParentDirectory()))
        if (entry.getFile() == file)
            return entry.getFile();

    return file;
}
} // namespace

PresetManager::PresetManager (juce::AudioProcessor& processorToUse,
                              juce::AudioProcessorValueTreeState& state,
                              const juce::File& rootFolderToUse,
                              const juce::String& fileExtensionToUse,
                              juce::TimeSliceThread& scannerThread)
    : thread (scannerThread)
    , processor (processorToUse)
    , parameterState (state)
    , rootFolder (rootFolderToUse)
    , fileExtension (fileExtensionToUse)
    , folderListing (rootFolderToUse, "*" + fileExtensionToUse)
{
    weakThis = this;

    parameterState.state.addListener (this);

    const auto userFolder = rootFolder.getChildFile (userCategory.toString());
    if (hasWellFormedPath (rootFolder) && !userFolder.isDirectory())
        userFolder.createDirectory();

    scanPresetFolder();

    thread.addTimeSliceClient (this, rescanIntervalMs);

    saveFailureHandler = [] (const juce::File& file)
    {
        tellUser ("Preset not saved",
                  "The preset \"" + file.getFileNameWithoutExtension() + "\" could not be saved.");
    };
    loadFailureHandler = [] (const juce::File& file)
    {
        tellUser ("Preset not loaded",
                  "The preset \"" + file.getFileNameWithoutExtension() + "\" could not be loaded.");
    };

    saveDialogLauncher = [this] (const juce::File& suggested, int flags,
                                 std::function<void (const juce::File&)> onChosen)
    {
        // Made for each dialog: a chooser's starting file is fixed when it is made.
        saveChooser = std::make_unique<juce::FileChooser> ("Choose output file location...",
                                                           suggested, "*" + fileExtension);
        saveChooser->launchAsync (flags,
                                  [onChosen = std::move (onChosen)] (const juce::FileChooser& c)
                                  { onChosen (c.getResult()); });
    };

    replaceQuestion = [] (const juce::File& file, std::function<void (bool)> answer)
    {
        juce::AlertWindow::showOkCancelBox (
            juce::MessageBoxIconType::QuestionIcon, "Replace preset?",
            "A preset named \"" + file.getFileNameWithoutExtension() +
                "\" already exists in this folder. Do you want to replace it?",
            "Replace", "Cancel", nullptr,
            juce::ModalCallbackFunction::create ([answer = std::move (answer)] (int result)
                                                 { answer (result == 1); }));
    };

    loadChooser =
        std::make_unique<juce::FileChooser> ("Choose preset...", rootFolder, "*" + fileExtension);
}

PresetManager::~PresetManager()
{
    masterReference.clear();
    parameterState.state.removeListener (this);
    thread.removeTimeSliceClient (this);
}

juce::Identifier PresetManager::getCategoryForFile (const juce::File& file) const
{
    const auto parent = file.getParentDirectory();

    if (parent.getParentDirectory() == rootFolder)
        return categoryFromText (parent.getFileName());

    if (parent == rootFolder)
        return userCategory;

    const auto separator = juce::File::getSeparatorChar();
    auto path = file.getFullPathName();

    for (int step = 0;; ++step)
    {
        const auto last = path.lastIndexOfChar (separator);
        const auto head = last < 0    ? path
                          : last == 0 ? juce::String::charToString (separator)
                                      : path.substring (0, last);

        if (step == maxCategoryDepth ||
            juce::File::createFileWithoutCheckingPath (head) == rootFolder)
            return categoryFromText (path.substring (last + 1));

        path = head;
    }
}

bool PresetManager::scanPresetFolder()
{
    {
        const juce::ScopedWriteLock writeHold (presetLock);
        categories.try_emplace (userCategory, PresetCategory{userCategory, {}});
    }

    // Scans share what is known of the folders, so they take turns.
    const juce::ScopedLock scanning (scanLock);

    if (folderListing.refresh())
        indexMayLackFiles = indexMayHoldMissingFiles = true;

    // The files found are those of the last pass, which put every one of them in the index.
    if (!indexMayLackFiles)
        return false;

    indexMayLackFiles = false;
    bool added = false;

    for (const auto& file : folderListing.getFiles())
    {
        const auto category = getCategoryForFile (file);
        const PresetRecord record (file, category);

        const juce::ScopedWriteLock writeHold (presetLock);
        const auto [stored, newCategory] =
            categories.try_emplace (category, PresetCategory{category, {}});
        const auto newPreset = stored->second.presets.try_emplace (record.name, record).second;
        added = added || newCategory || newPreset;
    }

    return added;
}

// Collected under a read hold and erased afterwards: asking for the write lock while still
// reading would deadlock two rescans that reach this point together.
bool PresetManager::removeMissingPresets()
{
    const juce::ScopedLock scanning (scanLock);

    // No file can have gone while the folders that held them stayed as they were.
    if (!indexMayHoldMissingFiles)
        return false;

    indexMayHoldMissingFiles = false;

    // Gone unless listed under exactly its name: on Windows the old name of a preset renamed
    // only in case still opens the file.
    std::unordered_set<juce::String> listed;
    for (const auto& file : folderListing.getFiles())
        listed.insert (file.getFullPathName());

    const auto isMissing = [&listed] (const juce::File& file)
    { return listed.count (file.getFullPathName()) == 0 || !isRegularFile (file); };

    std::vector<std::pair<juce::Identifier, juce::Identifier>> missingPresets;
    std::vector<juce::Identifier> categoriesToCheck;

    {
        const juce::ScopedReadLock readHold (presetLock);

        for (const auto& [categoryName, category] : categories)
        {
            bool lostSome = false;

            for (const auto& [presetName, record] : category.presets)
            {
                if (isMissing (record.file))
                {
                    missingPresets.emplace_back (categoryName, presetName);
                    lostSome = true;
                }
            }

            if ((lostSome || category.presets.empty()) && categoryName != userCategory)
                categoriesToCheck.push_back (categoryName);
        }
    }

    bool removed = false;

    for (const auto& [categoryName, presetName] : missingPresets)
    {
        const juce::ScopedWriteLock writeHold (presetLock);

        const auto category = categories.find (categoryName);
        if (category == categories.end())
            continue;

        auto& presets = category->second.presets;
        const auto preset = presets.find (presetName);

        // Checked again: a concurrent scan may have stored a record whose file exists.
        if (preset != presets.end() && isMissing (preset->second.file))
        {
            presets.erase (preset);
            removed = true;
        }
    }

    for (const auto& categoryName : categoriesToCheck)
    {
        const juce::ScopedWriteLock writeHold (presetLock);

        const auto category = categories.find (categoryName);
        if (category != categories.end() && category->second.presets.empty())
        {
            categories.erase (category);
            removed = true;
        }
    }

    // Another file of a removed preset's name may now take its place.
    if (removed)
        indexMayLackFiles = true;

    return removed;
}

void PresetManager::rescan()
{
    const juce::ScopedLock scanning (scanLock);

    auto added = scanPresetFolder();
    const auto removed = removeMissingPresets();

    // A file of a removed preset's name, in another folder of its category, takes its place
    // now, not a rescan later: a renamed sub-folder is then one change.
    if (removed)
        added = scanPresetFolder() || added;

    if (added || removed)
        postJob ([] (PresetManager& manager) { manager.notifyPresetListChanged(); });

    if (removed)
        postJob ([] (PresetManager& manager) { manager.validateCurrentPreset(); });
}

int PresetManager::useTimeSlice()
{
    rescan();
    return rescanIntervalMs;
}

void PresetManager::postJob (std::function<void (PresetManager&)> job)
{
    juce::MessageManager::callAsync (
        [weak = weakThis, job = std::move (job)]
        {
            if (auto* manager = weak.get())
                job (*manager);
        });
}

// From the most recently added listener to the first. A listener may remove itself or
// others meanwhile: the position is clamped to the shrunk list, so no removed one is called.
template <typename Callback>
void PresetManager::callListeners (Callback&& callback)
{
    const auto& list = listeners.getListeners();

    for (int index = list.size(); index > 0;)
    {
        index = juce::jmin (index - 1, list.size() - 1);

        if (index < 0)
            break;

        callback (*list.getUnchecked (index));
    }
}

void PresetManager::notifyPresetListChanged()
{
    callListeners ([] (PresetManagerListener& listener) { listener.presetListChanged(); });
}

void PresetManager::validateCurrentPreset()
{
    // The Default record names no file, so it cannot vanish; looking it up by name could
    // only swap in a user preset that happens to be called "Default Preset".
    const auto current = getCurrentPreset();
    if (current.file.getFullPathName().isEmpty())
        return;

    const auto found = findPreset (current);

    if (found.category == current.category)
        return;

    setCurrentPreset (found.file, found.category);

    // The change handler ignores the Default record's empty path; without this the model
    // would keep the vanished preset while the state no longer names it.
    if (found.file.getFullPathName().isEmpty())
        showNoPreset();
}

PresetRecord PresetManager::findPreset (const PresetRecord& record) const
{
    const juce::ScopedReadLock readHold (presetLock);

    if (const auto category = categories.find (record.category); category != categories.end())
        if (const auto preset = category->second.presets.find (record.name);
            preset != category->second.presets.end())
            return preset->second;

    for (const auto& entry : categories)
        if (const auto preset = entry.second.presets.find (record.name);
            preset != entry.second.presets.end())
            return preset->second;

    return PresetRecord::makeDefault();
}

void PresetManager::setCurrentPreset (const juce::File& file, const juce::Identifier& category)
{
    auto& state = parameterState.state;
    auto child = state.getChildWithName (currentPresetType);

    if (!child.isValid())
    {
        child = juce::ValueTree (currentPresetType);
        state.appendChild (child, nullptr);
    }

    juce::ValueTree values (currentPresetType);
    values.setProperty (currentFileProperty, file.getFullPathName(), nullptr);
    values.setProperty (currentCategoryProperty, category.toString(), nullptr);
    child.copyPropertiesFrom (values, nullptr);

    // Listeners hear of the preset even when the state already named it.
    child.sendPropertyChangeMessage (currentFileProperty);
    child.sendPropertyChangeMessage (currentCategoryProperty);
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (!tree.isValid() || !tree.hasType (currentPresetType))
        return;

    const auto path = tree[currentFileProperty].toString();
    const auto categoryText = tree[currentCategoryProperty].toString();

    if (path.isEmpty() || categoryText.isEmpty())
        return;

    const PresetRecord record (fileFromStatePath (path), juce::Identifier (categoryText));
    setCurrent (settingCurrentPreset ? record : findPreset (record));

    rescan();

    // A copy, as a listener may set another preset while the others are still being told.
    const auto current = getCurrentPreset();
    callListeners ([&current] (PresetManagerListener& listener)
                   { listener.currentPresetChanged (current); });
}

void PresetManager::valueTreeRedirected (juce::ValueTree& tree)
{
    if (loadingPreset)
        return;

    if (auto child = tree.getChildWithName (currentPresetType); child.isValid())
        valueTreePropertyChanged (child, currentFileProperty);
}

juce::Array<PresetRecord> PresetManager::getPresets (const juce::Identifier& category) const
{
    const juce::ScopedReadLock readHold (presetLock);
    juce::Array<PresetRecord> result;

    if (category == allCategory)
    {
        const juce::DefaultElementComparator<PresetRecord> byName;

        for (const auto& entry : categories)
            for (const auto& preset : entry.second.presets)
                result.addSorted (byName, preset.second);

        return result;
    }

    if (const auto found = categories.find (category); found != categories.end())
        for (const auto& preset : found->second.presets)
            result.add (preset.second);

    return result;
}

juce::StringArray PresetManager::getCategories() const
{
    const juce::ScopedReadLock readHold (presetLock);
    juce::StringArray names;

    for (const auto& entry : categories)
        names.add (entry.first.toString());

    return names;
}

int PresetManager::getNumCategories() const
{
    const juce::ScopedReadLock readHold (presetLock);
    return (int) categories.size();
}

PresetRecord PresetManager::getCurrentPreset() const
{
    const juce::ScopedLock hold (currentPresetLock);
    return currentPreset;
}

void PresetManager::setCurrent (const PresetRecord& record)
{
    const juce::ScopedLock hold (currentPresetLock);
    currentPreset = record;
}

bool PresetManager::isSaving() const
{
    return savingPreset;
}

void PresetManager::addListener (PresetManagerListener* listener)
{
    if (listener == nullptr)
        return;

    listeners.add (listener);
    listener->currentPresetChanged (getCurrentPreset());
}

void PresetManager::removeListener (PresetManagerListener* listener)
{
    listeners.remove (listener);
}

void PresetManager::setPresetLoader (PresetLoader loader)
{
    presetLoader = std::move (loader);
}

bool PresetManager::loadPreset (const PresetRecord& record)
{
    if (record.file.getFullPathName().isEmpty() ||
        (hasWellFormedPath (record.file) && !record.file.exists()))
    {
        loadChooser->launchAsync (juce::FileBrowserComponent::openMode |
                                      juce::FileBrowserComponent::canSelectFiles,
                                  [weak = weakThis] (const juce::FileChooser& chooser)
                                  {
                                      if (auto* manager = weak.get())
                                          manager->onLoadChooserResult (chooser);
                                  });
        return false;
    }

    if (!hasWellFormedPath (record.file))
        return loadFailed (withReadablePath (record.file));

    // Looked at before it is opened: opening a pipe named as a preset would wait for ever.
    if (!isRegularFile (record.file))
        return loadFailed (record.file);

    // A file far larger than any preset is refused before it is read.
    if (record.file.getSize() > (juce::int64) storedtree::maxBytes)
        return loadFailed (record.file);

    const juce::MemoryMappedFile mapped (record.file, juce::MemoryMappedFile::readOnly);

    if (mapped.getData() == nullptr || mapped.getSize() > storedtree::maxBytes)
        return loadFailed (record.file);

    bool applied = false;
    {
        // The loader replaces the state; the redirect must not pick the current preset
        // from the file's own record, this load sets it below.
        const juce::ScopedValueSetter<bool> loading (loadingPreset, true);

        if (presetLoader)
            applied = presetLoader (mapped.getData(), (int) mapped.getSize());
    }

    // Bytes the processor refused changed nothing, so the preset that was current stays.
    if (!applied)
        return loadFailed (record.file);

    setCurrentPreset (record.file, record.category);
    return true;
}

bool PresetManager::loadFailed (const juce::File& file)
{
    if (loadFailureHandler)
        loadFailureHandler (file);

    return false;
}

void PresetManager::setLoadFailureHandler (LoadFailureHandler handler)
{
    loadFailureHandler = std::move (handler);
}

void PresetManager::savePreset (const juce::File& requestedFile)
{
    // Without a preset folder there is nowhere to suggest, and nothing is saved. A name that
    // the framework's dialog made from bytes that are not UTF-8 cannot be taken apart, and
    // the preset would never be listed.
    const bool hasName = requestedFile.getFullPathName().isNotEmpty();
    if (!hasWellFormedPath (rootFolder) || (hasName && !hasWellFormedPath (requestedFile)))
    {
        saveFailed (hasName
                        ? withReadablePath (requestedFile)
                        : juce::File::createFileWithoutCheckingPath ("New Preset" + fileExtension));
        return;
    }

    if (requestedFile.getFullPathName().isEmpty())
    {
        // Suggested afresh each time: the name that the last save took is no longer free.
        // The dialog cannot make a folder, so one removed while the editor was open is made
        // again, for the dialog to open in.
        const auto userFolder = rootFolder.getChildFile (userCategory.toString());
        userFolder.createDirectory();
        auto suggested = userFolder.getChildFile ("New Preset" + fileExtension);
        for (int number = 2; suggested.exists(); ++number)
            suggested =
                userFolder.getChildFile ("New Preset " + juce::String (number) + fileExtension);

        saveDialogLauncher (suggested,
                            juce::FileBrowserComponent::saveMode |
                                juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting,
                            [weak = weakThis] (const juce::File& chosen)
                            {
                                if (auto* manager = weak.get())
                                    manager->onSaveChooserResult (chosen);
                            });
        return;
    }

    const auto named = withPresetExtension (requestedFile);

    // Windows would write to the device.
    if (namesADevice (named))
    {
        saveFailed (named);
        return;
    }

    const auto file = spelledAsOnDisk (named);

    // Preset folders removed since the editor opened are made again; elsewhere the dialog
    // only offers folders that are there.
    if (file.isAChildOf (rootFolder))
        file.getParentDirectory().createDirectory();

    const auto existed = file.exists();

    // A folder at the path is left alone; nothing changes but the report.
    if (existed && !file.existsAsFile())
    {
        saveFailed (file);
        return;
    }

    // A new preset is on disk, empty, before the current preset is set, so the rescan that
    // setting it runs already puts it in the index.
    if (!existed)
    {
        const juce::FileOutputStream createEmpty (file);
    }

    const auto category = getCategoryForFile (file);
    const auto previousPreset = getCurrentPreset();
    const auto previousChild =
        parameterState.state.getChildWithName (currentPresetType).createCopy();

    savingPreset = true;
    {
        // The state asked for below must name this file and category.
        const juce::ScopedValueSetter<bool> setting (settingCurrentPreset, true);
        setCurrentPreset (file, category);
    }

    juce::MemoryBlock stateBytes;
    processor.getStateInformation (stateBytes);
    savingPreset = false;

    if (writeReplacing (file, stateBytes))
    {
        // Replacing the file leaves a moment without it, which the scanner may have caught.
        rescan();
        return;
    }

    if (!existed)
        file.deleteFile();

    // The preset that was current before stays current, in the state and in the model.
    auto& state = parameterState.state;
    auto child = state.getChildWithName (currentPresetType);
    if (previousChild.isValid())
        child.copyPropertiesFrom (previousChild, nullptr);
    else
        state.removeChild (child, nullptr);

    rescan();
    setCurrent (previousPreset);
    callListeners ([&previousPreset] (PresetManagerListener& listener)
                   { listener.currentPresetChanged (previousPreset); });

    saveFailed (file);
}

void PresetManager::saveFailed (const juce::File& file)
{
    if (saveFailureHandler)
        saveFailureHandler (file);
}

void PresetManager::setSaveFailureHandler (SaveFailureHandler handler)
{
    saveFailureHandler = std::move (handler);
}

void PresetManager::setSaveDialogLauncher (SaveDialogLauncher launcher)
{
    saveDialogLauncher = std::move (launcher);
}

void PresetManager::setReplaceQuestion (ReplaceQuestion question)
{
    replaceQuestion = std::move (question);
}

// A file dialog may leave the extension off; without it the preset would never be listed.
juce::File PresetManager::withPresetExtension (const juce::File& file) const
{
    return file.getFileName().matchesWildcard ("*" + fileExtension,
                                               !juce::File::areFileNamesCaseSensitive())
               ? file
               : file.getSiblingFile (file.getFileName() + fileExtension);
}

void PresetManager::showNoPreset()
{
    const auto none = PresetRecord::makeDefault();
    setCurrent (none);
    callListeners ([&none] (PresetManagerListener& listener)
                   { listener.currentPresetChanged (none); });
}

void PresetManager::loadAdjacentPreset (bool next)
{
    const auto current = getCurrentPreset();

    // A preset that could not be loaded stays listed; the next step goes on from it rather
    // than back to it, so the user can step past it.
    const auto from =
        refusedStep.has_value() && refusedStep->first == current ? refusedStep->second : current;

    std::optional<PresetRecord> target;
    {
        const juce::ScopedReadLock readHold (presetLock);
        target = pickAdjacent (categories, from, next);

        // A file gone since the last rescan, or a link that leads nowhere, is stepped over;
        // the load dialog it would open is not what a step asks for.
        for (auto left = countPresets (categories);
             target.has_value() && !isRegularFile (target->file);)
        {
            if (left-- == 0)
                target.reset();
            else
                target = pickAdjacent (categories, *target, next);
        }
    }

    refusedStep.reset();

    // Loaded without the hold: setting the current preset rescans, which takes the write lock.
    if (target.has_value() && !loadPreset (*target) && target->file.existsAsFile() &&
        getCurrentPreset() == current)
        refusedStep.emplace (current, *target);
}

void PresetManager::onLoadChooserResult (const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();

    if (file.getFullPathName().isNotEmpty())
        postJob ([file] (PresetManager& manager) { manager.loadChosenFile (file); });
}

void PresetManager::loadChosenFile (const juce::File& file)
{
    // Its name and category could not be read from a path that is not UTF-8.
    if (!hasWellFormedPath (file))
    {
        loadFailed (withReadablePath (file));
        return;
    }

    loadPreset (PresetRecord (file, getCategoryForFile (file)));
}

void PresetManager::onSaveChooserResult (const juce::File& chosen)
{
    if (chosen.getFullPathName().isNotEmpty())
        postJob ([chosen] (PresetManager& manager) { manager.saveChosenFile (chosen); });
}

void PresetManager::saveChosenFile (const juce::File& chosen)
{
    if (!hasWellFormedPath (chosen))
    {
        saveFailed (withReadablePath (chosen));
        return;
    }

    // The dialog asked before replacing the file chosen; a name typed without the extension
    // stands for another file, which the dialog never looked at.
    const auto file = withPresetExtension (chosen);

    if (file != chosen && file.existsAsFile())
    {
        replaceQuestion (file,
                         [weak = weakThis, file] (bool replace)
                         {
                             if (auto* manager = weak.get(); manager != nullptr && replace)
                                 manager->savePreset (file);
                         });
        return;
    }

    savePreset (file);
}

#pragma once

#include "content/Palette.h"
#include "PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The preset browser: a drop-down panel with the categories on the left and the presets of
    the chosen category on the right. It follows the preset model's current preset, and a
    click on a preset row loads that preset. */
class PresetWindow : public juce::Component, public PresetManager::PresetManagerListener
{
public:
    /** The preset list's model: the records of one category. */
    class PresetModel : public juce::ListBoxModel, public PresetManager::PresetManagerListener
    {
    public:
        /** One preset row; a press with any mouse button loads its preset. */
        class PresetListComp : public juce::Component
        {
        public:
            PresetListComp (PresetManager& presetManager, const PresetRecord& preset);

            void mouseDown (const juce::MouseEvent& event) override;
            void paint (juce::Graphics& g) override;
            void resized() override;

            /** The name as the row shows it. */
            juce::String getRowText() const;

            bool selected = false;
            juce::Font font;
            PresetRecord preset;
            PresetManager& presetManager;
            juce::uint32 textColour = 0;
            juce::uint32 highlightedTextColour = 0;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetListComp)
        };

        explicit PresetModel (PresetManager& presetManager);
        ~PresetModel() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                               bool selected) override;
        juce::Component* refreshComponentForRow (int row, bool selected,
                                                 juce::Component* existing) override;

        void currentPresetChanged (const PresetRecord&) override {}
        void presetListChanged() override {}

        /** Lists the records of the category: every preset for "All", none for a category
            the model does not hold. */
        void setCategory (const juce::Identifier& newCategory);
        void setColours (juce::Colour text, juce::Colour highlightedText);

        const juce::Identifier& getCategory() const { return category; }
        const juce::Array<PresetRecord>& getPresets() const { return presets; }

    private:
        juce::Identifier category;
        PresetManager& presetManager;
        juce::Array<PresetRecord> presets;
        juce::uint32 textColour = 0;
        juce::uint32 highlightedTextColour = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetModel)
    };

    /** The category list's model: the model's categories and a blank last row. */
    class CategoryModel : public juce::ListBoxModel, public PresetManager::PresetManagerListener
    {
    public:
        CategoryModel (PresetManager& presetManager, juce::ListBox& presetList);
        ~CategoryModel() override;

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                               bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;
        juce::MouseCursor getMouseCursorForRow (int row) override;

        /** "- " and the category's name as the row shows it; empty for the blank row. */
        juce::String getRowText (int row) const;

        void currentPresetChanged (const PresetRecord&) override {}
        void presetListChanged() override;

        /** The model's categories in the plug-in's one category order. */
        juce::StringArray getSortedCategories() const;

        void setFont (const juce::Font& newFont);
        void setColours (juce::Colour text, juce::Colour highlightedText);
        const juce::StringArray& getCategoryNames() const { return sortedCategories; }
        void setCategoryNames (const juce::StringArray& names);

    private:
        // Finds the installed faces the names need before they are painted.
        void prepareNames();

        juce::Font font;
        juce::ListBox& presetList;
        PresetManager& presetManager;
        juce::StringArray sortedCategories;
        juce::uint32 textColour = 0;
        juce::uint32 highlightedTextColour = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoryModel)
    };

    /** Draws the lists' scroll bars as a rounded thumb only. */
    class ScrollbarLnf : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width,
                            int height, bool isScrollbarVertical, int thumbStartPosition,
                            int thumbSize, bool isMouseOver, bool isMouseDown) override;
    };

    explicit PresetWindow (PresetManager& presetManager);
    ~PresetWindow() override;

    void setTextColour (juce::Colour colour);
    void setHighlightedTextColour (juce::Colour colour);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** May arrive on any thread; the lists follow on the message thread. */
    void currentPresetChanged (const PresetRecord& preset) override;
    void presetListChanged() override;

    juce::ListBox& getCategoryList() { return categoryList; }
    juce::ListBox& getPresetList() { return presetList; }
    CategoryModel& getCategoryModel() { return categoryModel; }
    PresetModel& getPresetModel() { return presetModel; }

private:
    void followCurrentPreset (const PresetRecord& current);
    void scrollSelectionIntoView();

    PresetManager& presetManager;
    juce::Font font;
    PresetModel presetModel;
    juce::ListBox presetList;
    CategoryModel categoryModel;
    juce::ListBox categoryList;
    ScrollbarLnf scrollbarLnf;
    juce::Colour fillColour{Palette::darkFill};
    juce::Colour outlineColour{0xff939393};
    juce::Colour textColour;
    juce::Colour highlightedTextColour;

    // Made here, on the message thread, and only copied by notifications from other threads.
    const juce::Component::SafePointer<PresetWindow> safeThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetWindow)
};

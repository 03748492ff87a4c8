/*
 * Builds the preset browser from two list boxes whose models read the preset manager. The category
 * model's selection decides which records the preset model lists, and each preset row loads its
 * preset when pressed. Manager notifications go to followCurrentPreset and presetListChanged.
 * followCurrentPreset rereads the sorted category names, picks the category to show and selects
 * the current preset's row. presetListChanged keeps the shown category across a rescan.
 * Notifications from other threads are posted again to the message thread through a safe pointer,
 * so a window deleted in between is skipped.
 */
#include "PresetWindow.h"

#include "content/DisplayText.h"
#include "content/FallbackTypeface.h"

#include <algorithm>
#include <vector>

namespace
{
// Matched by exact text against the category names: while a row with this name is selected, the
// preset list keeps listing it instead of switching to the current preset's category.
const juce::String allCategoryName ("All");

constexpr int rowHeight = 18;
constexpr float rowFontPointHeight = 10.0f;
constexpr int presetTextX = 10;
constexpr int presetTextWidth = 200;
constexpr int categoryTextX = 5;
constexpr float cornerSize = 5.0f;
constexpr float outlineThickness = 0.5f;

// The lists' places as fractions of the panel's design size of 801 x 179.
const juce::Rectangle<float> categoryListArea (0.0f, 7.0f / 179.0f, 310.0f / 801.0f,
                                               172.0f / 179.0f);
// Its left edge equals the category list's width, so the separator drawn at the category list's
// right edge falls on the boundary between the lists; both lists start 7 units down and reach the
// panel's bottom.
const juce::Rectangle<float> presetListArea (310.0f / 801.0f, 7.0f / 179.0f, 489.0f / 801.0f,
                                             172.0f / 179.0f);

const juce::Colour transparentBackground (0x00ffffff);
const juce::Colour thumbColour (0xffc4c4c4);
constexpr float thumbHoverDarkening = 0.8f;
// Taken off every side of the thumb's rectangle, so the rounded thumb sits inside the scroll bar's
// track.
constexpr int thumbInset = 3;

// The blank row and an empty model have no name; an identifier cannot be empty.
juce::Identifier categoryId (const juce::String& name)
{
    return name.isEmpty() ? juce::Identifier() : juce::Identifier (name);
}

int findFile (const juce::Array<PresetRecord>& presets, const juce::File& file)
{
    // Returns the first record whose file equals the given one, or -1; records are matched by file
    // only, not by name.
    for (int index = 0; index < presets.size(); ++index)
        if (presets.getReference (index).file == file)
            return index;

    return -1;
}
} // namespace

//==============================================================================
PresetWindow::PresetModel::PresetListComp::PresetListComp (PresetManager& manager,
                                                           const PresetRecord& record)
    : font (FallbackTypeface::withFallback (juce::Font()))
    , preset (record)
    , presetManager (manager)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void PresetWindow::PresetModel::PresetListComp::mouseDown (const juce::MouseEvent&)
{
    // Loading makes the list follow the new preset, which may delete this row on the way.
    auto& manager = presetManager;
    const auto toLoad = preset;
    manager.loadPreset (toLoad);
}

void PresetWindow::PresetModel::PresetListComp::paint (juce::Graphics& g)
{
    g.setFont (font);
    // The colours are ARGB words that the model copies in on each refresh, so a colour change
    // shows only after the list's content is updated.
    g.setColour (juce::Colour (selected ? highlightedTextColour : textColour));
    // A scale of 0 lets the framework squeeze a long name to its default minimum first.
    g.drawFittedText (getRowText(), presetTextX, 0, presetTextWidth, getHeight(),
                      juce::Justification::centredLeft, 1, 0.0f);
}

juce::String PresetWindow::PresetModel::PresetListComp::getRowText() const
{
    return DisplayText::toLowerCase (preset.name.toString());
}

void PresetWindow::PresetModel::PresetListComp::resized()
{
    font = font.withPointHeight (rowFontPointHeight);
}

//==============================================================================
PresetWindow::PresetModel::PresetModel (PresetManager& manager)
    : category (manager.getCurrentPreset().category)
    , presetManager (manager)
    , presets (manager.getPresets (category))
{
    presetManager.addListener (this);
}

PresetWindow::PresetModel::~PresetModel()
{
    presetManager.removeListener (this);
}

int PresetWindow::PresetModel::getNumRows()
{
    return presets.size();
}

// Empty because every row is a PresetListComp that paints itself.
void PresetWindow::PresetModel::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}

juce::Component* PresetWindow::PresetModel::refreshComponentForRow (int row, bool selected,
                                                                    juce::Component* existing)
{
    // Rows past the records get no component, and any old one is deleted here, because the list
    // box hands over ownership of the component it passes in.
    if (!juce::isPositiveAndBelow (row, presets.size()))
    {
        delete existing;
        return nullptr;
    }

    const auto& record = presets.getReference (row);
    auto* rowComponent = dynamic_cast<PresetListComp*> (existing);

    // A component of another type cannot be reused, so it is replaced; a reused row then gets the
    // new record, selection and colours, whatever preset it showed before.
    if (rowComponent == nullptr)
    {
        delete existing;
        rowComponent = new PresetListComp (presetManager, record);
    }

    rowComponent->preset = record;
    rowComponent->selected = selected;
    rowComponent->textColour = textColour;
    rowComponent->highlightedTextColour = highlightedTextColour;
    // Rows are reused for different names, so the installed faces are looked up again for this
    // name before it is painted.
    FallbackTypeface::prepare (rowComponent->font, rowComponent->getRowText());
    rowComponent->repaint();
    return rowComponent;
}

void PresetWindow::PresetModel::setCategory (const juce::Identifier& newCategory)
{
    category = newCategory;
    // The records are fetched again on every call, so setting the same category again also picks
    // up files the manager has added or dropped.
    presets = presetManager.getPresets (category);
}

void PresetWindow::PresetModel::setColours (juce::Colour text, juce::Colour highlightedText)
{
    textColour = text.getARGB();
    highlightedTextColour = highlightedText.getARGB();
}

//==============================================================================
PresetWindow::CategoryModel::CategoryModel (PresetManager& manager, juce::ListBox& list)
    : presetList (list)
    , presetManager (manager)
{
    presetManager.addListener (this);
    sortedCategories = getSortedCategories();
}

PresetWindow::CategoryModel::~CategoryModel()
{
    presetManager.removeListener (this);
}

int PresetWindow::CategoryModel::getNumRows()
{
    // The last row stays blank.
    return presetManager.getNumCategories() + 1;
}

void PresetWindow::CategoryModel::paintListBoxItem (int row, juce::Graphics& g, int width,
                                                    int height, bool selected)
{
    g.setFont (font);
    g.setColour (juce::Colour (selected ? highlightedTextColour : textColour));

    // jmax keeps the width at zero for a row narrower than the text's left inset.
    g.drawFittedText (getRowText (row), categoryTextX, 0, juce::jmax (0, width - categoryTextX),
                      height, juce::Justification::centredLeft, 1, 1.0f);
}

void PresetWindow::CategoryModel::selectedRowsChanged (int lastRowSelected)
{
    // StringArray returns an empty string for an out-of-range index, so both the blank last row
    // and a cleared selection (-1) become the null category.
    const auto name = sortedCategories[lastRowSelected];
    const auto chosen = categoryId (name);

    // If the preset list holds some other model, the category change is ignored.
    auto* model = dynamic_cast<PresetModel*> (presetList.getModel());

    if (model == nullptr)
        return;

    model->setCategory (chosen);
    presetList.updateContent();

    const auto current = presetManager.getCurrentPreset();

    // The current preset's row is selected only where it can appear: under "All" or under its own
    // category. Choosing any other category, or one that does not hold that file, clears the
    // preset selection.
    if (name == allCategoryName || chosen == current.category)
    {
        if (const auto row = findFile (model->getPresets(), current.file); row >= 0)
        {
            presetList.selectRow (row);
            return;
        }
    }

    presetList.deselectAllRows();
}

juce::String PresetWindow::CategoryModel::getRowText (int row) const
{
    return juce::isPositiveAndBelow (row, sortedCategories.size())
               ? "- " + DisplayText::toLowerCase (sortedCategories[row])
               : juce::String();
}

juce::MouseCursor PresetWindow::CategoryModel::getMouseCursorForRow (int)
{
    return juce::MouseCursor::PointingHandCursor;
}

void PresetWindow::CategoryModel::presetListChanged()
{
    setCategoryNames (getSortedCategories());
}

void PresetWindow::CategoryModel::setFont (const juce::Font& newFont)
{
    font = newFont;
    // A change of font or of names changes which glyphs must be found, so the fallback faces are
    // prepared again after either.
    prepareNames();
}

void PresetWindow::CategoryModel::setCategoryNames (const juce::StringArray& names)
{
    sortedCategories = names;
    prepareNames();
}

void PresetWindow::CategoryModel::prepareNames()
{
    for (int row = 0; row < sortedCategories.size(); ++row)
        FallbackTypeface::prepare (font, getRowText (row));
}

juce::StringArray PresetWindow::CategoryModel::getSortedCategories() const
{
    const auto names = presetManager.getCategories();
    // Copied into a vector so that std::stable_sort can be used, which keeps the manager's order
    // for names the comparator ranks equal. Names are compared as identifiers, and an empty name
    // becomes the null identifier.
    std::vector<juce::String> sorted (names.begin(), names.end());

    std::stable_sort (
        sorted.begin(), sorted.end(),
        [] (const juce::String& a, const juce::String& b)
        { return CategoryComparator::compareElements (categoryId (a), categoryId (b)) < 0; });

    juce::StringArray result;
    for (const auto& name : sorted)
        result.add (name);

    return result;
}

void PresetWindow::CategoryModel::setColours (juce::Colour text, juce::Colour highlightedText)
{
    textColour = text.getARGB();
    highlightedTextColour = highlightedText.getARGB();
}

//==============================================================================
void PresetWindow::ScrollbarLnf::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar,
                                                int x, int y, int width, int height,
                                                bool isScrollbarVertical, int thumbStartPosition,
                                                int thumbSize, bool isMouseOver, bool)
{
    // On hover each channel moves 20% of the way toward white while alpha stays the same. For
    // thumbColour's channel of 196: 255 - (255 - 196) x 0.8 = 207.8, which the cast truncates to
    // 207.
    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId);

    if (isMouseOver)
    {
        const auto lighten = [] (juce::uint8 component) {
            return (juce::uint8) (int) (255.0f -
                                        (255.0f - (float) component) * thumbHoverDarkening);
        };

        colour = juce::Colour (lighten (colour.getRed()), lighten (colour.getGreen()),
                               lighten (colour.getBlue()), colour.getAlpha());
    }

    const auto thumb =
        (isScrollbarVertical ? juce::Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                             : juce::Rectangle<int> (thumbStartPosition, y, thumbSize, height))
            .reduced (thumbInset)
            .toFloat();

    g.setColour (colour);
    // A corner radius of half the width fully rounds the ends of a vertical thumb.
    g.fillRoundedRectangle (thumb, thumb.getWidth() * 0.5f);
}

//==============================================================================
PresetWindow::PresetWindow (PresetManager& manager)
    : presetManager (manager)
    // Names in scripts the default font lacks are drawn with installed faces.
    , font (FallbackTypeface::withFallback (juce::Font()))
    , presetModel (manager)
    , presetList ("Plugin Box", &presetModel)
    , categoryModel (manager, presetList)
    , categoryList ("Category Box", &categoryModel)
{
    // The backgrounds are transparent so that the panel's rounded fill from paint shows through
    // the lists.
    for (auto* list : {&categoryList, &presetList})
    {
        addAndMakeVisible (list);
        list->setColour (juce::ListBox::backgroundColourId, transparentBackground);
    }

    for (auto* list : {&categoryList, &presetList})
        list->getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, thumbColour);

    // The scroll bars draw through scrollbarLnf, which the destructor detaches before that member
    // is destroyed.
    for (auto* list : {&categoryList, &presetList})
        list->getVerticalScrollBar().setLookAndFeel (&scrollbarLnf);

    presetManager.addListener (this);

    categoryList.updateContent();
    categoryList.repaint();
    presetList.updateContent();
    presetList.repaint();

    // Selects the current preset's category and row straight away; on the message thread this runs
    // followCurrentPreset directly.
    currentPresetChanged (presetManager.getCurrentPreset());
}

PresetWindow::~PresetWindow()
{
    presetManager.removeListener (this);
    // Members are destroyed in reverse order, so scrollbarLnf goes before the list boxes, and the
    // scroll bars must stop pointing at it first.
    categoryList.getVerticalScrollBar().setLookAndFeel (nullptr);
    presetList.getVerticalScrollBar().setLookAndFeel (nullptr);
}

void PresetWindow::setTextColour (juce::Colour colour)
{
    textColour = colour;
    // Both colours go to both models each time, because the models store them as a pair.
    // updateContent pushes the colours into the existing preset rows, and repaint redraws the
    // category rows, which read the model as they paint.
    presetModel.setColours (textColour, highlightedTextColour);
    categoryModel.setColours (textColour, highlightedTextColour);
    presetList.updateContent();
    repaint();
}

void PresetWindow::setHighlightedTextColour (juce::Colour colour)
{
    highlightedTextColour = colour;
    presetModel.setColours (textColour, highlightedTextColour);
    categoryModel.setColours (textColour, highlightedTextColour);
    presetList.updateContent();
    repaint();
}

void PresetWindow::paint (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setColour (fillColour);
    g.fillRoundedRectangle (0.0f, 0.0f, width, height, cornerSize);

    g.setColour (outlineColour);
    // The outline is inset by half its 0.5 thickness so the stroke stays inside the component's
    // bounds.
    g.drawRoundedRectangle (0.25f, 0.25f, width - 0.5f, height - 0.5f, cornerSize,
                            outlineThickness);

    const auto separatorX = (float) categoryList.getRight();
    g.drawLine (separatorX, 0.5f, separatorX, height - 0.5f, outlineThickness);
}

void PresetWindow::resized()
{
    categoryList.setBoundsRelative (categoryListArea);
    categoryList.setRowHeight (rowHeight);
    // setFont also prepares the fallback faces for every category name in the new size.
    categoryModel.setFont (font.withPointHeight (rowFontPointHeight));
    presetList.setBoundsRelative (presetListArea);
    presetList.setRowHeight (rowHeight);

    // Selections made before the lists had a size could not scroll.
    scrollSelectionIntoView();
}

void PresetWindow::scrollSelectionIntoView()
{
    for (auto* list : {&categoryList, &presetList})
        if (const auto row = list->getSelectedRow(); row >= 0)
            list->scrollToEnsureRowIsOnscreen (row);
}

void PresetWindow::currentPresetChanged (const PresetRecord& preset)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        followCurrentPreset (preset);
        return;
    }

    // A host restoring its state tells us on its own thread. By the time the message thread
    // gets here the current preset may have moved on, so the model's latest is shown.
    juce::MessageManager::callAsync (
        [window = safeThis]
        {
            if (auto* self = window.getComponent())
                self->followCurrentPreset (self->presetManager.getCurrentPreset());
        });
}

void PresetWindow::followCurrentPreset (const PresetRecord& current)
{
    // The row names are refreshed with the list they are matched against, so a category
    // that a rescan just added cannot leave a row showing one name and listing another.
    const auto categories = categoryModel.getSortedCategories();
    categoryModel.setCategoryNames (categories);
    categoryList.updateContent();

    // Without a match the first category is shown; when there are no categories, the empty name
    // gives the null category.
    auto shown = categories.isEmpty() ? juce::String() : categories[0];

    // getSelectedRow gives -1 when nothing is selected, and StringArray returns an empty string
    // for that index, so "All" stays shown only while its row is actually selected.
    if (categories[categoryList.getSelectedRow()] == allCategoryName)
    {
        shown = allCategoryName;
    }
    else
    {
        // Names that differ only in case are different categories: the exact one wins.
        const auto currentCategory = current.category.toString();
        // With categories "Pads" and "pads", a preset in "pads" selects row 1. A preset in "PADS"
        // has no exact match, so the case-blind search takes the first one, "Pads".
        auto match = categories.indexOf (currentCategory);

        if (match < 0)
            match = categories.indexOf (currentCategory, true);

        if (match >= 0)
        {
            // selectRow notifies the category model only when the selection changes, so the preset
            // model's category is also set directly below.
            categoryList.selectRow (match);
            shown = categories[match];
        }
    }

    categoryList.updateContent();
    presetModel.setCategory (categoryId (shown));
    presetList.updateContent();

    // If the current preset's file is not among the shown records, the first category is selected
    // and no preset row is.
    if (const auto row = findFile (presetModel.getPresets(), current.file); row >= 0)
    {
        presetList.selectRow (row);
        return;
    }

    categoryList.selectRow (0);
    presetList.deselectAllRows();
    categoryList.repaint();
}

void PresetWindow::presetListChanged()
{
    categoryModel.presetListChanged();
    categoryList.updateContent();

    // The shown category keeps its selection under its name, wherever the rescan moved its
    // row, and its preset list is fetched again so that new files appear and gone ones go.
    const auto& names = categoryModel.getCategoryNames();
    const auto shown = presetModel.getCategory();
    // The null category belongs to the row just past the names, which is the blank one.
    const auto row = shown.isNull() ? names.size() : names.indexOf (shown.toString());

    // If the shown category is gone after the rescan, the window falls back to following the
    // current preset. If its row is already the only selection, selectRow would not notify, so the
    // model is told directly. Otherwise selectRow moves the selection and the model is notified
    // that way.
    if (row < 0)
        followCurrentPreset (presetManager.getCurrentPreset());
    else if (categoryList.getNumSelectedRows() == 1 && categoryList.isRowSelected (row))
        categoryModel.selectedRowsChanged (row);
    else
        categoryList.selectRow (row);

    categoryList.repaint();
    presetList.updateContent();
    presetList.repaint();
}

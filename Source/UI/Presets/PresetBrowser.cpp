/*
 * Runs the preset browser as a view over the manager's presets. The view, bank, type, search and
 * sort choices are gathered by viewState, from which rebuild gets `rows`, a list of manager
 * indices that the list box shows through this class as its model. A click or Return goes to load,
 * which loads a preset or, in a list of types or banks, opens that group and rebuilds. The
 * selection is remembered by preset identity, since row numbers change with each filter or sort.
 * Changes in the manager's catalog arrive as listener calls and refill the filters before the
 * rows.
 */
#include "UI/Presets/PresetBrowser.h"

#include "UI/Dialogs/PresetDialog.h"
#include "UI/Look/Fonts.h"
#include "UI/Presets/PresetBrowserFilters.h"
#include "UI/Presets/PresetBrowserLayout.h"
#include "UI/Presets/PresetBrowserRows.h"
#include "UI/Presets/PresetBrowserSettings.h"
#include "UI/SettingsMenu/XdgOpen.h"

namespace vornith::ui
{
namespace layout = presetBrowserLayout;

namespace
{
// Both arrays are read by position. A column's index is also its sortColumn value, and
// sidebarCaptions runs parallel to sidebarFilterIds, so a change of order in one has to be made in
// the other.
constexpr const char* columnCaptions[5] { "NAME", "AUTHOR", "BANK", "TYPE", "FAVORITE" };
constexpr const char* sidebarCaptions[5] { "All Presets", "Favorites", "Types", "Signature Presets", "User Presets" };

bool isKnownView (int view)
{
    for (const auto known : { presetViews::all, presetViews::favourites, presetViews::user, presetViews::banks,
                              presetViews::signature, presetViews::types })
        if (view == known)
            return true;

    return false;
}

juce::String columnId (int column)
{
    return column == presetSortColumns::favourite ? "preset.browser.favorite-heading"
                                                  : "preset.browser.column." + juce::String (column);
}
} // namespace

PresetBrowser::PresetBrowser (state::PresetManager& presetManager, const juce::File& favouritesFile,
                              const PresetBrowserState& restored)
    : manager (presetManager),
      favourites (favouritesFile == juce::File() ? settingsFile() : favouritesFile, settingsOptions())
{
    setComponentID ("quarmelo.preset-browser");
    panel.setLookAndFeel (&look);
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    revealFolder = [] (const juce::File& folder) { return startXdgOpen (folder.getFullPathName()); };

    addChildren();
    setUpSearch();
    setUpButtons();
    setUpColumns();
    setUpSidebar();
    // Comes after the set-up calls because it fills the filters and selects a row, which needs the
    // list's model and the sidebar in place. The manager's listener is added last, so a catalog
    // change reaches a browser that is already filled.
    restore (restored);

    manager.listeners.add (this);
}

PresetBrowser::~PresetBrowser()
{
    // The dialog and the panel let go of the look, and the list of its model, before the members
    // are destroyed. Without the removal from the listeners the manager would go on calling a
    // browser that is gone.
    if (dialog != nullptr)
        dialog->setLookAndFeel (nullptr);

    manager.listeners.remove (this);
    results.setModel (nullptr);
    panel.setLookAndFeel (nullptr);
}

//==============================================================================
juce::File PresetBrowser::settingsFile()
{
    return PresetFavourites::settingsFile();
}

juce::PropertiesFile::Options PresetBrowser::settingsOptions()
{
    return PresetFavourites::settingsOptions();
}

// Static, so presets can be stepped through from a kept PresetBrowserState while no browser is
// open.
bool PresetBrowser::loadAdjacent (state::PresetManager& presetManager, const PresetBrowserState& browserState,
                                  bool forward, const juce::File& favouritesFile)
{
    return PresetFavourites::loadAdjacent (presetManager, browserState, forward, favouritesFile);
}

//==============================================================================
void PresetBrowser::addChildren()
{
    addAndMakeVisible (panel);

    for (auto* child : std::initializer_list<juce::Component*> { &search, &shuffleButton, &closeButton, &typeFilter,
                                                                 &oneNoteButton, &bankViewport, &openFolderButton,
                                                                 &libraryActionsButton, &pencil, &results, &star })
        panel.addAndMakeVisible (child);

    for (auto& column : columnButtons)
        panel.addAndMakeVisible (column);

    // These buttons go into the sidebar rather than the panel because the sidebar is what
    // bankViewport scrolls. The bank buttons join them in refreshFilters.
    for (auto& button : sidebarButtons)
        sidebar.addAndMakeVisible (button);
}

void PresetBrowser::setUpSearch()
{
    search.setComponentID ("preset.browser.search");
    search.setTextToShowWhenEmpty ("Search presets...", juce::Colour (0xFF949B9C));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF20201F));
    search.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFDCE0DE));
    search.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF3C3B3A));
    search.setFont (menuFont (9.0f, false));
    search.setIndents (12, 8);
    search.onTextChange = [this] { rebuild(); };

    // The field keeps Return and Escape for itself; while typing they still
    // load the selected preset and close the browser.
    search.onReturnKey = [this] { load (selectedRow()); };
    search.onEscapeKey = [this] {
        if (onClose)
            onClose();
    };
}

void PresetBrowser::setUpButtons()
{
    closeButton.setComponentID ("preset.browser.close");
    closeButton.setButtonText ("Close");
    closeButton.setTitle ("Close preset browser");
    closeButton.setTooltip ("Close preset browser");
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };

    shuffleButton.setComponentID ("preset.browser.shuffle");
    shuffleButton.setTitle ("Shuffle filtered presets");
    shuffleButton.setTooltip ("Load a random preset from these filtered results");
    shuffleButton.onClick = [this] { shuffleFiltered(); };

    oneNoteButton.setComponentID ("preset.browser.one-note");
    oneNoteButton.setTitle ("One Note Engine");
    oneNoteButton.setTooltip ("Turn the One Note Engine on or off while browsing presets");
    oneNoteButton.onClick = [this] {
        if (onToggleOneNote)
            onToggleOneNote();

        // Reads the state back from the owner instead of flipping the button, so the caption stays
        // right when the toggle had no effect.
        refreshOneNoteState();
    };
    refreshOneNoteState();

    typeFilter.setComponentID ("preset.browser.type");
    typeFilter.setJustificationType (juce::Justification::centred);
    typeFilter.onChange = [this] { rebuild(); };

    openFolderButton.setComponentID ("preset.browser.open-user-folder");
    openFolderButton.setButtonText ("OPEN USER FOLDER");
    openFolderButton.setTooltip ("Open user presets folder");
    openFolderButton.onClick = [this] { revealUserFolder(); };

    libraryActionsButton.setComponentID ("preset.browser.library-actions");
    libraryActionsButton.setButtonText ("LIBRARY ACTIONS");
    libraryActionsButton.onClick = [this] { showLibraryActions (selectedRow()); };

    pencil.setComponentID ("preset.browser.edit-metadata");
    pencil.setTooltip ("Edit preset name, category, bank, author and description");
    // Passes the identity that updateInspector last recorded rather than a row number, which could
    // point at another preset after a rebuild.
    pencil.onClick = [this] { editPresetCopy (selectedIdentity); };

    results.setComponentID ("preset.browser.results");
    results.setModel (this);
    results.setRowHeight (layout::rowHeight);
    results.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xFF121211));

    star.setComponentID ("preset.browser.favorite");
    star.setButtonText ("FAVORITE");
    star.onClick = [this] { toggleFavorite (selectedRow()); };

    panel.onPaint = [this] (juce::Graphics& g) { paintContent (g); };
}

void PresetBrowser::setUpColumns()
{
    for (int column = 0; column < (int) columnButtons.size(); ++column)
    {
        auto& button = columnButtons[(size_t) column];
        button.setComponentID (columnId (column));
        button.setButtonText (columnCaptions[column]);
        button.onClick = [this, column] { onColumnClicked (column); };
    }

    columnButtons[presetSortColumns::favourite].setTooltip ("Sort by favorite");
}

void PresetBrowser::setUpSidebar()
{
    for (int index = 0; index < (int) sidebarButtons.size(); ++index)
    {
        auto& button = sidebarButtons[(size_t) index];
        button.setComponentID ("preset.browser.filter." + juce::String (sidebarFilterIds[(size_t) index]));
        button.setButtonText (sidebarCaptions[index]);
        button.onClick = [this, index] { onSidebarClicked (index); };
    }

    bankViewport.setComponentID ("preset.browser.banks");
    // The false keeps ownership here: the viewport must not delete the sidebar, which is a member
    // of the browser.
    bankViewport.setViewedComponent (&sidebar, false);
    bankViewport.setScrollBarsShown (true, false);
    bankViewport.setScrollBarThickness (5);
    sidebar.onPaint = [this] (juce::Graphics& g) { paintSidebar (g); };
}

void PresetBrowser::restore (const PresetBrowserState& restored)
{
    // Restored values are checked before use: an unknown view becomes the list of all presets, and
    // a sort column outside the five is moved to the nearest one, so 9 becomes 4.
    view = isKnownView (restored.view) ? restored.view : presetViews::all;
    sortColumn = juce::jlimit (0, 4, restored.sortColumn);
    sortAscending = restored.sortAscending;
    showHidden = restored.showHidden;
    bankFilter = restored.bankFilter;
    selectedIdentity = restored.selectedIdentity;

    // The list of banks is a place to pass through, not to come back to.
    if (view == presetViews::banks && bankFilter.isEmpty())
        view = presetViews::all;

    // Set without a notification, since onTextChange would rebuild the rows before the filters
    // below are filled.
    search.setText (restored.searchText, false);
    refreshFilters();

    // Starts at 1 to pass over "All Types" at index 0. That entry was selected by refreshFilters
    // and stays so when the saved type is no longer offered.
    for (int item = 1; item < typeFilter.getNumItems(); ++item)
        if (typeFilter.getItemText (item) == restored.typeFilter)
            typeFilter.setSelectedItemIndex (item, juce::dontSendNotification);

    rebuild();

    // The positions are just noted here. The browser has no size during construction, so its
    // viewports could not scroll yet; applyPendingScroll uses them at the first layout with a real
    // size.
    savedListPosition = restored.listPosition;
    savedSidebarPosition = restored.sidebarPosition;
    restorePending = true;
}

//==============================================================================
PresetBrowserState PresetBrowser::viewState() const
{
    // Serves two purposes: rebuild hands it to presetBrowserRows as the query, and it has the form
    // that restore takes when the browser is opened again.
    PresetBrowserState state;
    state.searchText = search.getText();
    state.bankFilter = bankFilter;
    // Id 1 is "All Types" and 0 means that nothing is selected; both are stored as an empty
    // string. Real type names start at id 2.
    state.typeFilter = typeFilter.getSelectedId() >= 2 ? typeFilter.getText() : juce::String();
    state.selectedIdentity = selectedIdentity;
    state.view = view;
    state.sortColumn = sortColumn;
    state.sortAscending = sortAscending;
    state.showHidden = showHidden;
    state.listPosition = results.getViewport()->getViewPosition();
    state.sidebarPosition = bankViewport.getViewPosition();
    return state;
}

void PresetBrowser::refreshOneNoteState()
{
    // Depends on the callbacks set at the time of the call, so it has to run again once the owner
    // has set or changed them. Without onToggleOneNote the button is disabled, and without
    // isOneNoteEnabled it reads OFF.
    const auto enabled = isOneNoteEnabled ? isOneNoteEnabled() : false;
    oneNoteButton.setEnabled (onToggleOneNote != nullptr);
    oneNoteButton.setToggleState (enabled, juce::dontSendNotification);
    oneNoteButton.setButtonText (enabled ? "ONE NOTE: ON" : "ONE NOTE: OFF");
}

PresetBrowserListKind PresetBrowser::listKind() const
{
    return presetListKind (view, bankFilter, typeFilter.getSelectedId());
}

bool PresetBrowser::isBanksGroupList() const
{
    return listKind() == PresetBrowserListKind::bankGroups;
}

bool PresetBrowser::isTypesGroupList() const
{
    return listKind() == PresetBrowserListKind::typeGroups;
}

int PresetBrowser::selectedRow() const
{
    // Gives -1 when nothing is selected; load, toggleFavorite and updateInspector reject that with
    // their range check.
    return results.getSelectedRow (0);
}

//==============================================================================
void PresetBrowser::refreshFilters()
{
    // Clearing the box loses the choice, so its text is kept and looked up again among the new
    // items; a type that has gone falls back to "All Types". The changes send no notification, as
    // onChange would rebuild halfway through. Both callers rebuild afterwards.
    const auto rememberedType = typeFilter.getText();
    typeFilter.clear (juce::dontSendNotification);
    typeFilter.addItem ("All Types", 1);
    typeFilter.addItemList (presetTypeFilterNames (manager, showHidden), 2);
    typeFilter.setSelectedId (1, juce::dontSendNotification);

    for (int item = 1; item < typeFilter.getNumItems(); ++item)
        if (typeFilter.getItemText (item) == rememberedType)
            typeFilter.setSelectedItemIndex (item, juce::dontSendNotification);

    for (auto& button : bankButtons)
        sidebar.removeChildComponent (button.get());

    bankButtons.clear();

    for (const auto& bank : presetBankButtonNames (manager, showHidden))
    {
        auto button = std::make_unique<BankButton> (bank);
        button->onClick = [this, bank] { showBanks (bank); };
        // `target` points at the button that owns this callback, so the pointer and the callback
        // end together when bankButtons is cleared.
        button->onContextClick = [this, bank, target = button.get()] { showBankActions (bank, target); };
        sidebar.addAndMakeVisible (*button);
        bankButtons.push_back (std::move (button));
    }

    // Gives the new bank buttons their places and the sidebar the height that goes with their
    // number.
    resized();
}

void PresetBrowser::rebuild()
{
    // A copy is needed because updateContent can drop the selection and so call
    // selectedRowsChanged, whose updateInspector overwrites selectedIdentity. With no identity
    // recorded, the manager's current preset is looked for instead.
    auto identity = selectedIdentity;

    if (identity.isEmpty())
        if (const auto current = manager.getCurrentIndex(); juce::isPositiveAndBelow (current, manager.getNumPresets()))
            identity = manager.getPreset (current).identity;

    // Has to be replaced before updateContent, which asks getNumRows for the new length.
    rows = presetBrowserRows (manager, favourites, viewState());
    shuffleButton.setEnabled (listKind() == PresetBrowserListKind::presets && ! rows.empty());

    results.updateContent();

    // A row that is not listed keeps whatever the list still has selected.
    if (const auto row = rowOfIdentity (identity); row >= 0)
        results.selectRow (row);

    // Called directly as well, since the list reports no change when the same row number stays
    // selected, although another preset may now stand in that row.
    updateInspector();
    updateCaptionsAndToggles();
}

void PresetBrowser::showChosenView()
{
    // Another list starts from its top; when the selected row has to be
    // scrolled into view, the list rests on a whole row, never part of one.
    auto& viewport = *results.getViewport();
    viewport.setViewPosition (0, 0);
    rebuild();

    const int scrolled = viewport.getViewPositionY();
    // Rounds up to the next row edge: with rows 20 high, a position of 45 gives (45 + 19) / 20 *
    // 20 = 60, while 40 stays 40. lastPosition then caps it at the end of the list and is 0 when
    // the content is shorter than the view.
    const int onWholeRow = (scrolled + layout::rowHeight - 1) / layout::rowHeight * layout::rowHeight;
    const int lastPosition = std::max (0, viewport.getViewedComponent()->getHeight() - viewport.getViewHeight());
    viewport.setViewPosition (0, std::min (onWholeRow, lastPosition));
}

int PresetBrowser::rowOfIdentity (const juce::String& identity) const
{
    if (identity.isEmpty())
        return -1;

    // Counts down from the last row, so if an identity were listed twice the lower row would be
    // found. Empty rows end the loop at once and give -1.
    for (int row = (int) rows.size(); --row >= 0;)
        if (manager.getPreset (rows[(size_t) row]).identity == identity)
            return row;

    return -1;
}

void PresetBrowser::updateCaptionsAndToggles()
{
    const auto kind = listKind();
    columnButtons[0].setButtonText (kind == PresetBrowserListKind::typeGroups   ? "TYPE"
                                    : kind == PresetBrowserListKind::bankGroups ? "BANK"
                                                                    : "NAME");

    for (size_t column = 1; column < columnButtons.size(); ++column)
        columnButtons[column].setVisible (kind == PresetBrowserListKind::presets);

    // Disabled in the list of banks, where a row stands for a whole bank rather than for a preset
    // of one type.
    typeFilter.setEnabled (! (view == presetViews::banks && bankFilter.isEmpty()));

    // With a bank chosen, the fixed buttons are all off and the loop below lights the button of
    // that bank.
    for (size_t index = 0; index < sidebarButtons.size(); ++index)
        sidebarButtons[index].setToggleState (view == sidebarFilterIds[index] && bankFilter.isEmpty(),
                                              juce::dontSendNotification);

    for (auto& button : bankButtons)
        button->setToggleState (button->getButtonText() == bankFilter, juce::dontSendNotification);
}

void PresetBrowser::onColumnClicked (int column)
{
    // Has to compare with the old sortColumn before that is overwritten. Sorted ascending by
    // column 0, a click on 0 turns it to descending, and a click on 2 then sorts ascending by
    // column 2.
    sortAscending = column == sortColumn ? ! sortAscending : true;
    sortColumn = column;
    rebuild();

    if (onSortChanged)
        onSortChanged();
}

void PresetBrowser::onSidebarClicked (int index)
{
    view = sidebarFilterIds[(size_t) index];
    bankFilter.clear();

    // A type picked earlier would narrow the Types view, so it is reset here. The other views keep
    // it, together with the search text.
    if (view == presetViews::types)
        typeFilter.setSelectedId (1, juce::dontSendNotification);

    showChosenView();
}

void PresetBrowser::showBanks (const juce::String& bank)
{
    view = presetViews::banks;
    bankFilter = bank;
    showChosenView();
}

//==============================================================================
void PresetBrowser::load (int row)
{
    // Covers the -1 of an empty selection, which Return and the search field pass on unchecked.
    if (! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    if (listKind() == PresetBrowserListKind::presets)
        loadPresetRow (row);
    else
        openGroup (row);
}

void PresetBrowser::openGroup (int row)
{
    // In a group list each row holds the index of one preset that stands for its group, and that
    // preset's type or bank becomes the new filter.
    const auto entry = manager.getPreset (rows[(size_t) row]);

    if (listKind() == PresetBrowserListKind::typeGroups)
    {
        const auto type = presetTypeText (entry);

        // Selected without a notification because showChosenView below does the rebuild, and also
        // moves the list back to its top.
        for (int item = 1; item < typeFilter.getNumItems(); ++item)
            if (typeFilter.getItemText (item) == type)
                typeFilter.setSelectedItemIndex (item, juce::dontSendNotification);
    }
    else
    {
        bankFilter = entry.bank;
    }

    showChosenView();
}

void PresetBrowser::loadPresetRow (int row)
{
    if (! manager.loadPreset (rows[(size_t) row]))
    {
        // A failed load leaves the browser open with the manager's reason as its status, and the
        // owner is not told of a load.
        statusText = manager.lastError;
        updateInspector();
        return;
    }

    statusText.clear();

    // The owner may close the browser once it hears of the load.
    const juce::Component::SafePointer<PresetBrowser> alive (this);

    if (onPresetLoaded)
        onPresetLoaded();

    if (alive != nullptr)
        updateInspector();
}

void PresetBrowser::shuffleFiltered()
{
    if (listKind() != PresetBrowserListKind::presets || rows.empty())
        return;

    const auto row = pickShuffleRow (rows, manager.getCurrentIndex(), *shuffleRandom);
    // Selected before loading, so the inspector already shows the picked preset, also when loading
    // it then fails.
    results.selectRow (row);
    load (row);
}

void PresetBrowser::updateInspector()
{
    const auto row = selectedRow();
    const bool presetList = listKind() == PresetBrowserListKind::presets;
    const bool valid = juce::isPositiveAndBelow (row, (int) rows.size());
    const auto entry = valid ? manager.getPreset (rows[(size_t) row]) : state::PresetManager::Entry {};

    star.setVisible (presetList);
    star.setEnabled (presetList && valid);
    pencil.setEnabled (star.isEnabled());
    star.favourite = star.isEnabled() && isFavouritePreset (favourites, entry.identity);
    // Follows the selection in group lists too. With no valid row it becomes empty, which makes
    // the next rebuild look for the manager's current preset.
    selectedIdentity = valid ? entry.identity : juce::String();

    star.repaint();
    panel.repaint();
}

void PresetBrowser::toggleFavorite (int row)
{
    if (listKind() != PresetBrowserListKind::presets || ! juce::isPositiveAndBelow (row, (int) rows.size()))
        return;

    const auto identity = manager.getPreset (rows[(size_t) row]).identity;
    const bool favourite = ! isFavouritePreset (favourites, identity);

    if (! PresetFavourites::setFavourite (favourites, identity, favourite))
    {
        // The star shows what was asked for; the file is left alone, also
        // when the browser closes, so another process's stars survive.
        favourites.setValue (identity, favourite);
        // setValue marks the settings as changed, and a PropertiesFile writes pending changes when
        // it is destroyed, so the mark has to be cleared after it.
        favourites.setNeedsToBeSaved (false);
        statusText = presetBrowserTexts::favouriteNotSaved;
    }

    // Both are read before rebuild, which can drop the row and scroll the list. If the last of 5
    // rows goes, row 4 no longer exists, nothing is selected, and jlimit (0, 3, 4) picks row 3.
    // For a row further up the list keeps its row number, now held by the next preset.
    const auto scrolled = results.getViewport()->getViewPosition();
    const auto remembered = selectedRow();
    rebuild();

    // Unstarring in Favorites removes the row: keep the cursor where it was.
    if (results.getNumSelectedRows() == 0 && ! rows.empty())
        results.selectRow (juce::jlimit (0, (int) rows.size() - 1, remembered));

    // Comes last because selectRow scrolls the list to the row it selects.
    results.getViewport()->setViewPosition (scrolled);
}

void PresetBrowser::revealUserFolder()
{
    const auto folder = manager.getUserFolder();

    // Creates the folder first, since a user who has not saved anything may not have one yet. An
    // existing folder counts as success.
    if (const auto created = folder.createDirectory(); created.failed())
    {
        statusText = "Could not open " + folder.getFullPathName() + ": " + created.getErrorMessage();
        panel.repaint();
        return;
    }

    if (revealFolder)
        revealFolder (folder);
}

//==============================================================================
void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    // A click on the dimmed editor around the panel closes the browser.
    if (! panel.getBoundsInParent().contains (e.getPosition()) && onClose)
        onClose();
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onClose)
            onClose();

        // True even without an onClose, so the key goes no further up to the parents.
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        load (selectedRow());
        return true;
    }

    return false;
}

void PresetBrowser::resized()
{
    // The panel keeps one fixed size, the children are placed in its own coordinates, and the
    // transform fits the whole to the browser. That is why mouseDown tests getBoundsInParent,
    // which takes the transform into account.
    panel.setBounds (0, 0, layout::panelWidth, layout::panelHeight);
    panel.setTransform (layout::panelTransform (getWidth(), getHeight()));

    search.setBounds (layout::search);
    shuffleButton.setBounds (layout::shuffle);
    closeButton.setBounds (layout::close);
    typeFilter.setBounds (layout::typeFilter);
    oneNoteButton.setBounds (layout::oneNote);
    bankViewport.setBounds (layout::banks);
    openFolderButton.setBounds (layout::openFolder);
    libraryActionsButton.setBounds (layout::libraryActions);
    pencil.setBounds (layout::pencil);
    results.setBounds (layout::results);
    star.setBounds (layout::star);

    for (size_t column = 0; column < columnButtons.size(); ++column)
        columnButtons[column].setBounds (layout::columns[column]);

    // The sidebar needs its full height before the pending scroll, as a viewport limits its
    // position to the size of its content.
    layOutSidebar();
    applyPendingScroll();
}

void PresetBrowser::layOutSidebar()
{
    sidebar.setBounds (0, 0, layout::sidebarWidth, layout::sidebarHeight ((int) bankButtons.size()));

    for (size_t index = 0; index < sidebarButtons.size(); ++index)
        sidebarButtons[index].setBounds (0, layout::sidebarButtonY[index], layout::sidebarWidth,
                                         layout::sidebarButtonHeight);

    for (size_t k = 0; k < bankButtons.size(); ++k)
        bankButtons[k]->setBounds (0, layout::bankButtonY ((int) k), layout::sidebarWidth,
                                   layout::sidebarButtonHeight);
}

void PresetBrowser::applyPendingScroll()
{
    // resized also runs when the window or the catalog changes. The flag lets the saved positions
    // be applied once, so later layouts leave the user's own scrolling alone.
    if (! restorePending || getWidth() < 1 || getHeight() < 1)
        return;

    results.getViewport()->setViewPosition (savedListPosition);
    bankViewport.setViewPosition (savedSidebarPosition);
    restorePending = false;
}

void PresetBrowser::parentSizeChanged()
{
    // Covers the whole parent, so that clicks beside the panel land on the browser and can close
    // it.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

//==============================================================================
bool PresetBrowser::isInterestedInFileDrag (const juce::StringArray& files)
{
    return isAcceptedPresetDrop (files);
}

void PresetBrowser::filesDropped (const juce::StringArray& files, int, int)
{
    if (! isAcceptedPresetDrop (files))
        return;

    const juce::File file (files[0]);

    // An owner that has set onImportFile takes over the import and its messages. Otherwise the
    // browser imports the file itself and shows the outcome in its status text.
    if (onImportFile)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        onImportFile (file);
        return;
    }

    importDroppedBank (file);
}

void PresetBrowser::importDroppedBank (const juce::File& file)
{
    statusText = presetBrowserTexts::importing;
    // The browser may be closed before the import reports back, so the callback holds a
    // SafePointer, which turns null then, instead of `this`.
    const juce::Component::SafePointer<PresetBrowser> alive (this);

    manager.importBankAsync (file, [alive] (bool success, const juce::String& message) {
        if (alive == nullptr)
            return;

        alive->statusText = success ? presetBrowserTexts::imported : message;
        alive->panel.repaint();
    });

    panel.repaint();
}

//==============================================================================
int PresetBrowser::getNumRows()
{
    return (int) rows.size();
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    const auto valid = juce::isPositiveAndBelow (row, (int) rows.size());

    // load and toggleFavorite check the row again themselves. The bankActions case indexes `rows`
    // directly, so presetListClick must give it for a valid row only.
    switch (presetListClick (listKind(), isContextClick (e.mods), e.x, valid))
    {
        case PresetListClick::open: load (row); break;
        case PresetListClick::toggleFavourite: toggleFavorite (row); break;
        case PresetListClick::bankActions: showBankActions (manager.getPreset (rows[(size_t) row]).bank, &results); break;
        case PresetListClick::libraryActions: showLibraryActions (row); break;
    }
}

void PresetBrowser::returnKeyPressed (int row)
{
    load (row);
}

void PresetBrowser::selectedRowsChanged (int)
{
    updateInspector();
}

void PresetBrowser::presetCatalogChanged()
{
    // The filters come first because rebuild reads the chosen type from them; a type that has
    // vanished is back at "All Types" by then.
    refreshFilters();
    rebuild();
}

void PresetBrowser::presetScanStateChanged()
{
    // A change in scanning alone leaves the rows as they are, so drawing the panel again is
    // enough.
    panel.repaint();
}

//==============================================================================
void PresetBrowser::Content::paint (juce::Graphics& g)
{
    if (onPaint)
        onPaint (g);
}

PresetBrowser::BankButton::BankButton (const juce::String& bank) : juce::TextButton (bank)
{
    setComponentID ("preset.browser.bank." + bank);
}

void PresetBrowser::BankButton::mouseDown (const juce::MouseEvent& e)
{
    // A context click is kept from TextButton altogether, so the button neither looks pressed nor
    // calls onClick, which would switch to the bank.
    contextClickHeld = isContextClick (e.mods);

    if (! contextClickHeld)
    {
        juce::TextButton::mouseDown (e);
        return;
    }

    if (onContextClick)
        onContextClick();
}

void PresetBrowser::BankButton::mouseUp (const juce::MouseEvent& e)
{
    // Reads and clears the flag in one step: the release belonging to a context click is dropped,
    // and the next ordinary click gets through again.
    if (std::exchange (contextClickHeld, false))
        return;

    juce::TextButton::mouseUp (e);
}
} // namespace vornith::ui

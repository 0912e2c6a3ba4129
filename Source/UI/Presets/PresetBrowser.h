#pragma once

#include "State/Presets/PresetManager.h"
#include "UI/Presets/PresetBrowserListRules.h"
#include "UI/Presets/PresetBrowserLook.h"
#include "UI/Presets/PresetBrowserPainting.h"
#include "UI/Presets/PresetLibraryActions.h"
#include "UI/Presets/PresetBrowserState.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::ui
{
/** The full-window preset browser: a 1056 x 510 design panel scaled over a
    dimmed editor, with search, views, sound banks, a type filter, sortable
    columns, the results list, a detail area and the library commands. It
    owns no catalogue: rows come from the preset manager through
    `presetBrowserRows`, and everything its owner must do goes through the
    seven callbacks. Message thread only. */
class PresetBrowser : public juce::Component,
                      public juce::ListBoxModel,
                      public state::PresetManager::Listener,
                      public juce::FileDragAndDropTarget
{
public:
    /** The look of the panel, its buttons and its popup menus. */
    using FlatLook = PresetBrowserLook;

    /** A plain child whose painting is handed to its owner. */
    class Content : public juce::Component
    {
    public:
        std::function<void (juce::Graphics&)> onPaint;
        void paint (juce::Graphics& g) override;
    };

    /** The detail area's favourite button. */
    class StarButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        void paintButton (juce::Graphics&, bool hovered, bool pressed) override;

        /** The shown preset is a favourite. */
        bool favourite = false;
    };

    /** Opens the edit-details dialog of the selected preset. */
    class PencilButton : public juce::TextButton
    {
    public:
        using juce::TextButton::TextButton;
        void paintButton (juce::Graphics&, bool hovered, bool pressed) override;
    };

    /** A sound bank in the sidebar. A right or control click asks for the
        bank's menu and never counts as a click of the button. */
    class BankButton : public juce::TextButton
    {
    public:
        explicit BankButton (const juce::String& bank);

        std::function<void()> onContextClick;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        bool contextClickHeld = false;
    };

    /** The view of each sidebar button, top to bottom as created. */
    static constexpr std::array<int, 5> sidebarFilterIds { 0, 1, 7, 6, 4 };

    /** Opens `favouritesFile` (none: `settingsFile()`) and restores `restored`;
        registers with the manager last. */
    PresetBrowser (state::PresetManager& manager, const juce::File& favouritesFile,
                   const PresetBrowserState& restored);
    ~PresetBrowser() override;

    //==============================================================================
    // The owner's side: set after construction; unset ones are skipped.
    std::function<void()> onClose;
    std::function<void()> onPresetLoaded;
    std::function<void()> onSaveRequested;
    std::function<void()> onSortChanged;
    std::function<bool()> isOneNoteEnabled;
    std::function<void()> onToggleOneNote;
    std::function<void (const juce::File&)> onImportFile;

    /** Shows a folder in the desktop's file browser; the desktop opener by
        default, replaced in tests. */
    std::function<bool (const juce::File&)> revealFolder;

    /** Shuffle draws from `source` (which must outlive the browser) instead
        of the system's random numbers. */
    void useShuffleRandom (juce::Random& source) { shuffleRandom = &source; }

    //==============================================================================
    // The favourites file, shared with the preset bar's previous/next.
    static juce::File settingsFile();
    static juce::PropertiesFile::Options settingsOptions();
    static bool loadAdjacent (state::PresetManager& manager, const PresetBrowserState& browserState, bool forward,
                              const juce::File& favouritesFile = {});

    //==============================================================================
    /** What the browser shows, for the owner to keep until the next opening. */
    PresetBrowserState viewState() const;
    void refreshOneNoteState();

    void refreshFilters();
    void rebuild();
    void load (int row);
    void shuffleFiltered();
    void updateInspector();
    void toggleFavorite (int row);
    void revealUserFolder();

    //==============================================================================
    // Library and bank commands (PresetLibraryActions).
    void showLibraryActions (int row);
    void editPresetCopy (const juce::String& identity);
    void deletePreset (const juce::String& identity);
    void exportCuratedLibrary (const juce::String& bank);
    void showBankActions (const juce::String& bank, juce::Component* target);
    void confirmDeleteBank (const juce::String& bank);

    //==============================================================================
    // Painting (PresetBrowserLook, PresetBrowserPainting).
    void paintContent (juce::Graphics&);
    static void drawStar (juce::Graphics&, juce::Rectangle<float> area, bool filled);
    static void drawBrowserLabel (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area,
                                  bool leftJustified);

    //==============================================================================
    // What the list currently is.
    bool isBanksGroupList() const;
    bool isTypesGroupList() const;
    bool isGroupList() const { return isBanksGroupList() || isTypesGroupList(); }
    /** The list's first selected row, -1 when none. */
    int selectedRow() const;
    /** The status line: the last message, else a hint about the list. */
    juce::String statusLine() const;
    /** What the panel shows now, for its painting. */
    PresetBrowserSnapshot panelSnapshot() const;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void presetCatalogChanged() override;
    void presetScanStateChanged() override;

private:

    FlatLook look;
    Content panel;
    StarButton star;
    state::PresetManager& manager;
    juce::PropertiesFile favourites;
    juce::TextEditor search;
    juce::TextButton closeButton;
    juce::TextButton openFolderButton;
    juce::TextButton libraryActionsButton;
    juce::TextButton shuffleButton;
    juce::TextButton oneNoteButton;
    PencilButton pencil;
    std::unique_ptr<PresetDialog> dialog;
    std::unique_ptr<juce::FileChooser> chooser;
    Content sidebar;
    juce::Viewport bankViewport;
    std::vector<std::unique_ptr<BankButton>> bankButtons;
    juce::ComboBox typeFilter;
    std::array<juce::TextButton, 5> columnButtons;
    std::array<juce::TextButton, 5> sidebarButtons;
    juce::ListBox results;
    std::vector<int> rows;
    juce::String statusText;
    juce::String bankFilter;
    juce::String selectedIdentity;
    int view = 0;
    int sortColumn = 0;
    bool sortAscending = true;
    bool showHidden = false;
    bool restorePending = false;
    juce::Point<int> savedListPosition;
    juce::Point<int> savedSidebarPosition;
    juce::Random* shuffleRandom = &juce::Random::getSystemRandom();

    /** The browser as the library commands see it. */
    class LibraryHost final : public PresetLibraryHost
    {
    public:
        explicit LibraryHost (PresetBrowser& owner) : browser (owner) {}

        state::PresetManager& libraryManager() override;
        juce::String& libraryStatusText() override;
        void repaintLibraryStatus() override;
        int libraryPresetIndexForRow (int row) const override;
        bool isShowingHiddenPresets() const override;
        void setShowingHiddenPresets (bool show) override;
        void refreshLibraryFilters() override;
        void rebuildLibraryView() override;
        juce::String libraryBankFilter() const override;
        void showLibraryBanksList() override;
        bool canRequestPresetSave() const override;
        void requestPresetSave() override;
        void revealLibraryUserFolder() override;
        juce::Component& libraryDialogParent() override;
        juce::LookAndFeel* libraryMenuLook() override;
        juce::Component* libraryActionsButton() override;
        std::unique_ptr<PresetDialog>& libraryDialogSlot() override;
        std::unique_ptr<juce::FileChooser>& libraryChooserSlot() override;

    private:
        PresetBrowser& browser;
    };

    // Last, so the commands go first: an answer arriving later finds them gone.
    LibraryHost libraryHost { *this };
    PresetLibraryActions library { libraryHost };

    PresetBrowserListKind listKind() const;
    void paintSidebar (juce::Graphics&);
    void addChildren();
    void setUpSearch();
    void setUpButtons();
    void setUpColumns();
    void setUpSidebar();
    void restore (const PresetBrowserState& restored);
    void layOutSidebar();
    void applyPendingScroll();
    void onColumnClicked (int column);
    void onSidebarClicked (int index);
    /** Rebuilds the list for a view just chosen: shown from its top, or
        scrolled by whole rows to the selected row. */
    void showChosenView();
    void showBanks (const juce::String& bank);
    void openGroup (int row);
    void loadPresetRow (int row);
    int rowOfIdentity (const juce::String& identity) const;
    void updateCaptionsAndToggles();
    void importDroppedBank (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
} // namespace vornith::ui

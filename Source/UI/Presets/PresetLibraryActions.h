#pragma once

#include "State/Presets/PresetManager.h"
#include "UI/Controls/MenuEntries.h"
#include "UI/Dialogs/PresetDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vornith::ui
{
/** What the library actions need of the preset browser that shows them. The
    browser implements it; tests implement it without a browser. Everything
    runs on the message thread. */
class PresetLibraryHost
{
public:
    virtual ~PresetLibraryHost() = default;

    virtual state::PresetManager& libraryManager() = 0;

    /** The browser's status line text. Manager calls write their refusals
        straight into it. */
    virtual juce::String& libraryStatusText() = 0;
    /** Repaints the panel so the status line shows the current text. */
    virtual void repaintLibraryStatus() = 0;

    /** The catalogue index that results row `row` shows, when the list shows
        presets (not a group list) and the row is valid; -1 otherwise. */
    virtual int libraryPresetIndexForRow (int row) const = 0;

    virtual bool isShowingHiddenPresets() const = 0;
    virtual void setShowingHiddenPresets (bool show) = 0;
    /** The type filter's items and the bank buttons from the catalogue. */
    virtual void refreshLibraryFilters() = 0;
    /** Lists the rows of the current view again. */
    virtual void rebuildLibraryView() = 0;

    /** The sound bank chosen in the sidebar; empty when none. */
    virtual juce::String libraryBankFilter() const = 0;
    /** Clears the chosen bank and shows the list of banks (no rebuild). */
    virtual void showLibraryBanksList() = 0;

    /** Whether the owner opens a save card; "Save Preset..." asks it to. */
    virtual bool canRequestPresetSave() const = 0;
    virtual void requestPresetSave() = 0;
    /** Shows the user preset folder in the desktop's file browser. */
    virtual void revealLibraryUserFolder() = 0;

    /** Dialogs are placed over this component (the browser). */
    virtual juce::Component& libraryDialogParent() = 0;
    /** The look of the browser's popup menus. */
    virtual juce::LookAndFeel* libraryMenuLook() = 0;
    /** The LIBRARY ACTIONS button its menu is attached to. */
    virtual juce::Component* libraryActionsButton() = 0;

    /** The one open dialog; a new dialog replaces (destroys) the old one. */
    virtual std::unique_ptr<PresetDialog>& libraryDialogSlot() = 0;
    /** The one open file chooser; a new chooser replaces the old one. */
    virtual std::unique_ptr<juce::FileChooser>& libraryChooserSlot() = 0;
};

/** The preset browser's maintenance commands: the LIBRARY ACTIONS menu, the
    bank menu, and the dialogs and file chooser they open (edit a preset's
    details, delete a user preset, export the curated library or one bank,
    delete a user bank). Every outcome becomes a text in the host's status
    line; none opens a message box.

    Every menu, dialog and chooser answers asynchronously. An answer keeps the
    preset's identity or the bank's name, never a row number, finds the row
    again when it arrives, and does nothing once this object (which the
    browser owns) is gone. Message thread only. */
class PresetLibraryActions
{
public:
    /** Ids of the LIBRARY ACTIONS menu's items. */
    enum LibraryItem
    {
        hideOrRestorePreset = 1,
        editDetails = 2,
        toggleShowHidden = 3,
        restoreAllHidden = 4,
        exportCurated = 5,
        deleteUserPresetItem = 6,
        exportSelectedBankItem = 7,
        rescanFolders = 8,
        savePreset = 9,
        openUserFolder = 10
    };

    /** Ids of the bank menu's items. */
    enum BankItem
    {
        exportBank = 1,
        deleteBank = 2
    };

    /** What the export dialog shows. */
    struct ExportFileRequest
    {
        juce::String title;
        juce::File initialFile;
        juce::String patterns;
        int flags = 0; ///< juce::FileBrowserComponent flags
    };

    /** Shows the export dialog and returns at once; `done` gets the chosen
        file, or a default `juce::File` when cancelled. */
    using ExportFileChooser = std::function<void (const ExportFileRequest&, std::function<void (const juce::File&)> done)>;

    /** `host` must outlive this object (the browser owns it). */
    explicit PresetLibraryActions (PresetLibraryHost& host);
    ~PresetLibraryActions();

    /** Opens the LIBRARY ACTIONS menu for a results row (-1 for none). */
    void showLibraryActions (int row);
    /** Opens the edit-details dialog of the preset with this identity. */
    void editPresetCopy (const juce::String& identity);
    /** Asks whether to delete the user preset with this identity. */
    void deletePreset (const juce::String& identity);
    /** Opens the export dialog: an empty bank exports the curated library of
        all categories, a bank name exports that bank. */
    void exportCuratedLibrary (const juce::String& bank);
    /** Opens the bank menu next to `target`. */
    void showBankActions (const juce::String& bank, juce::Component* target);
    /** Checks the bank and asks whether to delete it. */
    void confirmDeleteBank (const juce::String& bank);

    /** The LIBRARY ACTIONS items for `entry` (none when null) and the bank
        "Export selected bank..." would export. */
    static MenuEntries libraryMenuEntries (const state::PresetManager& manager, const state::PresetManager::Entry* entry,
                                           const juce::String& bankToExport, bool canSave, bool showingHidden);
    static MenuEntries bankMenuEntries (const state::PresetManager& manager, const juce::String& bank);

    /** The export dialog's request for a bank (empty: the curated library). */
    static ExportFileRequest exportRequestFor (const juce::String& bank, const juce::File& userFolder);

    /** Puts another export dialog in place of the system's (tests answer it
        by hand). */
    void useExportFileChooser (ExportFileChooser chooser) { chooseExportFile = std::move (chooser); }

    /** The system's file dialog, kept in `slot` (replacing any open one). */
    static void launchNativeChooser (std::unique_ptr<juce::FileChooser>& slot, const ExportFileRequest& request,
                                     std::function<void (const juce::File&)> done);

private:
    using DialogFinished =
        std::function<void (PresetLibraryActions&, int result, juce::Component::SafePointer<PresetDialog> dialog)>;

    void chooseLibraryAction (int result, const state::PresetManager::Entry& entry, const juce::String& bankToExport);
    void finishEditDetails (int result, const juce::String& identity, juce::Component::SafePointer<PresetDialog> dialog);
    void finishDeletePreset (int result, const juce::String& identity, juce::Component::SafePointer<PresetDialog> dialog);
    void finishExport (const juce::File& chosen, const juce::String& bank);
    void finishDeleteBank (int result, const state::PresetManager::UserBankDeletionPlan& plan,
                           juce::Component::SafePointer<PresetDialog> dialog);

    /** Puts a new dialog in the host's slot and shows it modally with
        keyboard focus; `finished` runs with the result unless this object is
        gone by then. */
    void showDialog (std::unique_ptr<PresetDialog> dialog, DialogFinished finished);
    /** Destroys the dialog when it is still the one in the slot; false when
        it was replaced or destroyed meanwhile. */
    bool releaseDialog (juce::Component::SafePointer<PresetDialog> dialog);

    PresetLibraryHost& host;
    ExportFileChooser chooseExportFile;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetLibraryActions)
    JUCE_DECLARE_NON_COPYABLE (PresetLibraryActions)
};
} // namespace vornith::ui

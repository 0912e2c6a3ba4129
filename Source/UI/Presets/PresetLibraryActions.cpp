/*
 * Runs the library and bank menus of the preset browser, from building the entries to carrying out
 * the choice. Menus, dialogs and file choosers all answer later, so callbacks hold a weak
 * reference to this object and carry identities, bank names or plans instead of catalogue rows,
 * which may have shifted by then. The host owns the one open dialog in a slot; an answer counts
 * only while its dialog is still the one there. Outcomes are written to the host's status text,
 * followed by a repaint where the change itself does not refresh the browser.
 */
#include "UI/Presets/PresetLibraryActions.h"

#include "UI/Presets/BankExportTarget.h"
#include "UI/Presets/PresetLibraryDialogs.h"

namespace vornith::ui
{
namespace
{
    const juce::String bankExtension { bankexport::extension };

    /** The sidebar's bank when one is chosen, else the preset's own. */
    juce::String bankToExportFor (const juce::String& bankFilter, const state::PresetManager::Entry& entry)
    {
        // With "Pads" chosen in the sidebar, a preset from "Bass" still yields "Pads"; the result
        // is empty only when both are.
        return bankFilter.isNotEmpty() ? bankFilter : entry.bank;
    }
} // namespace

// The default chooser captures this object and uses the host's slot, so the host must outlive the
// actions. Exports go through this callable, which means another one can stand in for the native
// window.
PresetLibraryActions::PresetLibraryActions (PresetLibraryHost& h)
    : host (h),
      chooseExportFile ([this] (const ExportFileRequest& request, std::function<void (const juce::File&)> done)
                        { launchNativeChooser (host.libraryChooserSlot(), request, std::move (done)); })
{
}

PresetLibraryActions::~PresetLibraryActions() = default;

//==============================================================================
MenuEntries PresetLibraryActions::libraryMenuEntries (const state::PresetManager& manager,
                                                      const state::PresetManager::Entry* entry,
                                                      const juce::String& bankToExport, bool canSave,
                                                      bool showingHidden)
{
    // A null entry means the menu is about no preset, which disables hiding, editing and deleting.
    // Factory presets can be hidden and edited but not deleted.
    const bool hasEntry = entry != nullptr;
    const bool hidden = hasEntry && entry->hidden;
    const bool userPreset = hasEntry && ! entry->factory;

    // The item ids are the values chooseLibraryAction switches on. Rescanning is disabled during a
    // scan, and both exports wait until the catalogue is ready.
    return {
        MenuEntry::item (savePreset, "Save Preset...", canSave),
        MenuEntry::item (openUserFolder, "Open User Folder"),
        MenuEntry::separator(),
        MenuEntry::item (hideOrRestorePreset, hidden ? "Restore selected preset" : "Hide selected preset", hasEntry),
        MenuEntry::item (editDetails, "Edit preset details...", hasEntry),
        MenuEntry::item (deleteUserPresetItem, "Delete user preset...", userPreset),
        MenuEntry::separator(),
        MenuEntry::item (toggleShowHidden, "Show hidden presets", true, showingHidden),
        MenuEntry::item (restoreAllHidden, "Restore all hidden presets"),
        MenuEntry::item (rescanFolders, "Rescan preset folders", ! manager.scanning),
        MenuEntry::item (exportCurated, "Export curated library (all categories)...", manager.catalogReady),
        MenuEntry::item (exportSelectedBankItem, "Export selected bank...",
                         bankToExport.isNotEmpty() && manager.catalogReady),
    };
}

MenuEntries PresetLibraryActions::bankMenuEntries (const state::PresetManager& manager, const juce::String& bank)
{
    // Only the answer matters here; the confirmation plans again.
    state::PresetManager::UserBankDeletionPlan plan;
    // The reason for a refusal goes into a throwaway string, so merely opening the menu does not
    // replace the status text on screen.
    juce::String ignored;
    const bool deletable = manager.planUserBankDeletion (bank, plan, ignored);

    return {
        MenuEntry::sectionHeader (bank),
        MenuEntry::item (exportBank, "Export Bank...", manager.catalogReady),
        MenuEntry::item (deleteBank, "Delete Bank...", deletable),
    };
}

//==============================================================================
void PresetLibraryActions::showLibraryActions (int row)
{
    auto& manager = host.libraryManager();
    const auto index = host.libraryPresetIndexForRow (row);
    // Outside the catalogue the manager gives an empty factory entry, which
    // is what the menu keeps when it is about no preset.
    const auto entry = manager.getPreset (index);
    // Settled when the menu opens, so a later change of the sidebar's filter cannot switch the
    // export to another bank.
    const auto bankToExport = bankToExportFor (host.libraryBankFilter(), entry);

    const auto entries = libraryMenuEntries (manager, index >= 0 ? &entry : nullptr, bankToExport,
                                             host.canRequestPresetSave(), host.isShowingHiddenPresets());

    // The entry and the bank are captured by value because this function returns long before the
    // user picks an item. The weak reference turns the answer into a no-op if this object is gone
    // by then.
    showMenuEntriesAsync (entries, host.libraryMenuLook(),
                          juce::PopupMenu::Options().withTargetComponent (host.libraryActionsButton()),
                          [weak = juce::WeakReference<PresetLibraryActions> (this), entry, bankToExport] (int result)
                          {
                              if (auto* self = weak.get())
                                  self->chooseLibraryAction (result, entry, bankToExport);
                          });
}

void PresetLibraryActions::chooseLibraryAction (int result, const state::PresetManager::Entry& entry,
                                                const juce::String& bankToExport)
{
    auto& manager = host.libraryManager();
    auto& status = host.libraryStatusText();

    // A result that matches no item falls through to the default and changes nothing.
    switch (result)
    {
        case savePreset:
            // Asked again because the answer may have changed while the menu was open.
            if (host.canRequestPresetSave())
                host.requestPresetSave();
            break;
        case openUserFolder:
            host.revealLibraryUserFolder();
            break;
        // The index is looked up afresh, since the catalogue may have changed under the open menu.
        // The new state comes from the entry captured with the menu, so the action matches the
        // label the user clicked: "Hide" hides even if the preset has been hidden meanwhile.
        case hideOrRestorePreset:
            // A successful change reaches the browser as a catalogue change.
            if (! manager.setPresetHidden (manager.findPresetByIdentity (entry.identity), ! entry.hidden, status))
                host.repaintLibraryStatus();
            break;
        case editDetails:
            editPresetCopy (entry.identity);
            break;
        case deleteUserPresetItem:
            deletePreset (entry.identity);
            break;
        case toggleShowHidden:
            // The flag has to change first, because the filters and the view are refreshed from
            // the new setting.
            host.setShowingHiddenPresets (! host.isShowingHiddenPresets());
            host.refreshLibraryFilters();
            host.rebuildLibraryView();
            break;
        case restoreAllHidden:
            manager.restoreHiddenPresets (status);
            host.repaintLibraryStatus();
            break;
        case rescanFolders:
            // Clears the message of an earlier action so that it does not linger beside the new
            // scan.
            status.clear();
            manager.rescanAsync (false);
            host.repaintLibraryStatus();
            break;
        // An empty bank name is what selects the curated library, in the file request as well as
        // in finishExport.
        case exportCurated:
            exportCuratedLibrary ({});
            break;
        case exportSelectedBankItem:
            // An empty bank would export the curated library instead.
            if (bankToExport.isNotEmpty())
                exportCuratedLibrary (bankToExport);
            break;
        default:
            break;
    }
}

//==============================================================================
void PresetLibraryActions::editPresetCopy (const juce::String& identity)
{
    auto& manager = host.libraryManager();
    const auto row = manager.findPresetByIdentity (identity);

    // The preset may have left the catalogue since the menu opened; then no dialog appears.
    if (row < 0)
        return;

    // Only the identity travels to the answer, as the row found here may be out of date by the
    // time the user confirms.
    showDialog (makeEditDetailsDialog (manager, manager.getPreset (row), &host.libraryDialogParent()),
                [identity] (PresetLibraryActions& self, int result, juce::Component::SafePointer<PresetDialog> dialog)
                { self.finishEditDetails (result, identity, dialog); });
}

void PresetLibraryActions::finishEditDetails (int result, const juce::String& identity,
                                              juce::Component::SafePointer<PresetDialog> dialog)
{
    // Repeats the test in releaseDialog because the fields must be read before that call destroys
    // the dialog. A dialog that is gone or has been replaced is ignored.
    if (dialog == nullptr || dialog.getComponent() != host.libraryDialogSlot().get())
        return;

    // Copies the fields out while the dialog still exists; after the release they are all that
    // remains of the input.
    const auto fields = readEditDetails (*dialog);
    releaseDialog (dialog);

    if (result == PresetDialog::confirmResult)
    {
        auto& manager = host.libraryManager();
        auto& status = host.libraryStatusText();

        // Only success sets the text here; on failure the status keeps whatever the manager left
        // in it.
        if (manager.editPresetMetadata (manager.findPresetByIdentity (identity), fields.name, fields.category,
                                        fields.bank, fields.author, fields.description, status))
            status = "Preset details saved.";
    }
    host.repaintLibraryStatus();
}

//==============================================================================
void PresetLibraryActions::deletePreset (const juce::String& identity)
{
    auto& manager = host.libraryManager();
    const auto row = manager.findPresetByIdentity (identity);

    if (row < 0)
        return;

    const auto entry = manager.getPreset (row);

    // The menu item is disabled for factory presets, but the identity is resolved again here, so
    // the rule is checked on the entry actually found.
    if (entry.factory)
        return;

    showDialog (makeConfirmationDialog ("Delete user preset",
                                        "Delete " + entry.name
                                            + " from your user library? This removes its saved preset file.",
                                        "Delete", &host.libraryDialogParent()),
                [identity] (PresetLibraryActions& self, int result, juce::Component::SafePointer<PresetDialog> dialog)
                { self.finishDeletePreset (result, identity, dialog); });
}

void PresetLibraryActions::finishDeletePreset (int result, const juce::String& identity,
                                               juce::Component::SafePointer<PresetDialog> dialog)
{
    // Closes the dialog before acting on either answer. An answer from a replaced dialog stops
    // here and deletes nothing.
    if (! releaseDialog (dialog))
        return;

    if (result == PresetDialog::confirmResult)
    {
        auto& manager = host.libraryManager();
        // deleteUserPreset takes no status argument, so the text for a failure is fetched from the
        // manager's last error.
        host.libraryStatusText() = manager.deleteUserPreset (manager.findPresetByIdentity (identity))
                                       ? juce::String ("User preset deleted.")
                                       : manager.lastError;
    }
    host.repaintLibraryStatus();
}

//==============================================================================
PresetLibraryActions::ExportFileRequest PresetLibraryActions::exportRequestFor (const juce::String& bank,
                                                                                const juce::File& userFolder)
{
    // The title shows the bank's name unchanged, while the file name loses characters that are not
    // allowed in one: "Warm/Pads" is suggested as "WarmPads".
    const auto title = bank.isEmpty() ? juce::String ("Export curated QUARMELO library") : "Export " + bank;
    const auto name = bank.isEmpty() ? juce::String ("QUARMELO Curated") : juce::File::createLegalFileName (bank);

    // The suggested file lies beside the user folder, not inside it.
    return { title, userFolder.getSiblingFile (name + "." + bankExtension), "*." + bankExtension,
             juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                 | juce::FileBrowserComponent::warnAboutOverwriting };
}

void PresetLibraryActions::launchNativeChooser (std::unique_ptr<juce::FileChooser>& slot,
                                                const ExportFileRequest& request,
                                                std::function<void (const juce::File&)> done)
{
    // The chooser stays in the slot after it answers (its own callback is
    // still running then) until the next one replaces it.
    slot = std::make_unique<juce::FileChooser> (request.title, request.initialFile, request.patterns, true, false,
                                                nullptr);
    // When the user cancels, JUCE reports an empty file, and it is passed on like any other
    // answer; finishExport recognises it.
    slot->launchAsync (request.flags, [done = std::move (done)] (const juce::FileChooser& chooser)
                       { done (chooser.getResult()); });
}

void PresetLibraryActions::exportCuratedLibrary (const juce::String& bank)
{
    // The bank is captured by value since the chooser may stay open long after the caller's string
    // is gone.
    chooseExportFile (exportRequestFor (bank, host.libraryManager().getUserFolder()),
                      [weak = juce::WeakReference<PresetLibraryActions> (this), bank] (const juce::File& chosen)
                      {
                          if (auto* self = weak.get())
                              self->finishExport (chosen, bank);
                      });
}

void PresetLibraryActions::finishExport (const juce::File& chosen, const juce::String& bank)
{
    // A cancelled chooser leaves the previous status text standing.
    if (chosen == juce::File())
        return;

    auto& manager = host.libraryManager();
    auto& status = host.libraryStatusText();
    const auto target = bankexport::targetFor (chosen);

    // Has to come before either export call, so that a refused choice never reaches the manager
    // and the user sees the reason.
    if (const auto refusal = bankexport::refusalFor (chosen); refusal.isNotEmpty())
    {
        status = refusal;
        host.repaintLibraryStatus();
        return;
    }

    if (bank.isEmpty())
    {
        // The curated export is also given the target's file name without its extension, so saving
        // under another name changes that argument too.
        if (manager.exportCuratedBank (target, target.getFileNameWithoutExtension(), status))
            status = "Curated library exported. Hidden presets were excluded.";
    }
    else if (manager.exportSelectedBank (target, bank, status))
    {
        status = "Selected bank exported.";
    }
    host.repaintLibraryStatus();
}

//==============================================================================
void PresetLibraryActions::showBankActions (const juce::String& bank, juce::Component* target)
{
    // The menu opens at the given component and answers later, hence the copied bank name and the
    // weak reference.
    showMenuEntriesAsync (bankMenuEntries (host.libraryManager(), bank), host.libraryMenuLook(),
                          juce::PopupMenu::Options().withTargetComponent (target),
                          [weak = juce::WeakReference<PresetLibraryActions> (this), bank] (int result)
                          {
                              auto* self = weak.get();

                              if (self == nullptr)
                                  return;
                              // Both actions ask further before anything happens: exporting opens
                              // a file chooser and deleting a confirmation dialog. Other results
                              // do nothing.
                              if (result == exportBank)
                                  self->exportCuratedLibrary (bank);
                              else if (result == deleteBank)
                                  self->confirmDeleteBank (bank);
                          });
}

void PresetLibraryActions::confirmDeleteBank (const juce::String& bank)
{
    // Planned anew because the menu kept only a yes or no and the library may have changed since.
    // This time the reason for a refusal goes to the status text and is shown.
    state::PresetManager::UserBankDeletionPlan plan;

    if (! host.libraryManager().planUserBankDeletion (bank, plan, host.libraryStatusText()))
    {
        host.repaintLibraryStatus();
        return;
    }

    // The plan that words the question is copied into the callback, so what the user confirms is
    // what gets passed to the deletion.
    showDialog (makeConfirmationDialog ("Delete Bank", deleteBankQuestion (plan), "Delete Bank", &host.libraryDialogParent()),
                [plan] (PresetLibraryActions& self, int result, juce::Component::SafePointer<PresetDialog> dialog)
                { self.finishDeleteBank (result, plan, dialog); });
}

void PresetLibraryActions::finishDeleteBank (int result, const state::PresetManager::UserBankDeletionPlan& plan,
                                             juce::Component::SafePointer<PresetDialog> dialog)
{
    if (! releaseDialog (dialog))
        return;

    auto& status = host.libraryStatusText();

    // The plan is carried out only after a confirmation; cancelling goes straight to the repaint,
    // with the status text unchanged.
    if (result == PresetDialog::confirmResult && host.libraryManager().deleteUserBank (plan, status))
    {
        status = bankRemovedStatus (plan);

        // The list must not go on showing a bank that is gone.
        if (host.libraryBankFilter().equalsIgnoreCase (plan.bank))
            host.showLibraryBanksList();

        // Runs after the filter has been dealt with; in the other order the list would be rebuilt
        // for the deleted bank.
        host.rebuildLibraryView();
    }
    host.repaintLibraryStatus();
}

//==============================================================================
void PresetLibraryActions::showDialog (std::unique_ptr<PresetDialog> dialog, DialogFinished finished)
{
    // Taken before the move, which leaves `dialog` empty. The safe pointer becomes null by itself
    // once the dialog is destroyed.
    juce::Component::SafePointer<PresetDialog> shown (dialog.get());
    // Replacing destroys the previous dialog; its answer then finds it gone.
    host.libraryDialogSlot() = std::move (dialog);

    // The final false tells JUCE not to delete the dialog when it is dismissed, because the host's
    // slot owns it and releaseDialog frees it. Deleting it in both places would free it twice.
    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [weak = juce::WeakReference<PresetLibraryActions> (this), shown,
                                 finished = std::move (finished)] (int result)
                                {
                                    // Here `shown` may already be null, so each finishing function
                                    // has to test it before using the dialog.
                                    if (auto* self = weak.get())
                                        finished (*self, result, shown);
                                }),
                            false);
}

bool PresetLibraryActions::releaseDialog (juce::Component::SafePointer<PresetDialog> dialog)
{
    // Comparing with the slot keeps a late answer from an older dialog from closing the newer one
    // that took its place.
    auto& slot = host.libraryDialogSlot();

    if (dialog == nullptr || dialog.getComponent() != slot.get())
        return false;

    // Destroys the dialog, so callers must have read everything they need from it. A true result
    // tells them that the answer was current.
    slot.reset();
    return true;
}
} // namespace vornith::ui

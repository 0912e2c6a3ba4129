/*
 * Connects the preset browser to the object that carries out library and bank commands. Traffic
 * runs both ways: the first group of methods passes a command on unchanged, and while it runs the
 * library calls back through LibraryHost to read or change the browser's own state, such as its
 * filters, status text and dialog slots. LibraryHost keeps no copies here; it answers from the
 * browser at each call, so a change made through it is seen by the browser at once.
 */
#include "UI/Presets/PresetBrowser.h"

// The library and bank commands are PresetLibraryActions'; the browser hands
// them on and lends itself through LibraryHost.

namespace vornith::ui
{
void PresetBrowser::showLibraryActions (int row)
{
    library.showLibraryActions (row);
}

void PresetBrowser::editPresetCopy (const juce::String& identity)
{
    library.editPresetCopy (identity);
}

void PresetBrowser::deletePreset (const juce::String& identity)
{
    library.deletePreset (identity);
}

void PresetBrowser::exportCuratedLibrary (const juce::String& bank)
{
    library.exportCuratedLibrary (bank);
}

void PresetBrowser::showBankActions (const juce::String& bank, juce::Component* target)
{
    library.showBankActions (bank, target);
}

void PresetBrowser::confirmDeleteBank (const juce::String& bank)
{
    library.confirmDeleteBank (bank);
}

//==============================================================================
state::PresetManager& PresetBrowser::LibraryHost::libraryManager()
{
    return browser.manager;
}

juce::String& PresetBrowser::LibraryHost::libraryStatusText()
{
    return browser.statusText;
}

void PresetBrowser::LibraryHost::repaintLibraryStatus()
{
    browser.panel.repaint();
}

int PresetBrowser::LibraryHost::libraryPresetIndexForRow (int row) const
{
    // A group list, a negative row or a row past the end gives -1, so a bank or type row is not
    // taken for a preset. With rows {7, 3}, row 1 gives 3 and row 2 gives -1.
    const auto listed = browser.listKind() == PresetBrowserListKind::presets
                        && juce::isPositiveAndBelow (row, (int) browser.rows.size());
    return listed ? browser.rows[(size_t) row] : -1;
}

bool PresetBrowser::LibraryHost::isShowingHiddenPresets() const
{
    return browser.showHidden;
}

void PresetBrowser::LibraryHost::setShowingHiddenPresets (bool show)
{
    browser.showHidden = show;
}

void PresetBrowser::LibraryHost::refreshLibraryFilters()
{
    browser.refreshFilters();
}

void PresetBrowser::LibraryHost::rebuildLibraryView()
{
    browser.rebuild();
}

juce::String PresetBrowser::LibraryHost::libraryBankFilter() const
{
    return browser.bankFilter;
}

void PresetBrowser::LibraryHost::showLibraryBanksList()
{
    // Both fields are needed: the banks view with a bank still chosen lists that bank's presets,
    // not the banks.
    browser.bankFilter.clear();
    browser.view = presetViews::banks;
}

bool PresetBrowser::LibraryHost::canRequestPresetSave() const
{
    return browser.onSaveRequested != nullptr;
}

void PresetBrowser::LibraryHost::requestPresetSave()
{
    // The callback is optional; without one the request does nothing.
    if (browser.onSaveRequested)
        browser.onSaveRequested();
}

void PresetBrowser::LibraryHost::revealLibraryUserFolder()
{
    browser.revealUserFolder();
}

juce::Component& PresetBrowser::LibraryHost::libraryDialogParent()
{
    return browser;
}

juce::LookAndFeel* PresetBrowser::LibraryHost::libraryMenuLook()
{
    return &browser.look;
}

juce::Component* PresetBrowser::LibraryHost::libraryActionsButton()
{
    return &browser.libraryActionsButton;
}

std::unique_ptr<PresetDialog>& PresetBrowser::LibraryHost::libraryDialogSlot()
{
    // Handed out by reference, so the library fills or resets the browser's own pointer and the
    // browser stays the owner.
    return browser.dialog;
}

std::unique_ptr<juce::FileChooser>& PresetBrowser::LibraryHost::libraryChooserSlot()
{
    return browser.chooser;
}
} // namespace vornith::ui

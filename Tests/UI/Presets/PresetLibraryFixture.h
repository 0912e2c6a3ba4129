/*
 * Runs a real manager and real library actions against a host made of plain fields. A test sets
 * those fields, opens a menu with libraryMenuFor() or bankMenuFor(), inspects the ShownMenu it
 * gets back, calls its answer, and then checks the host's status, its calls or the manager. Result
 * rows turn into catalogue indexes through the host's rows, which SetUp() fills through
 * listEveryRow(). A rescan does not refill them, so a test that needs matching rows afterwards
 * calls listEveryRow() again.
 */
#pragma once

// The library actions on a scratch preset library, driven through a host
// that stands in for the browser and records what it was asked to do. Menus
// are read and answered through a presenter, the export dialog is answered
// by hand; no window opens except for the dialogs.

#include "PresetRig.h"

#include "UI/Presets/PresetLibraryActions.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quarmelo::test
{
// Requests without a result are appended to calls by name, so a test can compare both which were
// made and in what order. Setters such as setShowingHiddenPresets() change a field and leave no
// entry in calls.
class RecordingLibraryHost final : public vornith::ui::PresetLibraryHost
{
public:
    explicit RecordingLibraryHost (vornith::state::PresetManager& m) : manager (m) {}

    vornith::state::PresetManager& libraryManager() override { return manager; }
    juce::String& libraryStatusText() override { return status; }
    void repaintLibraryStatus() override { calls.add ("repaint"); }

    int libraryPresetIndexForRow (int row) const override
    {
        // -1 means no preset: while groups are listed, for a negative row, and for a row past the
        // end. With five rows, row 4 is the last valid one and row 5 gives -1.
        return groupList || row < 0 || row >= (int) rows.size() ? -1 : rows[(size_t) row];
    }

    bool isShowingHiddenPresets() const override { return showHidden; }
    void setShowingHiddenPresets (bool show) override { showHidden = show; }
    void refreshLibraryFilters() override { calls.add ("refreshFilters"); }
    void rebuildLibraryView() override { calls.add ("rebuild"); }

    juce::String libraryBankFilter() const override { return bankFilter; }
    void showLibraryBanksList() override
    {
        bankFilter.clear();
        view = 5;
    }

    bool canRequestPresetSave() const override { return saveCardAvailable; }
    void requestPresetSave() override { calls.add ("save"); }
    void revealLibraryUserFolder() override { calls.add ("reveal"); }

    juce::Component& libraryDialogParent() override { return browser; }
    juce::LookAndFeel* libraryMenuLook() override { return &look; }
    juce::Component* libraryActionsButton() override { return &actionsButton; }
    // Handed out by reference so that the dialog lives in the host: it is destroyed with the host,
    // and a test can check the slot for null.
    std::unique_ptr<vornith::ui::PresetDialog>& libraryDialogSlot() override { return dialog; }
    std::unique_ptr<juce::FileChooser>& libraryChooserSlot() override { return chooser; }

    vornith::state::PresetManager& manager;
    juce::String status;
    juce::StringArray calls;
    std::vector<int> rows;
    bool groupList = false;
    bool showHidden = false;
    juce::String bankFilter;
    int view = 0;
    bool saveCardAvailable = true;

    juce::Component browser;
    juce::LookAndFeel_V4 look;
    juce::TextButton actionsButton { "LIBRARY ACTIONS" };
    std::unique_ptr<vornith::ui::PresetDialog> dialog;
    std::unique_ptr<juce::FileChooser> chooser;
    /** Last, so it goes first, as a member of the browser would. */
    vornith::ui::PresetLibraryActions actions { *this };
};

/** What the last menu showed, and its answer. */
struct ShownMenu
{
    vornith::ui::MenuEntries entries;
    juce::Component* target = nullptr;
    vornith::ui::MenuResultCallback answer;

    // Throws for an unknown id because a reference cannot be null. The result points into entries,
    // so it is valid only as long as this ShownMenu.
    const vornith::ui::MenuEntry& item (int id) const
    {
        const auto* found = vornith::ui::findMenuEntry (entries, id);
        if (found == nullptr)
            throw std::runtime_error ("no menu item " + std::to_string (id));
        return *found;
    }
};

/** A library with a factory part, two user banks and a loose user preset;
    the host lists every preset row in catalogue order. */
class PresetLibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The files have to exist before rig.start(), since listEveryRow() lists only what the
        // manager knows by then. The last one names no bank and lies directly in a category
        // folder.
        rig.writePreset ("Presets/User/Night Bank/PAD/Night Pad.quarmelopreset", "Night Pad", "PAD", "Night Bank");
        rig.writePreset ("Presets/User/Night Bank/BASS/Night Bass.quarmelopreset", "Night Bass", "BASS", "Night Bank");
        rig.writePreset ("Presets/User/Day Bank/LEAD/Day Lead.quarmelopreset", "Day Lead", "LEAD", "Day Bank");
        rig.writePreset ("Presets/User/PAD/Loose.quarmelopreset", "Loose", "PAD");
        rig.start();
        host = std::make_unique<RecordingLibraryHost> (*rig.manager);
        listEveryRow();
    }

    vornith::state::PresetManager& manager() { return *rig.manager; }
    vornith::ui::PresetLibraryActions& actions() { return host->actions; }

    void listEveryRow()
    {
        host->rows.clear();
        for (int i = 0; i < manager().getNumPresets(); ++i)
            host->rows.push_back (i);
    }

    /** The results row that shows the preset of that name. */
    int rowOf (const juce::String& name) const
    {
        // A name that is not in the catalogue yields a negative index, which no listed row holds,
        // so it ends in the throw as well.
        const auto index = rig.rowNamed (name);
        for (size_t r = 0; r < host->rows.size(); ++r)
            if (host->rows[r] == index)
                return (int) r;
        throw std::runtime_error ("not listed: " + name.toStdString());
    }

    int firstFactoryRow() const
    {
        for (size_t r = 0; r < host->rows.size(); ++r)
            if (rig.manager->getPreset (host->rows[r]).factory)
                return (int) r;
        throw std::runtime_error ("no factory preset");
    }

    juce::String identityOf (const juce::String& name) const
    {
        return rig.manager->getPreset (rig.rowNamed (name)).identity;
    }

    ShownMenu libraryMenuFor (int row)
    {
        return captured ([&] { actions().showLibraryActions (row); });
    }

    ShownMenu bankMenuFor (const juce::String& bank)
    {
        return captured ([&] { actions().showBankActions (bank, &host->browser); });
    }

    static ShownMenu captured (const std::function<void()>& open)
    {
        // Declared before the presenter, whose lambda writes into it by reference; the presenter
        // is gone before shown is.
        ShownMenu shown;
        const vornith::ui::ScopedMenuPresenter presenter (
            [&shown] (const vornith::ui::MenuEntries& entries, const juce::PopupMenu::Options& options,
                      vornith::ui::MenuResultCallback answer)
            {
                shown.entries = entries;
                shown.target = options.getTargetComponent();
                // Moved out so that the test can answer after open() has returned and the
                // presenter has been removed, even after changing the library in between.
                shown.answer = std::move (answer);
            });
        open();
        return shown;
    }

    PresetLibraryRig rig;
    // Declared after rig, so it is destroyed first: the host keeps a reference to the rig's
    // manager.
    std::unique_ptr<RecordingLibraryHost> host;
};
} // namespace quarmelo::test

#pragma once

#include "Plugin/Editor/ContentImport/BankExportCompletion.h"
#include "Plugin/Editor/ContentImport/ContentImportResults.h"
#include "Plugin/Editor/ContentImport/ContentImportSlot.h"
#include "Plugin/Editor/ContentImport/ImportResultServices.h"

namespace vornith::plugin
{
/** The editor's content import and user-preset export: where a dropped or
    chosen package goes, what happens once it is installed, and what the
    export dialog's answer does. The editor fills `services` with what these
    need of it. Message thread only. */
class EditorContentImport
{
public:
    explicit EditorContentImport (juce::Component& editor);

    /** Opens the import panel for `package`. While a panel shows, it is
        brought to the front instead and the user is told to finish it
        first; the import it runs is left alone. */
    void importPackage (const juce::File& package);

    /** What a file chosen in the editor's content dialog does: exported to
        (`exportPresets`) or imported. */
    void chosen (bool exportPresets, const juce::File& file);

    ContentImportSlot& panels() noexcept { return slot; }

    static constexpr const char* busyNotice = "Finish or close the current import before dropping another package.";
    static constexpr int busyNoticeMilliseconds = 7000;

    ImportResultServices services;

private:
    ContentImportSlot slot;
    ContentImportResults results { services, slot };
    BankExportCompletion bankExport { services };
};
} // namespace vornith::plugin

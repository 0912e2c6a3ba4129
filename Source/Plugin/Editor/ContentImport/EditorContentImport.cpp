/*
 * Routes a chosen file to export or import, and lets a new import start only when no panel is
 * visible.
 */
#include "Plugin/Editor/ContentImport/EditorContentImport.h"

namespace vornith::plugin
{
EditorContentImport::EditorContentImport (juce::Component& editor) : slot (editor)
{
}

void EditorContentImport::importPackage (const juce::File& package)
{
    if (slot.isPanelShowing())
    {
        slot.bringPanelToFront();
        if (services.showNotice)
            services.showNotice (busyNotice, busyNoticeMilliseconds);
        return;
    }

    // Read before the panel opens, as the baseline a finished import is compared with.
    const auto skinAtStart = services.currentSkinIdentifier ? services.currentSkinIdentifier() : juce::String();
    const auto userFolder = services.userPresetFolder ? services.userPresetFolder() : juce::File();
    // Capturing the local by reference works because open() calls this at once and callbackFor()
    // keeps its own copy.
    slot.open (package, userFolder,
               [this, &skinAtStart] (std::uint64_t import) { return results.callbackFor (import, skinAtStart); });
}

void EditorContentImport::chosen (bool exportPresets, const juce::File& file)
{
    if (exportPresets)
        bankExport.exportTo (file);
    else
        importPackage (file);
}
} // namespace vornith::plugin

/*
 * Turns the export dialog's chosen file into a refusal, a failure text or a success text, and
 * shows whichever came out through a single message path.
 */
#include "Plugin/Editor/ContentImport/BankExportCompletion.h"

#include "UI/Presets/BankExportTarget.h"

namespace vornith::plugin
{
BankExportCompletion::BankExportCompletion (ImportResultServices& s) : services (s)
{
}

juce::String BankExportCompletion::bankNameFor (const juce::File& chosen)
{
    // Only the last extension goes: "Warm.Pads.x" gives "Warm.Pads".
    return chosen.getFileNameWithoutExtension();
}

void BankExportCompletion::exportTo (const juce::File& chosen)
{
    // The refusal check comes first, so a refused choice writes nothing.
    if (const auto refusal = ui::bankexport::refusalFor (chosen); refusal.isNotEmpty())
    {
        tell (refusal);
        return;
    }

    juce::String error;
    const bool exported = services.exportUserBank
                          && services.exportUserBank (ui::bankexport::targetFor (chosen), bankNameFor (chosen), error);
    tell (exported ? juce::String (exportedText) : error);
}

void BankExportCompletion::tell (const juce::String& text)
{
    if (services.showMessage)
        services.showMessage (dialogTitle, text);
}
} // namespace vornith::plugin

#pragma once

#include "Plugin/Editor/ContentImport/ImportResultServices.h"

namespace vornith::plugin
{
/** Writes all user presets as one bank file where the export dialog said,
    and tells the user how it went in a message dialog. Message thread only. */
class BankExportCompletion
{
public:
    explicit BankExportCompletion (ImportResultServices& services);

    /** Exports to the file chosen as `chosen`: its name with the bank
        extension, the bank named after it. An existing file the dialog did
        not warn about is refused, never replaced. */
    void exportTo (const juce::File& chosen);

    /** The bank name an export chosen as `chosen` writes: the chosen file's
        name without its extension. */
    static juce::String bankNameFor (const juce::File& chosen);

    static constexpr const char* dialogTitle = "Export presets";
    static constexpr const char* exportedText = "User presets exported.";

private:
    void tell (const juce::String& text);

    ImportResultServices& services;
};
} // namespace vornith::plugin

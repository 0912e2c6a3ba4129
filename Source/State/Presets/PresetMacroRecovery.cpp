/*
 * Looks up macro captions by a preset's identity in two tables. recoverMacroNames tries the
 * release identities first and fills only names still at their default. Without a match there, and
 * only if the file stored no names, it falls back to factoryMacroNamesForHash, which overwrites
 * all four.
 */
#include "State/Presets/PresetMacroRecovery.h"

#include <algorithm>
#include <cstring>

namespace vornith::state
{
bool factoryMacroNamesForHash (const juce::String& identity, std::array<juce::String, 4>& names,
                               const MacroCaptionTables& tables)
{
    for (const auto& row : tables.factoryNames)
    {
        if (identity != row.identity)
            continue;

        for (size_t i = 0; i < 4; ++i)
            names[i] = row.captions[i];

        return true;
    }

    return false;
}

bool recoverMacroNames (const juce::String& identity, bool hasStoredNames, MacroNames& names,
                        const MacroCaptionTables& tables)
{
    bool anyDefault = false;

    for (int i = 0; i < 4; ++i)
        anyDefault = anyDefault || names[(size_t) i] == defaultMacroName (i);

    if (! anyDefault)
        return false;

    const auto key = identity.toStdString();
    const auto& rows = tables.releaseIdentities;
    // The strcmp order must match the table's sort order; the result is the first row not below
    // the key, so equality is tested separately.
    const auto found = std::lower_bound (rows.begin(), rows.end(), key, [] (const ReleaseMacroIdentity& row,
                                                                            const std::string& wanted)
    {
        return std::strcmp (row.identity, wanted.c_str()) < 0;
    });

    // A negative or too large set counts as no match and leads on to the fallback.
    if (found != rows.end() && key == found->identity && found->set >= 0
        && (size_t) found->set < tables.releaseCaptions.size())
    {
        const auto& captions = tables.releaseCaptions[(size_t) found->set];

        for (int i = 0; i < 4; ++i)
            if (names[(size_t) i] == defaultMacroName (i))
                names[(size_t) i] = captions[(size_t) i];

        return true;
    }

    // The fallback would also replace custom names, so stored names rule it out.
    if (hasStoredNames)
        return false;

    return factoryMacroNamesForHash (identity, names, tables);
}
} // namespace vornith::state

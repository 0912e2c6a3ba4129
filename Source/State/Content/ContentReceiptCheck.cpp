/*
 * Compares an installed package folder with its receipt in both directions. verifyReceipt first
 * proves each ledger entry against the file on disk while collecting the paths, then lists the
 * folder to find anything the ledger does not name. Lower-level errors are turned into one of two
 * fixed sentences, so callers see a refusal and not a file error.
 */
#include "State/Content/ContentReceiptCheck.h"

#include "State/Content/ContentReview.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/PathSafety.h"
#include "State/Files/Sha256Hex.h"

#include <set>

namespace vornith::state::content
{
namespace
{
[[noreturn]] void changed()
{
    reject ("Installed content changed or is incomplete. Existing files were retained.");
}

[[noreturn]] void unexpected()
{
    reject ("Installed content has unexpected files. Existing files were retained.");
}

/** One ledger entry against the file at its path; returns the path. */
juce::String checkLedgerEntry (const juce::File& folder, const juce::var& entry, const std::set<juce::String>& earlier)
{
    const auto path = entry["path"].toString();
    const auto sha256 = entry["sha256"].toString();
    const auto& bytes = entry["bytes"];

    try
    {
        safePath (path);
    }
    catch (const std::exception&)
    {
        changed();
    }

    const auto file = folder.getChildFile (path);

    // The cheap tests run before the file is hashed, and the size is compared only once bytes is
    // known to be an integer.
    if (earlier.count (path) != 0 || ! isContainedPlainFile (folder, file) || ! (bytes.isInt() || bytes.isInt64())
        || file.getSize() != static_cast<juce::int64> (bytes) || ! isSha256Hex (sha256))
        changed();

    try
    {
        // The exception from changed() is caught just below and raised again with the same
        // sentence.
        if (digestFile (file) != sha256)
            changed();
    }
    catch (const std::exception&)
    {
        changed();
    }

    return path;
}

/** Every file of the folder is either listed or the receipt itself. */
void requireNothingElse (const juce::File& folder, const std::set<juce::String>& listed)
{
    std::vector<juce::File> present;

    try
    {
        present = filesBelow (folder);
    }
    catch (const std::exception&)
    {
        unexpected();
    }

    // The extra one is the receipt: three listed files require four present.
    if (present.size() != listed.size() + 1)
        unexpected();

    for (const auto& file : present)
    {
        const auto path = relativePath (file, folder);

        if (path != "install.json" && listed.count (path) == 0)
            unexpected();
    }
}
} // namespace

void verifyReceipt (const juce::File& folder, const juce::var& receipt, const CancelTest& cancel)
{
    const auto* ledger = receipt["files"].getArray();

    if (ledger == nullptr || ledger->size() > maximumReceiptFiles)
        reject ("Invalid installed file ledger.");

    std::set<juce::String> listed;

    for (const auto& entry : *ledger)
    {
        throwIfCancelled (cancel);
        // The entry is checked before its path is inserted, so it is compared with earlier entries
        // and not with itself.
        listed.insert (checkLedgerEntry (folder, entry, listed));
    }

    requireNothingElse (folder, listed);
}
} // namespace vornith::state::content

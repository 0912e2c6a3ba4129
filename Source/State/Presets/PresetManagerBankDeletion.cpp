/*
 * Deletes a user bank in two steps: a plan describes the bank for confirmation, and the deletion
 * accepts that plan only if a fresh one still matches it. The plan condenses the bank's catalog
 * rows and optional skin into one SHA-256 fingerprint. Deletion holds the library lock, plans
 * again and looks on disk for files the catalog does not know. A bank from the installed library
 * then goes through writeCuration with its files left in place, while a bank of user files is
 * moved to a recovery folder with a written receipt, and the catalog is republished without it.
 */
#include "State/Presets/PresetManager.h"

#include "State/Banks/BankFormat.h"
#include "State/Banks/BankRecovery.h"
#include "State/Content/ContentLibrary.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include "State/Files/ContentCopy.h"
#include "State/Files/Sha256Hex.h"

namespace vornith::state
{
namespace
{
using namespace banks;

const juce::StringArray builtInCollections { "Factory",   "QUARMELO Factory", "Signature Presets", "User Presets",
                                             "All Presets", "All Banks",      "All Libraries" };

bool fail (juce::String& error, const juce::String& sentence)
{
    error = sentence;
    return false;
}

bool sameBank (const PresetManager::Source& row, const juce::String& bank)
{
    return row.bank.equalsIgnoreCase (bank);
}

// Size and modification time join path and identity, so a file touched after planning changes the
// plan's fingerprint. A 1200-byte file ends its entry with "1200:" and the time in milliseconds.
juce::String inventoryLine (const PresetManager::Source& row)
{
    const juce::File file (row.file);
    return row.file + "\n" + row.identity + "\n" + juce::String (file.getSize()) + ":"
         + juce::String (file.getLastModificationTime().toMilliseconds());
}

juce::String restoreReceipt (const juce::String& bank, const std::vector<RecoveryMoves::Move>& moves,
                             const juce::File& recoveryFolder)
{
    juce::Array<juce::var> presets;
    juce::var skin;

    for (const auto& move : moves)
    {
        // juce::var takes shared ownership of the raw object in whichever branch below wraps it,
        // so there is no delete here.
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("original", move.from.getFullPathName());
        // Recovery paths are relative with forward slashes, so the receipt reads alike on every
        // platform: Pads\Warm.deleted becomes Pads/Warm.deleted.
        entry->setProperty ("recovery", move.to.getRelativePathFrom (recoveryFolder).replaceCharacter ('\\', '/'));
        if (move.skinFolder)
            skin = juce::var (entry);
        else
            presets.add (juce::var (entry));
    }

    auto* receipt = new juce::DynamicObject();
    receipt->setProperty ("bank", bank);
    receipt->setProperty ("presets", presets);
    receipt->setProperty ("restore", "Close QUARMELO. Move each recovery file back to its original path, removing only "
                                     "the final .deleted suffix, then rescan.");

    if (! skin.isVoid())
        receipt->setProperty ("skin", skin);

    return juce::JSON::toString (juce::var (receipt), false, 15);
}
} // namespace

bool PresetManager::planUserBankDeletion (const juce::String& bank, UserBankDeletionPlan& plan,
                                          juce::String& error) const
{
    // Clearing the plan first means a refused bank leaves no earlier fingerprint behind for
    // deleteUserBank to accept.
    plan = {};
    error.clear();

    if (! catalogReady || importing)
        return fail (error, "Wait for the current library operation to finish.");

    if (! validBankName (bank))
        return fail (error, "Select a named user bank.");

    for (const auto& collection : builtInCollections)
        if (bank.equalsIgnoreCase (collection))
            return fail (error, "Built-in library collections cannot be deleted.");

    const auto userFolder = getUserFolder();
    const auto libraryRoot = ContentLibrary::rootForUser (userFolder);
    juce::StringArray lines;
    int libraryRows = 0;

    for (const auto& row : catalog)
    {
        if (! sameBank (row, bank))
            continue;

        const juce::File file (row.file);
        const auto inLibrary = containedRegularFile (file, libraryRoot);

        // One unsuitable row refuses the whole bank, so a factory preset sharing the bank's name
        // blocks the deletion instead of being skipped.
        if (row.factory || ! (inLibrary || containedRegularFile (file, userFolder)))
            return fail (error, "This bank includes factory, linked, or legacy files and cannot be deleted as a user bank.");

        lines.add (inventoryLine (row));
        libraryRows += inLibrary ? 1 : 0;
    }

    if (lines.isEmpty())
        return fail (error, "That user bank no longer exists.");

    // The two kinds are removed in different ways, so a bank must be all one or all the other.
    // With five rows, zero or five library rows pass and three are refused.
    if (libraryRows != 0 && libraryRows != lines.size())
        return fail (error, "This bank mixes installed library and edited user presets. Hide the library presets or "
                            "move the edited copies to a separate bank first.");

    // Counted before the skin adds its own line, so four presets with a skin still give four.
    const auto presetCount = lines.size();

    try
    {
        if (const auto skin = skinRecoveryFingerprint (ownedSkinDirectory (userFolder, bank)); skin.isNotEmpty())
            lines.add ("optional-skin:" + skin);
    }
    catch (const std::exception& failure)
    {
        return fail (error, juce::String::fromUTF8 (failure.what()));
    }

    // Sorting makes the fingerprint independent of catalog order, so a rescan that merely reorders
    // rows does not invalidate a plan.
    lines.sort (false);
    plan.bank = bank;
    plan.presetCount = presetCount;
    plan.installedLibrary = libraryRows != 0;
    plan.fingerprint = sha256HexOfText (lines.joinIntoString ("\n\n"));
    return true;
}

bool PresetManager::deleteUserBank (const UserBankDeletionPlan& plan, juce::String& error)
{
    const auto userFolder = getUserFolder();
    // Held until the function returns, so the second plan, the disk checks and the moves all
    // happen under one lock.
    const PresetLibraryMutationLock lock { userFolder };

    if (! lock.locked)
        return fail (error, "Another QUARMELO instance is changing this library. Please try again.");

    UserBankDeletionPlan fresh;

    if (! planUserBankDeletion (plan.bank, fresh, error))
        return false;

    // The caller's plan serves purely as a record of what was confirmed. Any difference in count,
    // contents or kind stops here, before anything has been changed.
    if (fresh.presetCount != plan.presetCount || fresh.fingerprint != plan.fingerprint
        || fresh.installedLibrary != plan.installedLibrary)
        return fail (error, "This bank changed after the confirmation opened. Review the bank and try again.");

    std::vector<Source> scanned;
    std::set<juce::String> keys;
    ScanStatistics statistics;
    // The plan is built from catalog rows, so a file added since the last scan would not show in
    // it. This scan of the user folder finds such files, and the loop below refuses the deletion
    // if one claims this bank.
    addFolder (userFolder, false, scanned, keys, {}, statistics, true, false, false);

    for (const auto& row : scanned)
    {
        if (! sameBank (row, plan.bank))
            continue;

        const auto known = std::any_of (catalog.begin(), catalog.end(), [&row, &plan] (const Source& listed)
        {
            return ! listed.factory && listed.file == row.file && listed.identity == row.identity
                && sameBank (listed, plan.bank);
        });

        if (! known)
            return fail (error, "This bank has new or duplicate files that were not in the confirmation. Rescan and "
                                "review its files before deleting it.");
    }

    // These pointers refer into catalog, so it must not be changed or republished until the last
    // use of rows.
    std::vector<const Source*> rows;

    for (const auto& row : catalog)
        if (! row.factory && sameBank (row, plan.bank))
            rows.push_back (&row);

    if (plan.installedLibrary)
    {
        std::vector<ContentLibrary::Item> items;

        try
        {
            items = ContentLibrary::installed (userFolder);
        }
        catch (const std::exception& failure)
        {
            return fail (error, juce::String::fromUTF8 (failure.what()));
        }

        std::set<juce::String> seen;

        for (const auto& item : items)
        {
            // The order of these tests matters: a preset of another bank still claims its category
            // and name before the bank is compared, so a later item with the same key is passed
            // over.
            if (item.kind != content::presetKind || ! seen.insert (item.category + ":" + item.name.toLowerCase()).second
                || ! item.bank.equalsIgnoreCase (plan.bank))
                continue;

            const auto listed = std::any_of (rows.begin(), rows.end(), [&item] (const Source* row)
            {
                return juce::File (row->file) == item.file;
            });

            juce::String digest;

            // A file that cannot be digested is not reported separately; digest stays empty and
            // the comparison below decides.
            try
            {
                digest = content::digestFile (item.file);
            }
            catch (const std::exception&)
            {
            }

            if (! listed || digest != item.sha256)
                return fail (error, "This installed bank changed after confirmation. Rescan and review it before removing it.");
        }

        juce::StringArray identities;

        for (const auto* row : rows)
            identities.add (row->identity);

        // The installed case ends here. The collected identities are handed to writeCuration, and
        // none of the recovery moves below apply.
        return writeCuration ({}, false, false, error, identities);
    }

    std::vector<RecoveryMoves::Move> moves;

    // Each file is parsed again and its identity derived from what is on disk now. All rows must
    // pass before the first move, so a mismatch leaves the bank whole.
    for (const auto* row : rows)
    {
        Parsed parsed;

        if (! readSource (*row, parsed, error))
            return false;

        Entry entry;
        entry.name = parsed.name;
        entry.category = parsed.category;
        entry.bank = parsed.bank;
        const auto now = sourceFromMetadata (juce::File (row->file), false, entry, userFolder, false);

        if (now.identity != row->identity || ! sameBank (now, plan.bank))
            return fail (error, "A bank preset changed on disk. Rescan and review the bank before deleting it.");
    }

    juce::File skinFolder;

    try
    {
        skinFolder = ownedSkinDirectory (userFolder, plan.bank);
    }
    catch (const std::exception& failure)
    {
        return fail (error, juce::String::fromUTF8 (failure.what()));
    }

    // The recovery root sits beside the user folder, so scans of that folder do not find the
    // deleted presets. A symbolic link is refused because it would send them somewhere else.
    const auto recoveryRoot = userFolder.getSiblingFile ("Deleted QUARMELO Banks");

    if (recoveryRoot.isSymbolicLink() || ! recoveryRoot.createDirectory().wasOk() || ! recoveryRoot.isDirectory())
        return fail (error, "The deleted-bank recovery folder could not be created. No presets were removed.");

    // The fresh identifier keeps two deletions of equally named banks in separate folders.
    const auto recoveryFolder = recoveryRoot.getChildFile (plan.bank + "-" + juce::Uuid().toString());

    if (! recoveryFolder.createDirectory().wasOk())
        return fail (error, "The bank recovery folder could not be created.");

    for (const auto* row : rows)
    {
        const juce::File file (row->file);
        // Keeping the path relative to the user folder stops equal file names from colliding:
        // Pads/Warm.x goes to Pads/Warm.x.deleted inside the recovery folder.
        moves.push_back ({ file, recoveryFolder.getChildFile (file.getRelativePathFrom (userFolder) + ".deleted"), false });
    }

    if (skinFolder != juce::File())
        moves.push_back ({ skinFolder, recoveryFolder.getChildFile ("optional-skin.deleted"), true });

    // The receipt is written before any move, so an interruption part way still leaves a map back.
    // If writing fails, the folder holds no presets yet and can be deleted.
    if (writeVerifiedFile (recoveryFolder.getChildFile ("RESTORE.json"), restoreReceipt (plan.bank, moves, recoveryFolder))
            .failed())
    {
        recoveryFolder.deleteRecursively (false);
        return fail (error, "The bank recovery receipt could not be saved. No presets were removed.");
    }

    RecoveryMoves recovery { userFolder, moves };

    if (! recovery.perform())
    {
        // The recovery folder may be deleted only after a complete rollback. Otherwise it can hold
        // the sole copy of a preset, so it is kept and a rescan brings the catalog in line with
        // the disk.
        if (recovery.rollBack())
        {
            recoveryFolder.deleteRecursively (false);
            return fail (error, "The bank could not be removed. All moved presets and skin files were restored.");
        }

        rescanAsync (false);
        return fail (error, "The bank could not be fully removed or restored. Retained files and RESTORE.json are in "
                                + recoveryFolder.getFullPathName());
    }

    recovery.removeEmptiedFolders();
    // A scan begun before the moves could still list the moved files, so it is cancelled before
    // the shortened catalog is published. The rescan afterwards checks the result against the
    // disk.
    cancelScan();
    auto remaining = catalog;
    remaining.erase (std::remove_if (remaining.begin(), remaining.end(), [&plan] (const Source& row)
    {
        return ! row.factory && sameBank (row, plan.bank);
    }), remaining.end());
    sortAndIndex (remaining);
    publishCatalog (std::move (remaining));
    rescanAsync (false);
    lastError.clear();
    error.clear();
    return true;
}
} // namespace vornith::state

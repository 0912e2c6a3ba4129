/*
 * Installs a reviewed plan into the user's content library as one new package folder.
 * ContentLibrary::publish checks the request, takes the library lock and runs an Installation,
 * whose steps pass the item list, selection digest and destination along in its members. A
 * selection already present is verified and reported as unchanged; otherwise conflicts are
 * checked, the items are staged and a single rename publishes them. Skins are handed to the caches
 * and older versions retired only after that rename, so a refusal before it leaves the installed
 * packages as they were.
 */
#include "State/Content/ContentLibrary.h"
#include "Text/OutsideJson.h"

#include "State/Banks/BankFormat.h"
#include "State/Content/ContentPackageStaging.h"
#include "State/Content/ContentReceiptCheck.h"
#include "State/Content/ContentReceipts.h"
#include "State/Content/ContentRetirement.h"
#include "State/Content/ContentReview.h"
#include "State/Content/ContentSelection.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/LibraryLocations.h"
#include "State/Files/PathSafety.h"
#include "State/Files/ProgressScope.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include <optional>
#include <set>

namespace vornith::state::content
{
namespace
{
const juce::String importedMessage { "Content imported. Presets are in the preset browser; skins in Settings; samples "
                                     "and wavetables in their oscillator libraries. Your current sound is unchanged." };

// A cancellation passes through as itself, so it is not reported as a changed source. Other read
// failures go on to the comparison with the reviewed fingerprint.
void requireSourceUnchanged (const Plan& plan, const CancelTest& cancel)
{
    juce::String now;

    try
    {
        now = fingerprint (plan.source, cancel);
    }
    catch (const std::exception& failure)
    {
        // A source that can no longer be read has changed too.
        if (isCancellation (failure))
            throw;
    }

    if (now != plan.sourceFingerprint)
        reject ("The source changed after review. Inspect the completed copy again.");
}

// Only differing bytes under the same ID and version are refused. An equal digest passes, which
// lets a user install the presets of a package first and its skins later as another selection.
void requireNoOtherBytes (const Plan& plan, const std::vector<Receipt>& receipts)
{
    for (const auto& [folder, receipt] : receipts)
        if (receipt["id"].toString() == plan.id && receipt["packageVersion"].toString() == plan.packageVersion
            && receipt["digest"].toString() != plan.digest)
            reject ("This package ID/version already exists with different bytes. Use a new package version; nothing "
                    "was overwritten.");
}

Result startResult (const std::vector<Item>& installList)
{
    Result result;

    for (const auto& item : installList)
    {
        if (item.kind == presetKind)
            ++result.presetCount;
        else if (item.kind == skinKind)
            ++result.skinCount;
        else if (item.kind == oneShotKind)
            ++result.oneShotCount;
        else
            ++result.wavetableCount;

        // Each skin item is counted, but an ID that occurs twice is listed once.
        if (item.kind == skinKind)
            result.skinIds.addIfNotAlreadyThere (item.id);
    }

    return result;
}

/** The items of the list that the receipt of an installed selection does not
    hold, compared by what review saw ("sourceSHA256"): a skin removed from
    the package since makes its selection incomplete. */
std::vector<Item> missingFrom (const juce::var& receipt, const std::vector<Item>& installList)
{
    // The text built here must have the same form as selectionKey gives an item; with any
    // difference, installed items would look missing and be installed again.
    std::set<juce::String> held;

    if (const auto* items = receipt["items"].getArray())
        for (const auto& entry : *items)
            held.insert (juce::String (text::wholeJsonInt (entry["kind"]).value_or (-1)) + ":" + entry["id"].toString() + "@"
                         + entry["sourceSHA256"].toString());

    std::vector<Item> missing;

    for (const auto& item : installList)
        if (held.count (selectionKey (item)) == 0)
            missing.push_back (item);

    return missing;
}

/** Hands each skin of a published receipt to the editor's caches: marks it
    validated and keeps the reviewed artwork when it is the same. Any failure
    only skips that skin. */
void handOverSkins (const Plan& plan, const juce::File& package, const juce::var& receipt,
                    const banks::BankSkinChecks& skins, const CancelTest& cancel, Result& result)
{
    const auto* items = receipt["items"].getArray();

    if (items == nullptr)
        return;

    for (const auto& entry : *items)
    {
        if (text::wholeJsonInt (entry["kind"]) != skinKind)
            continue;

        try
        {
            const auto path = entry["path"].toString();
            // The path comes from a receipt on disk, so it is checked before it is joined to the
            // package folder.
            safePath (path);
            const auto skin = skins.read (package.getChildFile (path));
            auto admitted = skins.admitInstalled (skin, cancel);

            // The reviewed artwork is reused only if the manifest digests agree as well as the ID;
            // otherwise mainArtwork is left unset.
            if (skin.id == plan.previewSkinId && plan.previewSkin != nullptr
                && skins.manifestSha256Of (*plan.previewSkin) == admitted.mainManifestSha256)
                result.mainArtwork = { skin.id, admitted.validationKey, admitted.mainManifestSha256,
                                       admitted.mainManifest.getFullPathName(), admitted.projection,
                                       plan.previewSkin };
        }
        catch (const std::exception&)
        {
        }
    }
}

void requireNoPresetClash (const Plan& plan, const Item& item,
                           const std::vector<std::pair<juce::String, juce::String>>& userPresets,
                           const std::vector<Receipt>& receipts)
{
    // The category must match exactly, the name without regard to case: "Warm Pad" and "warm pad"
    // clash within one category but not across two.
    for (const auto& [category, name] : userPresets)
        if (category == item.category && name.equalsIgnoreCase (item.name))
            reject ("A user preset named '" + item.name
                    + "' already exists. Rename it before importing; nothing was overwritten.");

    if (anotherLibraryHasPreset (plan.id, item, receipts))
        reject ("Another installed library has a preset named '" + item.name + "'. Nothing was overwritten.");
}

/** Refuses a skin a bank provides or an installed version that may not be
    replaced; notes each installed older version this skin updates. */
void checkSkin (const Item& item, const std::vector<banks::BankSkin>& discovered, const std::vector<Item>& installed,
                const banks::BankSkinChecks& skins, std::vector<Item>& updates)
{
    // A discovered skin with the same digest is no conflict, and one in a folder of another name
    // is not refused by this loop.
    for (const auto& skin : discovered)
        if (skin.id == item.id && skin.descriptorSha256 != item.sha256 && skin.folder.getFileName() == ".quarmelo-skin")
            reject ("A preset bank already provides a skin with this ID. Remove that skin in Settings > Skin first; "
                    "nothing was replaced.");

    for (const auto& other : installed)
    {
        // An installed skin with the same digest is neither a conflict nor an update.
        if (other.kind != skinKind || other.id != item.id || other.sha256 == item.sha256)
            continue;

        // Stays 0 if the installed skin cannot be read, so a damaged copy does not end the
        // installation by its read error; the version check then compares against 0.
        int installedVersion = 0;

        try
        {
            installedVersion = skins.read (other.file).version;
        }
        catch (const std::exception&)
        {
        }

        if (const auto conflict = skinVersionConflict (item.name, item.version, installedVersion); conflict.isNotEmpty())
            reject (conflict);

        // Added once for each differing installed copy, so the same item can occur twice;
        // retireOlderSkins names it once in its message.
        updates.push_back (item);
    }
}

// Runs before anything is staged, so a refusal costs no copying. One-shots and wavetables pass
// without a check here.
std::vector<Item> checkConflicts (const Plan& plan, const std::vector<Item>& installList,
                                        const InstalledContent& installed, const juce::File& userFolder,
                                        const banks::BankSkinChecks& skins, const CancelTest& cancel)
{
    const auto presets = userPresetNames (userFolder, cancel);
    const bool hasSkins = std::any_of (installList.begin(), installList.end(),
                                       [] (const Item& item) { return item.kind == skinKind; });
    // Without a skin in the list the discovery is skipped, and the empty result is never looked at
    // because checkSkin is not called.
    const auto discovered = hasSkins ? skins.discover (userFolder) : std::vector<banks::BankSkin>();
    std::vector<Item> updates;

    for (const auto& item : installList)
    {
        if (item.kind == presetKind)
            requireNoPresetClash (plan, item, presets, installed.receipts);
        else if (item.kind == skinKind)
            checkSkin (item, discovered, installed.items, skins, updates);
    }

    return updates;
}

juce::File contentRootOf (const juce::File& userFolder)
{
    const auto root = LibraryLocations::contentRootForUser (userFolder);

    // The link test comes first, so no folder is created through a link that leads out of the
    // library. A failed createDirectory is accepted if the folder is there all the same.
    if (root.isSymbolicLink() || (! root.createDirectory().wasOk() && ! root.isDirectory()) || ! root.isDirectory())
        reject ("Cannot stage the selected content.");

    return root;
}

/** Moves older versions of updated skins out of the library; the new
    version is already published, so a failure here changes nothing the
    user was told. */
juce::String retireOlderSkins (const juce::File& userFolder, const std::vector<Item>& updates)
{
    juce::StringArray names;

    for (const auto& update : updates)
    {
        names.addIfNotAlreadyThere (update.name + " (version " + juce::String (update.version) + ")");

        try
        {
            int retired = 0;
            const auto id = update.id;
            const auto sha256 = update.sha256;
            // The digest test spares the version just published, which shares its ID with the
            // older ones.
            retireInstalledSkins (userFolder, [&id, &sha256] (const juce::String& otherId, const juce::String& otherSha)
                                  { return otherId == id && otherSha != sha256; },
                                  retired);
        }
        catch (const std::exception&)
        {
        }
    }

    return "Skin updated: " + names.joinIntoString (", ") + ". Your current sound is unchanged.";
}

juce::int64 bytesOf (const std::vector<Item>& items)
{
    juce::int64 sum = 0;

    for (const auto& item : items)
        sum += item.bytes;

    return sum;
}

/** One installation, run with the library lock held: what to install,
    where it goes, and the transaction that puts it there. */
class Installation
{
public:
    // The plan and the cancel test are held by reference and must outlive this object. The checks
    // are fetched once, so the whole installation uses the same ones.
    Installation (const Plan& planToInstall, const juce::File& user, const CancelTest& cancelTest)
        : plan (planToInstall), userFolder (user), cancel (cancelTest), skins (banks::BankSkinChecks::current())
    {
    }

    // The order matters: findDestination needs both the chosen items and the root. Choosing first
    // also means that an empty selection is refused before a content root is created.
    Result run (unsigned int kinds)
    {
        requireSourceUnchanged (plan, cancel);
        chooseItems (kinds);
        root = contentRootOf (userFolder);

        if (auto verified = findDestination())
            return *verified;

        return install();
    }

private:
    void chooseItems (unsigned int kinds)
    {
        // Package by package: a damaged one is passed over and blocks nothing.
        installed = readInstalledContent (userFolder);
        requireNoOtherBytes (plan, installed.receipts);

        // The package's own items stand before the installed ones. Both are offered, so a preset
        // can depend on a sound that is already in the library.
        available = plan.items;
        available.insert (available.end(), installed.items.begin(), installed.items.end());
        installList = selectItems (plan, kinds, available);

        if (installList.empty())
            reject ("The selected content types are empty.");
    }

    /** Names the package folder of the selection. An installed selection
        that still holds every item is verified and left as it is; items it
        lost since (a removed skin) become a selection of their own. */
    std::optional<Result> findDestination()
    {
        // Each pass names a folder for the current list. Suppose A, B and C were installed and
        // skin C was removed later: the first pass finds a receipt holding A and B, so the second
        // looks for a package of C alone, under a new digest and folder name.
        for (;;)
        {
            selection = selectionDigest (installList);
            package = root.getChildFile (packageFolderName (plan, selection));

            // Returning no value leaves package, selection and installList set to what install()
            // has to write.
            if (! package.exists())
                return std::nullopt;

            const auto receipt = readJson (package.getChildFile ("install.json"));

            // A matching folder name is not enough; the receipt must name the same package, digest
            // and selection before the folder is treated as this one.
            if (receipt["id"].toString() != plan.id || receipt["digest"].toString() != plan.digest
                || receipt["selection"].toString() != selection)
                reject ("An unrelated destination already exists. Nothing was replaced.");

            // The files are proven against the ledger first, because both the "already installed"
            // answer and the shortened list rest on this receipt.
            verifyReceipt (package, receipt, cancel);
            auto missing = missingFrom (receipt, installList);

            if (missing.empty())
            {
                // After an earlier pass shortened the list, these counts cover only the items
                // still in it.
                auto result = startResult (installList);
                handOverSkins (plan, package, receipt, *skins, cancel, result);
                result.unchanged = true;
                result.message = "This selection is already installed and verified. No files changed.";
                return result;
            }

            installList = std::move (missing);
        }
    }

    Result install()
    {
        auto result = startResult (installList);

        // Tested only once a new folder is needed, so an installed selection can still be verified
        // when the library is full.
        if (installed.packageCount >= maximumInstalledPackages)
            reject ("The content library has reached its 256-package limit.");

        const auto updates = checkConflicts (plan, installList, installed, userFolder, *skins, cancel);
        const auto receipt = stageAndPublish();
        handOverSkins (plan, package, receipt, *skins, cancel, result);
        // Older skin versions leave only now that the new one is in place; retiring them earlier
        // could leave the user with neither if publishing failed.
        result.message = updates.empty() ? importedMessage : retireOlderSkins (userFolder, updates);
        return result;
    }

    /** Everything is written and proven in a hidden staging folder, which
        one rename that never replaces anything then makes the package. */
    juce::var stageAndPublish()
    {
        // The sum of the reviewed sizes serves both as the space required and as the progress
        // total, and the space is checked before the first byte is written.
        const auto sum = bytesOf (installList);
        requireFreeSpace (root, sum);
        ProgressScope::setPhase ("Installing", sum);

        // From here any exception lets the Stage destructor queue the folder for removal. The
        // folder lies directly under the root, next to the future package, so publishing is a
        // rename and not a copy.
        Stage stage (root.getChildFile (banks::stagingName (".publish-")));

        if (stage.folder.exists() || ! stage.folder.createDirectory().wasOk())
            reject ("Cannot stage the selected content.");

        auto receipt = PackageStaging (plan, selection, available, *skins, cancel).write (stage.folder, installList);
        throwIfCancelled (cancel);

        // The rename itself refuses to replace, which covers a folder that appears after the
        // exists() test.
        if (package.exists() || ! LibraryRenames::current().withoutReplacing (stage.folder, package))
            reject ("The complete content transaction could not be published. Existing content was retained.");

        // Commits: the destructor skips an empty File, so no removal is queued for a folder that
        // has become the package.
        stage.folder = juce::File();
        banks::syncFolder (root);
        return receipt;
    }

    const Plan& plan;
    const juce::File userFolder;
    const CancelTest& cancel;
    const std::shared_ptr<const banks::BankSkinChecks> skins;
    InstalledContent installed;
    // findDestination may shorten installList, while available stays whole so that dependencies on
    // items already installed can still be found.
    std::vector<Item> available, installList;
    juce::File root, package;
    juce::String selection;
};
} // namespace
} // namespace vornith::state::content

namespace vornith::state
{
ContentLibrary::Result ContentLibrary::publish (const Plan& plan, unsigned int kinds, const juce::File& userFolder,
                                               const CancelTest& cancel, const Progress& progress)
{
    using namespace content;

    ProgressScope scope (progress);
    ProgressScope::setPhase ("Preparing", 0);

    // kinds is a mask of item kinds. The plan must still own its staging folder; one whose stage
    // was emptied is refused.
    if (kinds < 1 || kinds > allKinds || plan.stage == nullptr || plan.stage->folder == juce::File())
        reject ("Select at least one content type.");

    throwIfCancelled (cancel);
    // Held until the function returns, so reading the library, checking conflicts, renaming and
    // retiring skins all happen under one lock.
    PresetLibraryMutationLock lock (userFolder);

    if (! lock.locked)
        reject ("Another QUARMELO instance is changing the library. Try again after it finishes.");

    return Installation (plan, userFolder, cancel).run (kinds);
}
} // namespace vornith::state

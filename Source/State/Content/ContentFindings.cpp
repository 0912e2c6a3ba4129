/*
 * Compares a reviewed plan with what is already installed and writes the outcome into the plan as
 * a blocking error, conflicts or notices. addInstalledFindings drives it: package versions first,
 * then one pass over the items, with the user's presets and the discovered skins gathered once
 * beforehand. Receipts supply what other libraries hold. Cancellation during the preset scan
 * throws, so a plan is not completed from a partial list.
 */
#include "State/Content/ContentReview.h"
#include "Text/OutsideJson.h"

#include "State/Presets/PresetManager.h"

namespace vornith::state::content
{
namespace
{
/** Other versions of this package already installed, and whether this very
    version is, with the same bytes or not. */
void addVersionFindings (Plan& plan, const std::vector<Receipt>& receipts)
{
    bool present = false;
    juce::StringArray retained;

    for (const auto& [folder, receipt] : receipts)
    {
        if (receipt["id"].toString() != plan.id)
            continue;

        const auto version = receipt["packageVersion"].toString();

        if (version == plan.packageVersion)
        {
            present = true;

            // The same ID and version with another digest means different contents, while one
            // version has to stand for one set of bytes. The error also suppresses the notice
            // below.
            if (receipt["digest"].toString() != plan.digest)
                plan.blockingError = "This package ID/version is installed with different bytes. Use a new package version.";
        }
        else
        {
            retained.addIfNotAlreadyThere (version);
        }
    }

    if (present && plan.blockingError.isEmpty())
        plan.notices.add ("This package version is already present. An identical selection is verified without "
                          "changing files; additional selected content is installed separately.");

    if (! retained.isEmpty())
        plan.notices.add ("This version will be added alongside retained version(s): " + retained.joinIntoString (", ")
                          + ". Existing saved sounds retain their assets.");
}

std::vector<PresetManager::Source> userPresets (const juce::File& userFolder, const CancelTest& cancel)
{
    std::vector<PresetManager::Source> rows;

    if (! userFolder.isDirectory())
        return rows;

    std::set<juce::String> keys;
    PresetManager::ScanStatistics statistics;
    PresetManager::addFolder (userFolder, false, rows, keys, cancel, statistics, false, true, false);

    // The scan stops quietly when cancelled; a partial list would hide clashes.
    throwIfCancelled (cancel);
    return rows;
}

void addPresetConflicts (Plan& plan, const Item& item, const std::vector<PresetManager::Source>& presets,
                         const std::vector<Receipt>& receipts)
{
    // The category must match exactly while the name ignores case: 'Deep' in 'Bass' clashes with
    // 'DEEP' in 'Bass' but not with 'Deep' in 'bass'.
    for (const auto& preset : presets)
        if (preset.category == item.category && preset.name.equalsIgnoreCase (item.name))
            plan.presetConflicts.addIfNotAlreadyThere ("User preset '" + item.name
                                                       + "' already exists. Rename it before importing presets.");

    if (anotherLibraryHasPreset (plan.id, item, receipts))
        plan.presetConflicts.addIfNotAlreadyThere ("Another library contains preset '" + item.name
                                                   + "'. Rename this preset before importing it.");
}

void addSkinFindings (ReviewContext& context, const Item& item, const std::vector<banks::BankSkin>& discovered,
                      const std::vector<Item>& installed)
{
    auto& plan = context.plan;

    // A clash needs this ID, another descriptor digest and a skin folder that belongs to a bank,
    // whose own folder supplies the name shown. An equal digest means the same descriptor, which
    // is no conflict.
    for (const auto& skin : discovered)
        if (skin.id == item.id && skin.descriptorSha256 != item.sha256 && skin.folder.getFileName() == ".quarmelo-skin")
            plan.skinConflicts.addIfNotAlreadyThere ("Skin '" + item.name + "' is already provided by the preset bank '"
                                                     + skin.folder.getParentDirectory().getFileName()
                                                     + "'. Remove that skin in Settings > Skin first.");

    // -1 means that no replaceable copy was found. It differs from 0, which an installed copy with
    // an unreadable version contributes.
    int highestInstalled = -1;

    for (const auto& other : installed)
    {
        if (other.kind != skinKind || other.id != item.id || other.sha256 == item.sha256)
            continue;

        // A copy that fails to read keeps version 0, so a new version from 1 up counts as an
        // update over it and the review goes on.
        int installedVersion = 0;

        try
        {
            installedVersion = context.skins->read (other.file).version;
        }
        catch (const std::exception&)
        {
        }

        const auto conflict = skinVersionConflict (item.name, item.version, installedVersion);

        // With item version 3, installed copies 1 and 2 leave 2 as the highest, while an installed
        // 3 or 4 adds a conflict instead.
        if (conflict.isNotEmpty())
            plan.skinConflicts.addIfNotAlreadyThere (conflict);
        else
            highestInstalled = juce::jmax (highestInstalled, installedVersion);
    }

    // The conflict list is shared by all skins in the plan, so a conflict found for an earlier
    // skin also holds back this notice.
    if (highestInstalled >= 0 && plan.skinConflicts.isEmpty())
        plan.notices.add ("Updates skin '" + item.name + "' from version " + juce::String (highestInstalled) + " to "
                          + juce::String (item.version)
                          + ". The installed copy is replaced only after the new one is verified; your current sound "
                            "is unchanged.");
}
} // namespace

// Skips receipts of packageId itself, since another version of the same package may hold the same
// preset. An entry matches on kind, exact category and name without regard to case; a receipt
// whose items value is not an array is passed over.
bool anotherLibraryHasPreset (const juce::String& packageId, const Item& item, const std::vector<Receipt>& receipts)
{
    for (const auto& [folder, receipt] : receipts)
    {
        if (receipt["id"].toString() == packageId)
            continue;

        if (const auto* entries = receipt["items"].getArray())
            for (const auto& entry : *entries)
                if (text::wholeJsonInt (entry["kind"]) == presetKind && entry["category"].toString() == item.category
                    && entry["name"].toString().equalsIgnoreCase (item.name))
                    return true;
    }

    return false;
}

// Reduces the scan to category and name pairs in scan order. A missing user folder gives an empty
// list, and cancellation throws from userPresets.
std::vector<std::pair<juce::String, juce::String>> userPresetNames (const juce::File& userFolder,
                                                                    const CancelTest& cancel)
{
    std::vector<std::pair<juce::String, juce::String>> names;

    for (const auto& preset : userPresets (userFolder, cancel))
        names.emplace_back (preset.category, preset.name);

    return names;
}

// Returns an empty string when the update may go ahead: 2 to 3 passes, while 3 to 3 and 4 to 3
// give messages. addSkinFindings asks only about copies with a different digest, so equal versions
// there mean changed content under an unchanged number.
juce::String skinVersionConflict (const juce::String& name, int newVersion, int installedVersion)
{
    if (installedVersion < newVersion)
        return {};

    if (installedVersion == newVersion)
        return "Skin '" + name + "' version " + juce::String (newVersion)
             + " is already installed with different artwork. A changed skin needs a higher version number; nothing "
               "was replaced.";

    return "A newer version (" + juce::String (installedVersion) + ") of skin '" + name
         + "' is installed. To go back to version " + juce::String (newVersion)
         + ", remove the skin in Settings > Skin first; nothing was replaced.";
}

void addInstalledFindings (ReviewContext& context, const juce::File& userFolder, const std::vector<Receipt>& receipts,
                           const std::vector<Item>& installed)
{
    auto& plan = context.plan;
    addVersionFindings (plan, receipts);
    const auto presets = userPresets (userFolder, context.cancel);
    // Discovering skins is skipped when the plan holds none, as only addSkinFindings uses the
    // result.
    const bool hasSkins = std::any_of (plan.items.begin(), plan.items.end(),
                                       [] (const Item& item) { return item.kind == skinKind; });
    const auto discovered = hasSkins ? context.skins->discover (userFolder) : std::vector<banks::BankSkin>();

    for (const auto& item : plan.items)
    {
        if (item.kind == presetKind)
            addPresetConflicts (plan, item, presets, receipts);
        else if (item.kind == skinKind)
            addSkinFindings (context, item, discovered, installed);
    }
}
} // namespace vornith::state::content

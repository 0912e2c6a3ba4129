/*
 * Reviews a chosen file, archive or folder by working on a staged copy instead of the source.
 * ContentLibrary::inspect drives it: it fingerprints the source, prepares the content root, copies
 * or extracts into a new stage, lets inspectFolder fill the plan, and then checks the items
 * against each other and against what is installed. One Budget runs from staging into the
 * ReviewContext, so later readers count on from the same totals. Any refusal is thrown and ends
 * the review without a plan.
 */
#include "State/Content/ContentReview.h"

#include "State/Banks/BankFormat.h"
#include "State/Content/ContentLibrary.h"
#include "State/Files/ContentCopy.h"
#include "State/Files/ProgressScope.h"

#include <algorithm>
#include <set>

namespace vornith::state::content
{
namespace
{
// createStage makes the ".inspect-" names, and the retirement code makes ".retired-" and
// ".receipt-" ones. A new kind of temporary name in the content root has to be added here to be
// included in the sweep.
const juce::StringArray stagingPrefixes { ".inspect-", ".publish-", ".retired-", ".receipt-" };

bool isArchive (const juce::File& file)
{
    // The extension comes with its dot, which substring (1) removes, so "Pack.ZIP" is compared as
    // "ZIP" and matches "zip". A name without an extension matches nothing.
    for (const auto* extension : { "zip", "quarmelobank", "quarmelolibrary", "quarmeloskin" })
        if (file.getFileExtension().substring (1).equalsIgnoreCase (extension))
            return true;

    return false;
}

juce::File contentRootFor (const juce::File& userFolder)
{
    const auto root = ContentLibrary::rootForUser (userFolder);

    // Tested before createDirectory, so that no folder is made through a linked root or a linked
    // parent.
    if (root.isSymbolicLink() || root.getParentDirectory().isSymbolicLink())
        reject ("The user content folder cannot be created safely.");

    // Another review may create it at the same moment; that one's folder is
    // as good as ours.
    if (! root.createDirectory().wasOk() && ! root.isDirectory())
        reject ("The user content folder cannot be created safely.");

    // Tested again because the path may have come into being since the first look.
    if (root.isSymbolicLink() || ! root.isDirectory())
        reject ("The user content folder cannot be created safely.");

    return root;
}

std::shared_ptr<Stage> createStage (const juce::File& root)
{
    const auto folder = root.getChildFile (".inspect-" + juce::Uuid().toString());

    // createDirectory also succeeds on a folder that is already there, so the exists test is what
    // keeps a stage from sharing one.
    if (folder.exists() || ! folder.createDirectory().wasOk())
        reject ("The content inspection folder cannot be created.");

    auto stage = std::make_shared<Stage> (folder);

    // The copied source gets its own subfolder, apart from the nested archives that go into the
    // staging folder itself.
    if (! folder.getChildFile ("input").createDirectory().wasOk())
        reject ("Cannot create the content inspection folder.");

    return stage;
}

void copyFolder (const juce::File& source, const juce::File& input, Budget& budget, const CancelTest& cancel)
{
    const auto files = filesBelow (source);
    juce::int64 total = 0;

    for (const auto& file : files)
        total += file.getSize();

    // Twice the size of the source must be free: a folder of 300 MiB asks for 600 MiB.
    requireFreeSpace (input, 2 * total);
    ProgressScope::setPhase ("Copying", total);

    for (const auto& file : files)
    {
        throwIfCancelled (cancel);
        ++budget.entryCount;
        budget.expandedBytes += file.getSize();

        // Checked before the copy, so the file that would pass the limit is not written. Exactly 1
        // GiB is still accepted.
        if (budget.expandedBytes > maximumReviewBytes)
            reject ("Content exceeds 1 GiB.");

        copyFile (file, input.getChildFile (relativePath (file, source)), cancel);
    }
}

void copySingleFile (const juce::File& source, const juce::File& input, Budget& budget, const CancelTest& cancel)
{
    const auto size = source.getSize();
    requireFreeSpace (input, 2 * size);
    ProgressScope::setPhase ("Copying", size);
    // Assigned, not added: the budget is still new at this point, and this file is all there is to
    // count.
    budget.entryCount = 1;
    budget.expandedBytes = size;
    copyFile (source, input.getChildFile (source.getFileName()), cancel);
}

void stageSource (const juce::File& source, const juce::File& input, Budget& budget, const CancelTest& cancel)
{
    // The folder test comes first, so a folder named "Pack.zip" is copied and not opened as an
    // archive.
    if (source.isDirectory())
        copyFolder (source, input, budget, cancel);
    else if (isArchive (source))
        extractZip (source, input, budget, cancel);
    else
        copySingleFile (source, input, budget, cancel);
}

/** Ids must be unique per kind, preset names per category; the selection
    stays within 1 GiB. */
void checkItems (Plan& plan)
{
    if (plan.items.empty() || plan.items.size() > static_cast<size_t> (maximumPlanItems))
        reject ("The package contains no supported content or too many items.");

    std::set<juce::String> ids, presetNames;

    for (const auto& item : plan.items)
    {
        // The kind is part of the key, so a preset and a skin may share the id "a" while two skins
        // may not.
        if (! ids.insert (juce::String (item.kind) + ":" + item.id).second)
            reject ("Duplicate content ID in the package.");

        // Only the name is lower-cased: "Bass:Deep" and "Bass:DEEP" collide, "Lead:Deep" does not.
        // Items of other kinds never enter this set.
        if (item.kind == presetKind && ! presetNames.insert (item.category + ":" + item.name.toLowerCase()).second)
            reject ("Duplicate preset names within a category. Rename them before importing.");

        // Adds to the total already in the plan, so a second call on the same plan would count
        // each item twice.
        plan.totalBytes += item.bytes;
    }

    if (plan.totalBytes > maximumReviewBytes)
        reject ("Selected content exceeds 1 GiB.");
}

void checkDependencies (const Plan& plan, const std::vector<Item>& installed)
{
    // The package's own items stand before the installed ones, so a preset can rely on sounds that
    // arrive with it.
    auto available = plan.items;
    available.insert (available.end(), installed.begin(), installed.end());

    for (const auto& item : plan.items)
        if (item.kind == presetKind && item.dependencies.isArray())
            ContentLibrary::portablePreset (item, available);
}

void addClosingNotices (Plan& plan)
{
    plan.notices.add ("Your current sound stays unchanged. A single selected skin is applied after a successful "
                      "import; you can switch skins in Settings.");

    if (std::any_of (plan.items.begin(), plan.items.end(), [] (const Item& item) { return item.kind == wavetableKind; }))
        plan.notices.add ("Wavetables: 2048 samples per frame; DC removed; shared peak normalization to 0.98.");
}
} // namespace
} // namespace vornith::state::content

namespace vornith::state
{
std::shared_ptr<ContentLibrary::Plan> ContentLibrary::inspect (const juce::File& source, const juce::File& userFolder,
                                                              unsigned int audioKind, const CancelTest& cancel,
                                                              const Progress& progress)
{
    using namespace content;

    ProgressScope scope (progress);
    ProgressScope::setPhase ("Reading", 0);

    // Zero means the caller named no kind for unlabelled audio. One-shot and wavetable combined in
    // one value are refused, as a single kind is needed.
    if (audioKind != 0 && audioKind != oneShotKind && audioKind != wavetableKind)
        reject ("Choose One-shot or Wavetable for unlabelled audio.");

    auto plan = std::make_shared<Plan>();
    plan->source = source;
    // Taken before anything is copied, so the second fingerprint further down covers the whole
    // time of staging and checking. The digest and id start from it, which gives an unchanged
    // source the same "import-" id each time.
    plan->sourceFingerprint = fingerprint (source, cancel);
    plan->digest = plan->sourceFingerprint;
    plan->id = "import-" + plan->digest;
    plan->name = source.getFileNameWithoutExtension().substring (0, 160);

    const auto root = contentRootFor (userFolder);
    // The sweep runs before createStage, so it cannot meet the stage of this review.
    banks::removeStaleStaging (root, stagingPrefixes);
    plan->stage = createStage (root);
    const auto input = plan->stage->folder.getChildFile ("input");

    Budget budget;
    stageSource (source, input, budget, cancel);

    // The context holds references to the plan, the cancel test and the local budget, so it must
    // not outlive this call.
    ReviewContext context { *plan, cancel, budget, audioKind, plan->stage->folder, banks::BankSkinChecks::current() };
    ProgressScope::setPhase ("Checking package contents", 0);
    inspectFolder (context, input, 0);
    checkItems (*plan);

    ProgressScope::setPhase ("Checking sound dependencies", 0);
    // Read once and used for both the dependency check and the findings below, so both judge the
    // same state of the library.
    auto installed = readInstalledContent (userFolder);
    plan->notices.addArray (installed.notices);
    checkDependencies (*plan, installed.items);

    // A source that changed during the copy could leave a stage mixed from two states, so the plan
    // is given up.
    if (fingerprint (source, cancel) != plan->sourceFingerprint)
        reject ("The source changed during inspection. Select a completed copy.");

    addInstalledFindings (context, userFolder, installed.receipts, installed.items);
    addClosingNotices (*plan);
    return plan;
}
} // namespace vornith::state

#pragma once

#include "State/Banks/BankSkin.h"
#include "State/Content/ContentPlan.h"
#include "State/Content/ContentReceipts.h"
#include "State/Files/ContentRefusal.h"
#include "State/Files/ZipExtraction.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

namespace vornith::state::content
{
inline constexpr juce::int64 maximumReviewBytes = juce::int64 { 1 } << 30;
inline constexpr juce::int64 maximumSourceFileBytes = juce::int64 { 1152 } << 20;
inline constexpr int maximumFolderEntries = 9216;
inline constexpr int maximumPlanItems = 4096;
inline constexpr int maximumListEntries = 1024;
inline constexpr int maximumNesting = 3;

/** What the readers of one review share with it: the plan they fill, the
    cancel test, the budget every copy and extraction counts against, what
    unlabelled audio is, the staging folder nested archives go into, and the
    skin checks in force when the review began. */
struct ReviewContext
{
    Plan& plan;
    const CancelTest& cancel;
    Budget& budget;
    unsigned int audioKind = 0;
    juce::File stagingFolder;
    std::shared_ptr<const banks::BankSkinChecks> skins;
};

/** A digest that names the source as it is now: of the file, or of every
    listed file of the folder with its relative path. */
juce::String fingerprint (const juce::File& source, const CancelTest& cancel);

/** The files below an ordinary folder (no links, at most 9216 entries, safe
    and case-distinct paths, ancillary files left out), sorted by upper-cased
    full path. */
std::vector<juce::File> filesBelow (const juce::File& folder);

/** The path of a listed file relative to its folder, with "/" separators. */
juce::String relativePath (const juce::File& file, const juce::File& folder);

/** Skin checks report cancellation in their own words; content work says
    it in the library's. */
template <typename Check>
auto runSkinCheck (const CancelTest& cancel, Check&& check)
{
    try
    {
        return check();
    }
    catch (const std::exception&)
    {
        throwIfCancelled (cancel);
        throw;
    }
}

/** An installed library other than the package has a preset with the
    item's category and, ignoring case, its name. */
bool anotherLibraryHasPreset (const juce::String& packageId, const Item& item, const std::vector<Receipt>& receipts);

/** Category and name of every preset of the user's own folders. */
std::vector<std::pair<juce::String, juce::String>> userPresetNames (const juce::File& userFolder,
                                                                    const CancelTest& cancel);

/** Why a skin cannot replace the installed version, or empty for an update. */
juce::String skinVersionConflict (const juce::String& name, int newVersion, int installedVersion);

/** The installed item a preset's sound dependency names; throws. */
Item dependencyItem (const juce::var& dependency, const std::vector<Item>& available);

/** Reads one staged folder (library, bank or loose content) into the plan. */
void inspectFolder (ReviewContext& context, const juce::File& folder, int depth);

/** Checks one expansion-skin folder and appends its item. */
void inspectSkin (ReviewContext& context, const juce::File& folder, const juce::String& expectedId);

/** Decodes, checks and hashes one audio item in place. */
void inspectAudio (Item& item, unsigned int kind, const juce::var& entry);

/** Reads a "library.json" package and a "bank.json" bank into the plan. */
void readLibrary (ReviewContext& context, const juce::File& folder, int depth);
void readBank (ReviewContext& context, const juce::File& folder);

/** Notices and conflicts of a reviewed plan against what is installed and
    the user's own presets. */
void addInstalledFindings (ReviewContext& context, const juce::File& userFolder, const std::vector<Receipt>& receipts,
                           const std::vector<Item>& installed);

/** The whole file, read once, at most `limit` bytes; throws the digest
    sentence when it cannot be read completely. */
juce::MemoryBlock readWholeFile (const juce::File& file, juce::int64 limit);
} // namespace vornith::state::content

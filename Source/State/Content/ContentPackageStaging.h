#pragma once

#include "State/Banks/BankSkin.h"
#include "State/Content/ContentItem.h"
#include "State/Content/ContentPlan.h"
#include "State/Files/ContentRefusal.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace vornith::state::content
{
inline constexpr juce::int64 maximumInstallationBytes = juce::int64 { 1 } << 30;

/** Writes one package into its staging folder: every item of the installed
    list at "items/<n><suffix>", each checked against what review saw, then
    the ledger of every staged file and the receipt "install.json", which is
    proven against the folder before anything is published. */
class PackageStaging
{
public:
    PackageStaging (const Plan& plan, const juce::String& selection, const std::vector<Item>& available,
                    const banks::BankSkinChecks& skins, const CancelTest& cancel);

    /** Stages every item in order and returns the finished receipt. */
    juce::var write (const juce::File& stagingFolder, const std::vector<Item>& installList);

private:
    struct Staged
    {
        juce::String sha256;
        juce::int64 bytes = 0;
    };

    Staged stagePreset (const Item& item, const juce::File& target);
    Staged stageSkin (const Item& item, const juce::File& target);
    Staged stageAudio (const Item& item, const juce::File& target);
    juce::var itemObject (const Item& item, const juce::String& path, const Staged& staged) const;
    juce::Array<juce::var> ledger (const juce::File& stagingFolder);
    juce::var receipt (const juce::Array<juce::var>& items, const juce::Array<juce::var>& files) const;

    const Plan& plan;
    juce::String selection;
    const std::vector<Item>& available;
    const banks::BankSkinChecks& skins;
    const CancelTest& cancel;
    juce::int64 total = 0;
    /** Digests of files this staging wrote and proved, by relative path, so
        the ledger does not hash them a second time. */
    std::map<juce::String, Staged> written;
};

/** "items/" + n + the suffix of the item's kind. */
juce::String itemPath (const Item& item, size_t n);
} // namespace vornith::state::content

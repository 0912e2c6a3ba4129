/*
 * Settles which items of a plan are taken and derives repeatable names for that choice.
 * selectItems filters by kind and adds the sounds its presets depend on, selectionDigest reduces a
 * list of items to one digest, and packageFolderName hashes a selection text together with the
 * plan's id, version and digest.
 */
#include "State/Content/ContentSelection.h"

#include "State/Content/ContentReview.h"
#include "State/Files/Sha256Hex.h"

#include <algorithm>
#include <set>
#include <string>

namespace vornith::state::content
{
juce::String selectionDigest (const std::vector<Item>& items)
{
    juce::StringArray keys;

    for (const auto& item : items)
        keys.add (selectionKey (item));

    // Case-sensitive and byte-wise, so the digest never depends on locale.
    std::sort (keys.begin(), keys.end(), [] (const juce::String& a, const juce::String& b)
    {
        return std::string (a.toRawUTF8()) < std::string (b.toRawUTF8());
    });

    // The keys are sorted first, so the same items give the same digest in any order.
    return sha256HexOfText (keys.joinIntoString ("\n"));
}

juce::String packageFolderName (const Plan& plan, const juce::String& selection)
{
    return sha256HexOfText (plan.id + ":" + plan.packageVersion + ":" + plan.digest + ":" + selection);
}

std::vector<Item> selectItems (const Plan& plan, unsigned int kinds, const std::vector<Item>& available)
{
    std::set<juce::String> chosen;

    for (const auto& item : plan.items)
    {
        // `kinds` is a bit mask. An item skipped here can still come in as a dependency of a
        // chosen preset.
        if ((static_cast<unsigned int> (item.kind) & kinds) == 0)
            continue;

        chosen.insert (selectionKey (item));

        if (const auto* dependencies = item.kind == presetKind ? item.dependencies.getArray() : nullptr)
            for (const auto& dependency : *dependencies)
                chosen.insert (selectionKey (dependencyItem (dependency, available)));
    }

    std::vector<Item> selected;

    // Walking the plan keeps its order and leaves out dependencies that only an installed library
    // provides.
    for (const auto& item : plan.items)
        if (chosen.count (selectionKey (item)) != 0)
            selected.push_back (item);

    return selected;
}
} // namespace vornith::state::content

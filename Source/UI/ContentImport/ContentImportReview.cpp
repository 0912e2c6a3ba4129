/*
 * Works out what the review says about a plan: which assets the presets in it need, which problems
 * block the import, and the text that tells the user both. The functions change nothing in the
 * plan and keep no state between calls. The card first asks for the kept assets, uses their kinds
 * to collect the problems, and passes both results to reviewText, so the text and the Import
 * button rest on the same findings.
 */
#include "UI/ContentImport/ContentImportReview.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vornith::ui::contentimport
{
namespace
{
using state::content::Item;
using state::content::Plan;

// Positions in the four-entry arrays, not kind values: the bit for position 2 is 1 << 2 = 4, for
// position 3 it is 8.
constexpr int oneShotIndex = 2;
constexpr int wavetableIndex = 3;

/** The items of one kind by id "@" SHA-256; several items may share one. */
using ItemsByKey = std::unordered_map<juce::String, std::vector<const Item*>>;

// The index points into plan.items, so it must not outlive the plan or a change to that list.
ItemsByKey itemsByKey (const Plan& plan, int kind)
{
    ItemsByKey index;
    for (const auto& item : plan.items)
        if (item.kind == kind)
            index[state::content::key (item)].push_back (&item);
    return index;
}

/** Collects kept items without repeats while keeping the order found. */
class KeptCollector
{
public:
    // Counts distinct keys but lists distinct names. A one-shot needed by two presets counts once,
    // while two items sharing a key under different names count once and are both named.
    void add (int kindIndex, const juce::String& key, const Item& item)
    {
        if (keys[(size_t) kindIndex].insert (key).second)
            ++kept.keys[(size_t) kindIndex];
        if (names.insert (item.name).second)
            kept.names.add (item.name);
        kept.kinds |= 1u << kindIndex;
    }

    KeptAssets kept;

private:
    std::array<std::unordered_set<juce::String>, 4> keys;
    std::unordered_set<juce::String> names;
};

// Lists each bank once, in the order its first preset appears. Presets without a bank count under
// "User Presets", and a plan without presets yields no line at all.
juce::String bankLine (const Plan& plan)
{
    juce::StringArray banks;
    std::unordered_set<juce::String> seen;
    for (const auto& item : plan.items)
    {
        if (item.kind != state::content::presetKind)
            continue;
        const auto bank = item.bank.isEmpty() ? juce::String ("User Presets") : item.bank;
        if (seen.insert (bank).second)
            banks.add (bank);
    }
    return banks.isEmpty() ? juce::String() : "Banks retained: " + banks.joinIntoString (", ") + "\n\n";
}

/** A plan keeps blocking problems of its own only for presets and skins; a
    conflict among one-shots or wavetables already fails the review. */
const juce::StringArray& problemsOfKind (const Plan& plan, int kindIndex)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const juce::StringArray none;
    if (kindIndex == 0)
        return plan.presetConflicts;
    if (kindIndex == 1)
        return plan.skinConflicts;
    return none;
}
} // namespace

// The order is fixed: the card uses the same index for its toggles and for the bits of a
// selection.
const std::array<const char*, 4>& kindNames()
{
    static const std::array<const char*, 4> names { "Presets", "Skins", "One-shots", "Wavetables" };
    return names;
}

// Looks at every preset in the plan; whether presets are selected at all is for the caller to
// check.
KeptAssets keptAssets (const Plan& plan)
{
    static const juce::Identifier kindProperty ("kind"), idProperty ("id"), shaProperty ("sha256");
    const auto oneShots = itemsByKey (plan, state::content::oneShotKind);
    const auto wavetables = itemsByKey (plan, state::content::wavetableKind);

    KeptCollector collector;
    for (const auto& preset : plan.items)
    {
        if (preset.kind != state::content::presetKind || ! preset.dependencies.isArray())
            continue;

        for (const auto& dependency : *preset.dependencies.getArray())
        {
            const bool oneShot = dependency[kindProperty].toString() == "oneShots";
            // Has to be built in the same form as state::content::key, or no lookup would match.
            const auto key = dependency[idProperty].toString() + "@" + dependency[shaProperty].toString();
            const auto& index = oneShot ? oneShots : wavetables;
            // A dependency that matches no item in the plan adds nothing to the kept assets.
            if (const auto found = index.find (key); found != index.end())
                for (const auto* item : found->second)
                    collector.add (oneShot ? oneShotIndex : wavetableIndex, key, *item);
        }
    }
    return collector.kept;
}

// The plan's own error comes first and counts whatever the kinds. With kinds = 5 preset conflicts
// are added but skin conflicts are not, so unchecking Skins can clear the way for Import.
juce::StringArray blockingProblems (const Plan& plan, unsigned int kinds)
{
    juce::StringArray problems;
    if (plan.blockingError.isNotEmpty())
        problems.add (plan.blockingError);
    for (int index = 0; index < 4; ++index)
        if ((kinds & (1u << index)) != 0)
            problems.addArray (problemsOfKind (plan, index));
    return problems;
}

// Takes the problems ready-made instead of collecting them, so it shows exactly the list the
// caller bases its Import button on.
juce::String reviewText (const Plan& plan, const KeptAssets& kept, const juce::StringArray& problems)
{
    juce::String text;
    text << plan.name << "\n" << juce::File::descriptionOfSizeInBytes (plan.totalBytes)
         << juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 Package ")) << plan.packageVersion << "\n\n";
    text << bankLine (plan);

    // Explains the asterisk that updateReview puts on the labels of kinds with kept assets.
    if (kept.kinds != 0)
        text << "* Kept for selected presets: " << kept.names.joinIntoString (", ")
             << ". Unchecking a type excludes only its optional assets.\n\n";

    for (const auto& notice : plan.notices)
        text << notice << "\n\n";

    if (problems.isEmpty())
        text << "Choose the content you want, then Import. All selected items are installed together.";
    else
        text << "Resolve before importing:\n" << problems.joinIntoString ("\n") << "\n\n";
    return text;
}
} // namespace vornith::ui::contentimport

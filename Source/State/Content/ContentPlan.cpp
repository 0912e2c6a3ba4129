#include "State/Content/ContentPlan.h"

#include "State/Content/ContentLibrary.h"
#include "State/JobFailure.h"

namespace vornith::state::content
{
Stage::~Stage()
{
    if (folder == juce::File())
        return;

    // A staging folder can hold a gigabyte; removing it must not hold up
    // whoever dropped the last reference (often the message thread).
    // A folder that could not be removed is swept with the other staging
    // folders later; the failure has no one to tell.
    ContentLibrary::workers().addJob ([doomed = folder]
    {
        juce::ignoreUnused (failureOf ("staging removal", [&doomed] { doomed.deleteRecursively (false); }));
    });
}

std::array<int, 4> Plan::counts (unsigned int mask) const
{
    std::array<int, 4> numbers {};

    for (const auto& item : items)
    {
        if ((static_cast<unsigned int> (item.kind) & mask) == 0)
            continue;

        const auto slot = item.kind == presetKind ? 0 : item.kind == skinKind ? 1 : item.kind == oneShotKind ? 2 : 3;
        ++numbers[static_cast<size_t> (slot)];
    }

    return numbers;
}
} // namespace vornith::state::content

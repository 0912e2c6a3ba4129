#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <typeinfo>
#include <utility>
#include <vector>

namespace vornith::skin::native
{
/** A value worked out once per dynamic class of component, for checks that
    run on every widget on every tick and would otherwise repeat the same
    failing casts. Classes are told apart by their type_info's address,
    which a class keeps for the life of the library; a class seen under a
    second address only gets a second entry. Not shared between threads:
    keep one per thread. */
template <typename Value>
class PerClassCache
{
public:
    template <typename WorkOut>
    Value get (const juce::Component& component, WorkOut&& workOut)
    {
        const auto* type = &typeid (component);
        for (const auto& [known, value] : entries)
            if (known == type)
                return value;

        entries.emplace_back (type, workOut());
        return entries.back().second;
    }

private:
    std::vector<std::pair<const std::type_info*, Value>> entries;
};
} // namespace vornith::skin::native

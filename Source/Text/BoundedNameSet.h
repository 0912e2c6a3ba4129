#pragma once

#include <cstddef>
#include <unordered_set>

namespace vornith::text
{
/** The distinct names one outside text has brought so far, up to a bound.
    The framework pools every XML and JSON name of a process in one sorted
    array that each new name is moved into, so each reader caps how many new
    names one text may bring. */
template <typename Name>
class BoundedNameSet
{
public:
    explicit BoundedNameSet (std::size_t maximumNames) : bound (maximumNames) {}

    /** False when the name would be one past the bound. */
    bool admit (const Name& name)
    {
        if (names.size() < bound)
        {
            names.insert (name);
            return true;
        }

        return names.count (name) != 0;
    }

private:
    std::size_t bound;
    std::unordered_set<Name> names;
};
} // namespace vornith::text

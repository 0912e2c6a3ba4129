#pragma once

// The name lookup shared by the embedded resource namespaces.

#include <cstdint>
#include <cstring>

namespace vornith::ui::resources
{
/** The hash the generated lookups switch on: h = 31 h + c over the name's
    bytes taken as signed, wrapping at 32 bits. */
inline std::uint32_t resourceNameHash (const char* name)
{
    std::uint32_t hash = 0;

    for (; *name != 0; ++name)
        hash = 31u * hash + (std::uint32_t) (std::int32_t) (signed char) *name;

    return hash;
}

/** Where `name` stands in `names`, or -1. The hash alone would let an unknown
    name that happens to share a resource's hash answer with that resource's
    bytes, so a matching hash is confirmed by comparing the names. */
inline int indexOfResource (const char* name, const char* const* names, int count)
{
    if (name == nullptr || *name == 0)
        return -1;

    const auto hash = resourceNameHash (name);

    for (int i = 0; i < count; ++i)
        if (resourceNameHash (names[i]) == hash && std::strcmp (names[i], name) == 0)
            return i;

    return -1;
}

inline const char* noResource (int& dataSizeInBytes)
{
    dataSizeInBytes = 0;
    return nullptr;
}
} // namespace vornith::ui::resources

#pragma once

#include "engine/Generator.h"

#include <memory>

namespace tralvek::testing
{
/** Scenes are large; tests keep them on the heap. */
inline std::unique_ptr<Scene> makeScene (std::uint64_t seed, int version, int category)
{
    Request request;
    request.seed = seed;
    request.version = version;
    request.category = category;
    return std::make_unique<Scene> (generate (request));
}

/** A category every version accepts for its stored seeds. */
inline int homeCategory (int version)
{
    switch (version)
    {
        case 12: return 2;
        case 13: return 0;
        case 15: return 1;
        default: return -1;
    }
}
} // namespace tralvek::testing

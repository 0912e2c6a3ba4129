#pragma once

#include "engine/SceneTypes.h"

namespace tralvek
{
/** Builds the scene a request describes, or throws std::runtime_error with the reason.
    The same request always gives the same scene. */
Scene generate (const Request& request);
} // namespace tralvek

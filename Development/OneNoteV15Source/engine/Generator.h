#pragma once

#include "engine/SceneTypes.h"

#include <string>

namespace tralvek
{
/** Builds the scene a request describes, or throws std::runtime_error with the reason.
    The same request always gives the same scene. */
Scene generate (const Request& request);

/** generate for callers that must not see exceptions (the plug-in keeps its last good phrase):
    on success the scene is written into result; on any failure result is left as it was and
    error holds the reason. */
bool tryGenerate (const Request& request, Scene& result, std::string& error) noexcept;
} // namespace tralvek

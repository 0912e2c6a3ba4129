#pragma once

#include "engine/SceneTypes.h"

#include <string>
#include <vector>

namespace tralvek
{
using Messages = std::vector<std::string>;

/** Every failure found in a scene, in check order; empty when the scene is sound. Never throws for a bad scene. */
Messages validate (const Scene& scene);

// Each version's own rules, appended after the shared checks.
void validateV9 (const Scene& scene, Messages& messages);
void validateV10 (const Scene& scene, Messages& messages);
void validateV11 (const Scene& scene, Messages& messages);
void validateV12 (const Scene& scene, Messages& messages);
void validateV13 (const Scene& scene, Messages& messages);
void validateV15 (const Scene& scene, Messages& messages);

/** Throws the first message as std::runtime_error when there is one. */
void throwFirst (const Messages& messages);
} // namespace tralvek

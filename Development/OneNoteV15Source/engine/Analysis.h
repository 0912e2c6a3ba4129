#pragma once

#include "engine/SceneTypes.h"

namespace tralvek
{
/** True when four (or six) evenly spaced short notes of a part read as an arpeggio. */
bool arpLike (const Part& part);
/** How parts B and C share onsets, sustain and answer each other. */
PhraseMetrics phraseMetrics (const Scene& scene);
} // namespace tralvek

#pragma once

#include "engine/ExactTimeline.h"
#include "engine/Versions.h"

#include <vector>

namespace tralvek::exact15
{
/** Places version 15's pattern gestures against the exact-time harmony: each gesture whole at
    the pitch that best fits every slice it spans, split only when no single pitch fits. */
class Placement
{
public:
    Placement (Part& partIn, const std::vector<Slice>& slicesIn) : part (partIn), slices (slicesIn) {}

    /** The lowest-cost admissible pitch over [a, b) near target; false when none is admissible. */
    bool best (int a, int b, int target, int& pitch) const;

    /** Writes the gesture as one note, or as pieces when no pitch holds it throughout. */
    void place (const pattern15::Gesture& gesture);

private:
    void split (const pattern15::Gesture& gesture, float velocity);

    Part& part;
    const std::vector<Slice>& slices;
};
} // namespace tralvek::exact15

#pragma once

#include "HostSession.h"

#include <vector>

namespace quarmelo::host
{
/** What one timed run of held notes through a hosted instance measured. */
struct BlockTiming
{
    double realTimeFactor = 0.0;       ///< audio time rendered per second of processing
    double meanBlockMicroseconds = 0.0;
    double p99BlockMicroseconds = 0.0;
    double budgetMicroseconds = 0.0;   ///< the real-time length of one block
    bool allFinite = true;
};

/** Presses `notes` in the first block, lets them ring for `warmUpBlocks`, then
    times `timedBlocks` calls of the instance's processBlock, each on its own. */
BlockTiming timeHeldNotes (HostSession& session, const std::vector<int>& notes, int warmUpBlocks, int timedBlocks);
} // namespace quarmelo::host

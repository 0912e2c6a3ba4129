/*
 * Keeps two frames per tick: forPage is emptied on the first miss, while shown outlives short
 * gaps.
 */
#include "Plugin/Editor/ScopeFeed.h"

#include <algorithm>

namespace vornith::plugin
{
void ScopeFeed::updateConsumer (bool showing, bool lightCpu) noexcept
{
    scope.setConsumerActive (showing && ! lightCpu);
}

const dsp::OutputScopeSnapshot& ScopeFeed::takeTickFrame() noexcept
{
    const auto* frame = scope.isConsumerActive() ? scope.takeFrame() : nullptr;
    if (frame != nullptr && frame->count > 0)
    {
        forPage = *frame;
        missed = 0;
        show (forPage);
        return forPage;
    }

    // From missed = 0, three misses count 1, 2, 3 and keep the picture; the fourth finds 3 >= 3
    // and clears it. The count then stays at 4, and shown.count of 0 prevents another clear.
    const bool clearNow = missed >= ticksBeforeClearing - 1;
    missed = std::min (missed, ticksBeforeClearing - 1) + 1;
    forPage.count = 0;
    forPage.sampleRate = frame != nullptr ? frame->sampleRate : 48000.0;
    if (clearNow && shown.count > 0)
    {
        shown.count = 0;
        shown.sampleRate = 48000.0;
        ++frameCounter;
        ++changes;
    }
    return forPage;
}

void ScopeFeed::show (const dsp::OutputScopeSnapshot& frame) noexcept
{
    shown = frame;
    ++frameCounter;
    ++changes;
}
} // namespace vornith::plugin

#pragma once

#include "UI/SkinSession/Effects/NativeEffectsSkinWorker.h"

#include <memory>

namespace vornith::skin::native
{
/** Warps the captures of the newest composition request into their quads
    on the effects worker pool, lights each through the first glass plane
    of its id (the chassis first, then the pedals), reuses the patch of
    every capture whose pixels did not change, and then takes the next
    request posted meanwhile until none is left. A superseded request, or
    one running while the session stops, publishes nothing; an unchanged
    result is not published either. */
class EffectsCompositionJob
{
public:
    explicit EffectsCompositionJob (std::shared_ptr<NativeEffectsSkinWorker> worker);

    void operator()();

    /** Stores `request` as the one waiting (replacing an older one) and
        starts a job on the effects worker pool unless one is queued or
        running, which then takes it itself. */
    static void post (const std::shared_ptr<NativeEffectsSkinWorker>& worker, NativeEffectsSkinWorker::Request request);

private:
    std::shared_ptr<NativeEffectsSkinWorker> worker;
};
} // namespace vornith::skin::native

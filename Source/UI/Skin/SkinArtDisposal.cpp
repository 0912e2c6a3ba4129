#include "UI/Skin/SkinArtDisposal.h"

#include "UI/Skin/DeferredDestruction.h"

namespace vornith::skin
{
namespace
{
/** Constant-initialised and never destroyed, so a release during static
    teardown still finds it, and finds it closed. */
constinit native::DestructionGate disposalGate;

/** A batch that lets go of its pointers from the last to the first. */
struct ReleasedBatch
{
    SkinArtDisposal::Batch pointers;

    ~ReleasedBatch()
    {
        while (! pointers.empty())
            pointers.pop_back();
    }
};

native::DeferredDestructionPool& disposalPool()
{
    static native::DeferredDestructionPool pool (disposalGate);
    return pool;
}

/** Marks the point every batch queued before it has passed. */
struct Marker
{
    juce::WaitableEvent* reached;
    ~Marker() { reached->signal(); }
};
} // namespace

void SkinArtDisposal::release (Batch batch)
{
    if (batch.empty())
        return;

    juce::ignoreUnused (disposalPool());
    disposalGate.destroy (new ReleasedBatch { std::move (batch) });
}

void SkinArtDisposal::waitUntilIdle()
{
    juce::ignoreUnused (disposalPool());
    juce::WaitableEvent reached;
    disposalGate.destroy (new Marker { &reached });
    reached.wait (-1);
}
} // namespace vornith::skin

#pragma once

#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinSession/NativeSkinWorker.h"

#include <functional>
#include <map>

namespace vornith::skin::native
{
/** The capture half of the session's tick: re-renders every projected
    widget whose content key changed since the last pass, reuses the
    capture of every other, and gathers the projection request.

    Widgets with a content key are remembered per source id together with
    their plane, so the plane is computed once per load generation. Message
    thread only (it paints live components). */
class NativeSkinCapturePass
{
public:
    using Target = r25::ComponentRoutes::Target;
    using Resolver = std::function<Target (juce::StringRef sourceId, juce::StringRef ref)>;

    /** The latest capture of a widget and the key it was made for. */
    struct CapturedContent
    {
        juce::MemoryBlock key;
        juce::Image image;
        DisplayPlane plane;
    };

    struct Result
    {
        NativeSkinWorkerState::Request request;
        /** Something was re-rendered or the generation moved on. */
        bool changed = false;
    };

    static constexpr float captureScale = 2.0f;

    /** One pass over the projection's `controls` for the package installed
        under `generation`. Throws the first capture or plane failure; the
        remembered captures are then left as they were before the pass. */
    Result run (const juce::var& controls, std::shared_ptr<const Package> package, std::uint64_t generation,
                const Resolver& resolve);

    const std::map<juce::String, CapturedContent>& remembered() const noexcept { return captured; }

    /** Whether a pass captures the widget at all: a showing, non-empty one
        that is neither a knob nor, when the skin pictures a keyboard, a key.
        The artwork asks it too, to know which widgets the session covers. */
    static bool shouldCapture (const Target& target, bool packageHasKeyboard);

private:

    std::map<juce::String, CapturedContent> captured;
    std::uint64_t captureGeneration = 0;
};
} // namespace vornith::skin::native

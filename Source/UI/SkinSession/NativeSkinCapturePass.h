#pragma once

#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinSession/NativeSkinWorker.h"

#include <functional>
#include <optional>
#include <vector>

namespace vornith::skin::native
{
/** The capture half of the session's tick: re-renders every projected
    widget whose content key changed since the last pass, reuses the
    capture of every other, and gathers the projection request.

    The projection's controls are read once per load generation into a
    plan that also remembers each keyed widget's latest capture and plane,
    so an unchanged tick only finds widgets and compares keys. Message
    thread only (it paints live components). */
class NativeSkinCapturePass
{
public:
    using Target = r25::ComponentRoutes::Target;
    /** The live widget behind a projected control, or null. `registered`
        says it was found as the widget registered for the source id, which
        stays the id's widget while it lives and shows; one found by its ref
        may give way to another on any tick. */
    struct Found
    {
        juce::Component* widget = nullptr;
        bool registered = false;
    };
    using Finder = std::function<Found (const juce::String& sourceId, const juce::String& ref)>;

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
                const Finder& find);

    /** The capture remembered for a source id, or null. */
    const CapturedContent* remembered (const juce::String& sourceId) const;
    size_t rememberedCount() const;

    /** Whether a pass captures the widget at all: a showing, non-empty one
        that is neither a knob nor, when the skin pictures a keyboard, a key.
        The artwork asks it too, to know which widgets the session covers. */
    static bool shouldCapture (juce::Component* widget, bool packageHasKeyboard);
    static bool shouldCapture (const Target& target, bool packageHasKeyboard)
    {
        return shouldCapture (target.component.getComponent(), packageHasKeyboard);
    }

private:
    struct PlannedControl
    {
        juce::String sourceId, ref;
        juce::var control;
        std::optional<CapturedContent> captured;
        juce::Component::SafePointer<juce::Component> registeredWidget;
    };

    juce::Component* widgetOf (PlannedControl&, const Finder&) const;

    /** What became of a planned control in the pass under way. */
    enum class Outcome : std::uint8_t
    {
        skipped,
        reused,
        fresh
    };

    void plan (const juce::var& controls, std::uint64_t generation, Result& result);
    static bool holdsKey (const juce::MemoryBlock& kept, const juce::MemoryOutputStream& written);

    std::vector<PlannedControl> planned;
    // Held, so the array the plan was read from cannot be freed and its
    // address reused by another projection.
    juce::var plannedFrom;
    std::uint64_t captureGeneration = 0;

    // Kept between passes so an unchanged tick allocates nothing for them.
    std::vector<Outcome> outcomes;
    std::vector<std::pair<size_t, CapturedContent>> freshCaptures;
    // Each widget's key is written here and compared in place: a copy is
    // made only for a widget that is captured afresh.
    juce::MemoryOutputStream keyScratch { 256 };
};
} // namespace vornith::skin::native

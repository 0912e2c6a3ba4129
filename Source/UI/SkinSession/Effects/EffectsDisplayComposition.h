#pragma once

#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinSession/Effects/NativeEffectsSkinWorker.h"
#include "UI/SkinSurface/SurfacePatches.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vornith::skin::native
{
/** The content ref an effects-page control is keyed and painted under:
    the main-page element code for controls that show the same content as
    one of the main page (the rail's dice button, the voice menu, ...), the
    ref itself for every other. */
juce::String nativeEffectsContentRef (const juce::String& ref);

/** The live displays of the effects pedal board laid into its photograph.

    Every tick of the effects skin session it re-renders the projected live
    widgets whose content changed (flat, at twice their size), hands all
    captures to one composition job on the effects worker pool, which warps
    them into their quads and lights them through the chassis' or pedal's
    glass, and takes the finished patches back on a later tick. Patches
    are painted over the pedal they belong to and follow it while a
    translated pedal's picture moves ahead of the next composition.

    A generation ties captures, requests and results to one adopted package
    and one presented arrangement; results of an older generation are
    dropped. Message thread only; the job runs on the shared worker. */
class EffectsDisplayComposition
{
public:
    using Worker = NativeEffectsSkinWorker;
    using Target = r25::ComponentRoutes::Target;
    using Resolver = std::function<Target (juce::StringRef sourceId, juce::StringRef ref)>;
    using CanvasRepaint = std::function<void (juce::Rectangle<int> canvasArea)>;
    /** The engine slot whose pedal a control belongs to, -1 for none. */
    using SlotOf = std::function<int (const juce::String& sourceId)>;

    /** The latest capture of a widget and the key it was made for. */
    struct Capture
    {
        juce::MemoryBlock key;
        juce::Image image;
        DisplayPlane plane;
        /** The content generation the plane was built for. */
        std::uint64_t generation = 0;
    };

    /** What one tick works with; everything is read, nothing kept. */
    struct Tick
    {
        std::shared_ptr<const EffectsSkinPackage> package;
        /** The measured projection of the input routing: its "controls",
            in order, are the displays considered for capture. */
        juce::var measuredProjection;
        /** The presentation positions of this tick. */
        EffectsPositions positions {};
        Resolver resolve;
        SlotOf slotOf;
        CanvasRepaint invalidate;
    };

    static constexpr float captureScale = 2.0f;

    /** How a control's "r17Presentation" asks the board to show it; only a
        package with a composite source presents its controls. */
    struct Presentation
    {
        bool bakedStatic = false;
        bool liveLed = false;
    };
    static Presentation presentationOf (const juce::var& control, bool packagePresents);

    /** What a tick paints over the picture for a projected control. */
    enum class Rendering
    {
        /** Nothing: the picture shows the control by other means (baked,
            a knob's frames, a switch, an input-only, hidden or empty
            widget, a key the skin's keyboard pictures). */
        none,
        /** A cover darkening the photographed lit LED. */
        ledCover,
        /** The board's own picture of the selector tab. */
        selectorTab,
        /** The widget's content as the skin session paints it. */
        widgetContent
    };

    /** The capture rule of every tick. The artwork asks it too, to know
        which widgets the session paints over and must be photographed in
        their chrome only. Message thread (reads the live widget). */
    static Rendering renderingOf (const Presentation& presentation, juce::Component* widget, bool packageHasKeyboard);

    EffectsDisplayComposition (std::shared_ptr<Worker> worker, juce::AudioProcessorValueTreeState& parameters);
    ~EffectsDisplayComposition();

    /** A package was adopted: patches and captures are forgotten, a new
        generation starts and the patches count as composed at `presented`. */
    void restart (const EffectsPositions& presented);

    /** The presented positions changed: a new generation, so every plane is
        built again and the running composition is superseded. */
    void advanceGeneration() noexcept { ++contentGeneration; }

    /** The composition step of a tick: applies `taken` (the output the
        session moved out of the worker this tick, if any), captures the
        live displays and posts a request when something changed. Returns
        the failure text for the session's status, empty when there is
        none; a failed capture leaves the previous captures in place. */
    juce::String tick (std::optional<Worker::Output> taken, const Tick& tick);

    /** Draws the patches of engine slot `slot` (-1: those of no pedal) at
        the presentation positions `positions`; a pedal's patches are moved
        by how far its picture moved since they were composed. */
    void drawPatches (juce::Graphics& g, const EffectsSkinPackage& package, const EffectsPositions& positions,
                      int slot) const;

    const std::vector<OverlayPatch>& getPatches() const noexcept { return patches; }
    const std::map<juce::String, Capture>& getCaptures() const noexcept { return captures; }
    std::uint64_t getContentGeneration() const noexcept { return contentGeneration; }
    const EffectsPositions& getComposedPositions() const noexcept { return composedPositions; }
    std::uint64_t getComposesPosted() const noexcept { return composesPosted; }
    std::uint64_t getComposesSkipped() const noexcept { return composesSkipped; }
    std::uint64_t getOutputsApplied() const noexcept { return outputsApplied; }

private:
    /** One control's capture in a tick: an unchanged remembered one, or a
        new one to remember. */
    struct CaptureVisit;
    struct ControlEntry;

    void applyOutput (Worker::Output output, const Tick& tick);
    void readControlEntries (const Tick& tick);
    bool captureControls (const Tick& tick);
    static Target liveWidget (ControlEntry& entry, const Tick& tick);
    void keepCaptures();
    void post (const Tick& tick);

    std::shared_ptr<Worker> worker;
    juce::AudioProcessorValueTreeState& parameters;

    std::vector<OverlayPatch> patches;
    /** The engine slot of each patch, -1 for none; parallel to patches. */
    std::vector<int> patchSlots;
    std::uint64_t contentGeneration = 0;
    std::map<juce::String, Capture> captures;
    std::uint64_t lastComposedGeneration = 0;
    std::uint64_t composesPosted = 0;
    std::uint64_t composesSkipped = 0;
    std::uint64_t outputsApplied = 0;
    std::uint64_t lastInputCount = 0;
    EffectsPositions composedPositions {};

    /** The projection's controls as read once per projection object and
        package, so an idle tick parses nothing. Holding the projection
        keeps its object from being reused by a later one. */
    std::vector<ControlEntry> entries;
    juce::var entriesProjection;
    const EffectsSkinPackage* entriesPackage = nullptr;
    std::uint64_t entriesGeneration = 0;

    /** Reused by every tick, so an idle one allocates almost nothing: the
        captures this tick used and the inputs it gathered. */
    std::vector<CaptureVisit> visits;
    std::vector<Worker::Input> inputs;
};
} // namespace vornith::skin::native

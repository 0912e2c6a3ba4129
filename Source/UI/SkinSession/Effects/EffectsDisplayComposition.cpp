// The live displays of the effects pedal board: captured on the message
// thread, composed into the photograph on the effects worker pool, and
// painted over the pedals they belong to.

#include "UI/SkinSession/Effects/EffectsDisplayComposition.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/SkinSession/Effects/EffectsCompositionJob.h"
#include "UI/SkinSession/Effects/EffectsDisplayRendering.h"
#include "UI/SkinSession/Effects/EffectsPedalPlacement.h"
#include "UI/SkinSession/NativeSkinCapturePass.h"
#include "UI/SkinSession/NativeSkinContent.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace vornith::skin::native
{
namespace
{
/** Effects-page controls showing the same content as a main-page control. */
constexpr std::pair<const char*, const char*> contentRefAliases[] = {
    { "SH-2417", "SH-653" }, { "SH-2418", "SH-654" }, { "MENU-163", "VAL-002" },
    { "BU-307", "BU-040" },  { "BU-308", "BU-041" },  { "BU-311", "BU-300" },
    { "BU-312", "BU-304" },  { "BU-313", "BU-305" },  { "BU-314", "BU-306" },
};

// A part that is missing or has no optics planes counts as having no glass, so post() leaves it
// out of the request.
bool hasGlass (const std::shared_ptr<const Package>& package)
{
    return package != nullptr && ! package->optics.planes.empty();
}

/** Widgets the picture shows by other means, or that only take input. */
bool shownByOtherMeans (juce::Component& component)
{
    // An absent property reads as a void var, which converts to false, so only widgets that were
    // marked drop out here.
    return static_cast<bool> (component.getProperties()["nativeSkinInputOnly"])
           || dynamic_cast<ui::ActiveSwitch*> (&component) != nullptr;
}
} // namespace

EffectsDisplayComposition::Presentation EffectsDisplayComposition::presentationOf (const juce::var& control,
                                                                                  bool packagePresents)
{
    if (! packagePresents)
        return {};

    // A control without this object gives an empty string, which matches neither mode; both flags
    // stay false and it is treated as an ordinary widget.
    const auto mode = control["r17Presentation"]["mode"].toString();
    return { mode == "baked-static", mode == "live-led" };
}

EffectsDisplayComposition::Rendering EffectsDisplayComposition::renderingOf (const Presentation& presentation,
                                                                             juce::Component* widget, bool packageHasKeyboard)
{
    // The order matters: captureControls passes a null widget for a baked control, so that flag
    // has to be tested before anything looks at the widget, and shownByOtherMeans, which
    // dereferences it, comes last.
    if (presentation.bakedStatic || ! NativeSkinCapturePass::shouldCapture (widget, packageHasKeyboard)
        || shownByOtherMeans (*widget))
        return Rendering::none;
    // Tested before the widget's type, so a live LED gets a cover whatever class its widget has.
    if (presentation.liveLed)
        return Rendering::ledCover;
    if (dynamic_cast<ui::SegmentedTab*> (widget) != nullptr)
        return Rendering::selectorTab;
    return Rendering::widgetContent;
}

juce::String nativeEffectsContentRef (const juce::String& ref)
{
    // For example "BU-307" comes back as "BU-040", while a ref found in no left column is returned
    // unchanged.
    for (const auto& [effectsRef, contentRef] : contentRefAliases)
        if (ref == effectsRef)
            return contentRef;

    return ref;
}

/** A control of the measured projection, read once. */
struct EffectsDisplayComposition::ControlEntry
{
    juce::var control;
    juce::String sourceId;
    juce::String ref;
    juce::String contentRef;
    Presentation presentation;
    juce::String ledParameterId;
    // Stays null for controls that are not live LEDs, and also when the parameter id is unknown;
    // captureControls throws in that second case.
    juce::RangedAudioParameter* ledParameter = nullptr;
    double offOpacity = 0.0;
    /** The live widget found for the control, looked up again only once it
        is gone: the page keeps its widgets while a projection lasts. */
    juce::Component::SafePointer<juce::Component> widget;
};

// Lives from captureControls to keepCaptures of the same tick. `kept` points into the captures
// map, so that map must not be replaced while a visit is still being read.
struct EffectsDisplayComposition::CaptureVisit
{
    juce::String sourceId;
    /** The remembered capture, used as it is; null when `made` is new. */
    const Capture* kept = nullptr;
    Capture made;
};

EffectsDisplayComposition::EffectsDisplayComposition (std::shared_ptr<Worker> workerIn,
                                                      juce::AudioProcessorValueTreeState& parametersIn)
    : worker (std::move (workerIn)), parameters (parametersIn)
{
    jassert (worker != nullptr);
}

EffectsDisplayComposition::~EffectsDisplayComposition() = default;

void EffectsDisplayComposition::restart (const EffectsPositions& presented)
{
    // Patches and their slots are parallel, so they are always emptied together.
    patches.clear();
    patchSlots.clear();
    captures.clear();
    // The step makes tick() drop an output still on its way for the former package, and forces a
    // new composition because lastComposedGeneration no longer matches.
    ++contentGeneration;
    composedPositions = presented;
}

juce::String EffectsDisplayComposition::tick (std::optional<Worker::Output> taken, const Tick& tick)
{
    if (tick.package == nullptr)
        return {};

    juce::String failure;
    // True after restart() or advanceGeneration(), even if no widget changes its pixels: the
    // planes and pedal origins have to be composed anew.
    auto compose = lastComposedGeneration != contentGeneration;

    // An output of an older generation is ignored, error included, because its patches were laid
    // out for another package or arrangement.
    if (taken && taken->generation == contentGeneration)
    {
        if (taken->error.isNotEmpty())
        {
            // The same generation is composed again by this tick.
            failure = taken->error;
            compose = true;
        }
        else
        {
            applyOutput (std::move (*taken), tick);
        }
    }

    try
    {
        // The call stands left of the || on purpose: with `compose` first, a true value would skip
        // the capture and post the inputs of an earlier tick.
        compose = captureControls (tick) || compose;
    }
    catch (const std::exception& problem)
    {
        // Retried by the next tick; the remembered captures stay.
        return problem.what();
    }

    // Reached only when every control was captured. After an exception, pictures rendered before
    // it are not remembered, so the next tick renders them again and still reports a change.
    keepCaptures();

    // The count catches a display that vanished: going from six inputs to five renders nothing
    // afresh, yet the board must be composed without it.
    if (! compose && inputs.size() == lastInputCount)
    {
        ++composesSkipped;
        return failure;
    }

    post (tick);
    return failure;
}

void EffectsDisplayComposition::applyOutput (Worker::Output output, const Tick& tick)
{
    // Has to run before the assignment below, since it needs both the old and the new patches to
    // find the canvas areas to repaint.
    forEachChangedPatchArea (patches, output.patches, tick.invalidate);

    patches = std::move (output.patches);
    patchSlots.clear();
    // Slots are looked up once per output, in patch order, so drawPatches can index both vectors
    // alike without asking again on each paint.
    for (const auto& patch : patches)
        patchSlots.push_back (tick.slotOf != nullptr ? tick.slotOf (patch.id) : -1);

    // Taken from the output and not from the tick: the pedals may have moved while the job ran,
    // and drawPatches measures its shift from these positions.
    composedPositions = output.positions;
    ++outputsApplied;
}

void EffectsDisplayComposition::readControlEntries (const Tick& tick)
{
    // Compares the identity of the underlying object or array, not its content, so a projection
    // altered in place would not be read again.
    const auto sameProjection = entriesProjection.getDynamicObject() == tick.measuredProjection.getDynamicObject()
                                && entriesProjection.getArray() == tick.measuredProjection.getArray();
    if (sameProjection && entriesPackage == tick.package.get() && entriesGeneration == contentGeneration)
        return;

    entries.clear();
    // Remembered before the controls are looked at, so a projection without any is not parsed
    // again on the next tick either.
    entriesProjection = tick.measuredProjection;
    entriesPackage = tick.package.get();
    entriesGeneration = contentGeneration;

    // Only a composite source describes how each control is presented.
    const auto presented = tick.package->compositeSourceSha256.isNotEmpty();
    const auto* controls = tick.measuredProjection["controls"].getArray();
    if (controls == nullptr)
        return;

    for (const auto& control : *controls)
    {
        ControlEntry entry;
        entry.control = control;
        entry.sourceId = control["sourceId"].toString();
        entry.ref = control["ref"].toString();
        entry.contentRef = nativeEffectsContentRef (entry.ref);

        entry.presentation = presentationOf (control, presented);
        if (entry.presentation.liveLed)
        {
            const auto& presentation = control["r17Presentation"];
            entry.ledParameterId = presentation["parameterId"].toString();
            // An unknown id gives null here; the failure is raised only when the control is really
            // about to be captured.
            entry.ledParameter = parameters.getParameter (entry.ledParameterId);
            entry.offOpacity = static_cast<double> (presentation["offOpacity"]);
        }

        entries.push_back (std::move (entry));
    }
}

EffectsDisplayComposition::Target EffectsDisplayComposition::liveWidget (ControlEntry& entry, const Tick& tick)
{
    // Resolving searches the page by id on every call; an idle tick would
    // spend most of its time there.
    if (entry.widget == nullptr)
        entry.widget = tick.resolve (entry.sourceId, entry.ref).component.getComponent();

    // May hold null when the lookup found nothing; the entry then stays empty and the search is
    // repeated on the next tick.
    Target target;
    target.component = entry.widget.getComponent();
    return target;
}

// Gathers one input per visible display, in projection order, and returns whether any picture was
// rendered anew. Fresh planes and a changed number of inputs are not reported; tick() detects
// those itself.
bool EffectsDisplayComposition::captureControls (const Tick& tick)
{
    const auto& package = *tick.package;
    readControlEntries (tick);

    // Also removes what a tick that ended in an exception left behind.
    visits.clear();
    inputs.clear();
    auto renderedAfresh = false;
    const auto hasKeyboard = package.chassis != nullptr && package.chassis->keyboard != nullptr;

    for (auto& entry : entries)
    {
        // A baked control needs no widget: none is looked up for it.
        auto* widget = entry.presentation.bakedStatic ? nullptr : liveWidget (entry, tick).component.getComponent();
        const auto rendering = renderingOf (entry.presentation, widget, hasKeyboard);
        if (rendering == Rendering::none)
            continue;

        auto& component = *widget;
        std::optional<juce::MemoryBlock> key;
        auto lit = false;

        if (rendering == Rendering::ledCover)
        {
            if (entry.ledParameter == nullptr)
                throw std::runtime_error ("R17 LED parameter is unavailable");

            // The parameter's normalised value decides: 0.5 is lit, 0.49 is not.
            lit = entry.ledParameter->getValue() >= 0.5f;
            key = effectsDisplays::liveLedKey (entry.sourceId, lit, entry.offOpacity, component.getWidth(),
                                               component.getHeight());
        }
        else
        {
            key = nativeSkinContentKey (component, entry.contentRef);
        }

        const auto found = captures.find (entry.sourceId);
        const auto* cached = found != captures.end() ? &found->second : nullptr;
        // Two independent tests: the key tells whether the pixels are still right, the generation
        // whether the plane is. After a pedal moves, for example, the image can be reused while
        // the plane is rebuilt.
        const auto keyMatches = cached != nullptr && key && *key == cached->key;
        const auto planeMatches = cached != nullptr && cached->generation == contentGeneration;

        if (keyMatches && planeMatches)
        {
            visits.push_back ({ entry.sourceId, cached, {} });
            inputs.push_back ({ cached->plane, cached->image });
            continue;
        }

        juce::Image image;
        if (keyMatches)
        {
            image = cached->image;
        }
        else if (rendering == Rendering::ledCover)
        {
            image = effectsDisplays::renderLiveLed (component.getWidth(), component.getHeight(), lit, entry.offOpacity);
            renderedAfresh = true;
        }
        else if (rendering == Rendering::selectorTab)
        {
            // The reference cast cannot fail, because renderingOf chose this case by the same
            // cast.
            image = effectsDisplays::renderSegmentedTab (dynamic_cast<ui::SegmentedTab&> (component));
            renderedAfresh = true;
        }
        else
        {
            image = captureNativeSkinContent (component, entry.contentRef, captureScale);
            renderedAfresh = true;
        }

        auto plane = planeMatches ? cached->plane : planeFor (entry.control, package.canvas);

        // A widget without a key is not remembered, so it is rendered and the board composed on
        // every tick that shows it. This copy must come before the moves below empty `plane` and
        // `image`.
        if (key)
            visits.push_back ({ entry.sourceId, nullptr, Capture { *key, image, plane, contentGeneration } });

        inputs.push_back ({ std::move (plane), std::move (image) });
    }

    return renderedAfresh;
}

void EffectsDisplayComposition::keepCaptures()
{
    // An idle tick used every remembered capture as it was: nothing to
    // rebuild. Otherwise the map becomes exactly this tick's captures.
    const auto allKept = std::all_of (visits.begin(), visits.end(), [] (const auto& v) { return v.kept != nullptr; });
    // Equal counts alone prove nothing: with captures A and B and visits A and A, both sizes are 2
    // although B went unused. The search for a repeated pointer finds this, and the map is rebuilt
    // with A only.
    if (allKept && visits.size() == captures.size())
    {
        // A source id met twice points at the same capture both times, so
        // the order of kept visits does not matter.
        std::sort (visits.begin(), visits.end(), [] (const auto& a, const auto& b) { return std::less<> {}(a.kept, b.kept); });
        const auto repeated = std::adjacent_find (visits.begin(), visits.end(),
                                                  [] (const auto& a, const auto& b) { return a.kept == b.kept; });
        if (repeated == visits.end())
        {
            visits.clear();
            return;
        }
    }

    std::map<juce::String, Capture> fresh;
    // For a source id met twice the first emplaced visit wins. Kept captures are copied while the
    // old map still exists.
    for (auto& visit : visits)
        fresh.try_emplace (visit.sourceId, visit.kept != nullptr ? *visit.kept : std::move (visit.made));

    // Drops the pointers into the old map before the next line replaces it.
    visits.clear();
    captures = std::move (fresh);
}

void EffectsDisplayComposition::post (const Tick& tick)
{
    const auto& package = *tick.package;

    Worker::Request request;
    request.generation = contentGeneration;
    // Copied, because the member is still counted below and its storage serves the next tick.
    request.inputs = inputs;
    request.positions = tick.positions;

    // Searched in this order for a display's glass: the chassis first.
    if (hasGlass (package.chassis))
        request.parts.push_back ({ package.chassis, {} });

    for (size_t slot = 0; slot < package.pedals.size(); ++slot)
    {
        const auto& pedal = package.pedals[slot];
        if (! hasGlass (pedal.view))
            continue;

        // Positions are indexed by engine slot, pedalOrigin by the place in package.pedals. The
        // clamp keeps the index inside the five positions: 7 becomes 4 and -1 becomes 0.
        const auto engine = juce::jlimit (0, 4, pedal.engineSlot);
        request.parts.push_back ({ pedal.view, effects::pedalOrigin (
                                                   package, static_cast<int> (slot), tick.positions[(size_t) engine]) });
    }

    // From here on, ticks of this generation post again only after a new picture, another input
    // count or a reported error.
    lastComposedGeneration = contentGeneration;
    lastInputCount = inputs.size();
    ++composesPosted;
    EffectsCompositionJob::post (worker, std::move (request));
}

void EffectsDisplayComposition::drawPatches (juce::Graphics& g, const EffectsSkinPackage& package,
                                             const EffectsPositions& positions, int slot) const
{
    // A pedal's patches follow its picture until the next output carries
    // the positions they were composed at.
    juce::Point<int> shift;
    if (slot >= 0 && slot < 5)
    {
        // With slot -1 the shift stays zero. Otherwise a pedal moved by 10 under a translation of
        // 1.25 per native unit gives 12.5, which rounds to 12 pixels.
        const auto moved = positions[(size_t) slot] - composedPositions[(size_t) slot];
        shift = { effects::roundHalfEven (moved * package.translationPerNativeX.x),
                  effects::roundHalfEven (moved * package.translationPerNativeX.y) };
    }

    for (size_t i = 0; i < patches.size(); ++i)
    {
        const auto& patch = patches[i];
        if (patchSlots[i] != slot || ! patch.image.isValid())
            continue;

        g.drawImageAt (patch.image, patch.bounds.getX() + shift.x, patch.bounds.getY() + shift.y);
    }
}
} // namespace vornith::skin::native

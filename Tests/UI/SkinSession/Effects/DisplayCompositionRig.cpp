/*
 * Runs the display composition on an imitation effects board, step by step and without the thread
 * pool. Controls are collected as JSON-like objects, adopt turns them into a projection and
 * restarts the composition, and a tick then leaves its request in the worker. The worker is kept
 * marked as busy, so the request waits there until a test takes it or runs the job on its own
 * thread. An output from that job can be passed to the next tick, as the session would do.
 */
#include "DisplayCompositionRig.h"

#include "UI/SkinSession/Effects/EffectsCompositionJob.h"

namespace quarmelo::test
{
using namespace vornith::skin::native;

namespace
{
juce::var corner (int x, int y)
{
    return juce::Array<juce::var> { x, y };
}

// Builds the object a projection holds for one control. The corners go clockwise from the top
// left, the order a plane requires. Right and bottom are the outer edges, so a quad at x 90 with
// width 20 ends at 110. The raw pointer is not leaked: it becomes a reference-counted var on
// return.
juce::var controlOf (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> quad,
                     const juce::var& presentation)
{
    auto* control = new juce::DynamicObject();
    control->setProperty ("sourceId", sourceId);
    control->setProperty ("ref", ref);
    control->setProperty ("sourcePlaneQuadFullPixels",
                          juce::Array<juce::var> { corner (quad.getX(), quad.getY()), corner (quad.getRight(), quad.getY()),
                                                   corner (quad.getRight(), quad.getBottom()),
                                                   corner (quad.getX(), quad.getBottom()) });
    // A void presentation leaves the property out entirely, so the control looks like one that has
    // none.
    if (! presentation.isVoid())
        control->setProperty ("r17Presentation", presentation);
    return control;
}
} // namespace

juce::var presentationOf (const juce::String& mode, const juce::NamedValueSet& extra)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("mode", mode);
    // Set after the mode, so an extra property of that name would replace it.
    for (const auto& property : extra)
        object->setProperty (property.name, property.value);
    return object;
}

DisplayCompositionRig::DisplayCompositionRig()
{
    package = std::make_shared<EffectsSkinPackage>();
    package->id = "test-board";
    package->canvas = { canvasWidth, canvasHeight };
    package->compositeSourceSha256 = "c0ffee";
    package->translationPerNativeX = { 0.5, 0.25 };
    package->chassis = std::make_shared<Package>();

    // The pedals stand 70 pixels apart, so slot 1 has its raster origin at (80, 40). Each starts
    // at its default native position, and moving it by native units shifts its picture by the
    // factors set above.
    for (int slot = 0; slot < 5; ++slot)
    {
        auto& pedal = package->pedals[(size_t) slot];
        pedal.engineSlot = slot;
        pedal.nativeOriginX = EffectsSkinPackage::defaultPositions[(size_t) slot];
        pedal.rasterOrigin = { 10 + 70 * slot, 40 };
    }

    page.setBounds (0, 0, 1400, 400);

    // Requests wait in the worker until the test runs the job itself.
    worker->composeBusy = true;
}

DisplayCompositionRig::~DisplayCompositionRig()
{
    // The page does not own the widgets, which belong to the tests. They are only detached here.
    page.removeAllChildren();
}

void DisplayCompositionRig::add (juce::Component& widget, const juce::String& sourceId, const juce::String& ref,
                                 juce::Rectangle<int> bounds, juce::Rectangle<int> quad, const juce::var& presentation)
{
    widget.setBounds (bounds);
    page.addAndMakeVisible (widget);
    // Only the address is kept, so the widget must live until the last tick that looks it up.
    // Adding the same id again replaces the widget but appends a second control.
    widgets[sourceId] = &widget;
    addControl (sourceId, ref, quad, presentation);
}

// Used alone, this adds a control that has no widget, and a tick then gets an empty target for it.
void DisplayCompositionRig::addControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<int> quad,
                                        const juce::var& presentation)
{
    projectedControls.add (controlOf (sourceId, ref, quad, presentation));
}

// The projection gets a copy of the list in a new object, so controls added later stay unseen
// until this runs again.
void DisplayCompositionRig::remeasure()
{
    auto* measured = new juce::DynamicObject();
    measured->setProperty ("controls", juce::var (projectedControls));
    projection = measured;
}

// Positions and controls have to be in place before this call: the restart takes the positions as
// they are now, and the ticks use the projection measured here.
void DisplayCompositionRig::adopt()
{
    remeasure();
    adopted = package;
    composition.restart (positions);
}

juce::String DisplayCompositionRig::tick (std::optional<Worker::Output> taken)
{
    return tickAt (positions, std::move (taken));
}

// Ticks at positions of the caller's choice while the rig's own stay unchanged, which imitates
// pedals that moved since the restart.
juce::String DisplayCompositionRig::tickAt (const EffectsPositions& at, std::optional<Worker::Output> taken)
{
    Composition::Tick tick { adopted, projection, at,
                             [this] (juce::StringRef sourceId, juce::StringRef) {
                                 // The widget's state is read anew at each lookup, so hiding,
                                 // disabling or resizing it between ticks takes effect at once. An
                                 // unknown id gives a default target with no component.
                                 Composition::Target target;
                                 const auto found = widgets.find (juce::String (sourceId));
                                 if (found == widgets.end())
                                     return target;
                                 target.component = found->second;
                                 target.region = found->second->getLocalBounds();
                                 target.visible = found->second->isVisible();
                                 target.enabled = found->second->isEnabled();
                                 return target;
                             },
                             [this] (const juce::String& sourceId) {
                                 const auto found = slots.find (sourceId);
                                 // -1 stands for a control that is assigned to no engine slot.
                                 return found == slots.end() ? -1 : found->second;
                             },
                             [this] (juce::Rectangle<int> area) { repainted.push_back (area); } };
    return composition.tick (std::move (taken), tick);
}

std::optional<DisplayCompositionRig::Worker::Request> DisplayCompositionRig::takeRequest()
{
    const std::scoped_lock lock (worker->mutex);
    auto request = std::move (worker->pendingCompose);
    // A moved-from optional still counts as filled, so it is reset to keep the same request from
    // being taken twice.
    worker->pendingCompose.reset();
    return request;
}

// Runs the job to its end on the calling thread, so its result is there on return. Nothing comes
// back when the job had nothing to publish. The job clears the busy flag, which is why it is set
// again afterwards.
std::optional<DisplayCompositionRig::Worker::Output> DisplayCompositionRig::runJob()
{
    EffectsCompositionJob job (worker);
    job();

    const std::scoped_lock lock (worker->mutex);
    auto output = std::move (worker->output);
    worker->output.reset();
    // Back to waiting requests for the next test step.
    worker->composeBusy = true;
    return output;
}

// Keeps the order of the request's inputs, so a test can check the order as well as the choice of
// displays.
juce::StringArray DisplayCompositionRig::inputIds (const Worker::Request& request)
{
    juce::StringArray ids;
    for (const auto& input : request.inputs)
        ids.add (input.plane.id);
    return ids;
}
} // namespace quarmelo::test

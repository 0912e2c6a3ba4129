/*
 * Drives the effects skin from a timer on the message thread. A tick takes a finished load and a
 * composed output from the shared worker under its mutex, adopts the load, then updates the order
 * snapshot, pedal positions, rotary frames, input projection and live displays, in that order.
 * Generation numbers tie a load to the latest request, so a late result is dropped. Partial
 * repaints go through invalidate(), which takes canvas pixels. The routing and composition helpers
 * read the session back through callbacks that capture it, so they must not outlive it.
 */
#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"

#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSession/Effects/EffectsCanvasFit.h"
#include "UI/SkinSession/Effects/EffectsDisplayComposition.h"
#include "UI/SkinSession/Effects/EffectsPedalPlacement.h"
#include "UI/SkinSession/Effects/EffectsSkinInputRouting.h"
#include "UI/SkinSession/NativeSkinSession.h"

#include <algorithm>

namespace vornith::skin::native
{
namespace
{
    constexpr int engineCount = 5;

    // Counts the chassis and the plain pedal views only; the order chassis and corrected views are
    // drawn in place of these, not in addition.
    int controlCountOf (const EffectsSkinPackage& package)
    {
        size_t count = package.chassis != nullptr ? package.chassis->controls.size() : 0;
        for (const auto& pedal : package.pedals)
            if (pedal.view != nullptr)
                count += pedal.view->controls.size();
        return (int) count;
    }
} // namespace

NativeEffectsSkinSession::NativeEffectsSkinSession (ui::r73::EffectsPage& livePageToShow,
                                                    juce::AudioProcessorValueTreeState& parameterTree,
                                                    juce::Component* popupOwnerComponent)
    : worker (std::make_shared<Worker>()),
      page (&livePageToShow),
      owner (popupOwnerComponent),
      parameters (parameterTree)
{
    EffectsSkinInputRouting::SessionView view;
    view.package = [this] { return package; };
    view.modulePositions = [this] { return modulePositions(); };
    view.presentationPositions = [this] { return presentationPositions(); };
    // Input updates the marker and the keyboard at once; waiting for the next tick could take 50
    // ms at 20 ticks a second.
    view.afterDispatch = [this] {
        updateReorderMarker();
        refreshKeyboard();
    };
    routing = std::make_unique<EffectsSkinInputRouting> (*this, livePageToShow, parameters, popupOwnerComponent,
                                                         std::move (view));
    composition = std::make_unique<EffectsDisplayComposition> (worker, parameters);

    setComponentID (componentId);
    // The session only shows; its input layer takes the clicks.
    setInterceptsMouseClicks (false, true);
    startTimerHz (ticksPerSecond);
}

NativeEffectsSkinSession::~NativeEffectsSkinSession()
{
    stopTimer();
    // Jobs share ownership of the worker and can outlive the session. The flag and the raised
    // generation are set before the slots are emptied.
    worker->stopping = true;
    ++worker->loadGeneration;
    {
        const std::lock_guard<std::mutex> lock (worker->mutex);
        worker->pendingLoad.reset();
        worker->loadedResult.reset();
        worker->pendingCompose.reset();
        worker->output.reset();
    }
    // This must run while the package is still set, because isGrounded() reads it. A translated
    // drag belongs to the live page and goes on.
    if (isGrounded() && page != nullptr)
        page->cancelReorder();
    // Drops the layer before the projection adapter it was made from.
    routing->clearProjection();
}

//==============================================================================
void NativeEffectsSkinSession::loadAsync (const juce::File& manifestFile, const juce::String& sha256,
                                          bool allowProof, std::shared_ptr<const EffectsSkinPackage> previous)
{
    // Kept because keepSelection() and takeLoaded() ask for the same manifest again when the pedal
    // order changes.
    manifest = manifestFile;
    manifestSha256 = sha256;
    proofAllowed = allowProof;
    // Mid-drag the live modules stand in a passing arrangement; the default
    // order is the one a package is surest to hold.
    const bool dragging = page != nullptr && page->isDragging();
    queueLoad (std::move (previous), dragging ? EffectsSkinPackage::defaultPositions : modulePositions());
}

// Posts a load and makes it the only one takeLoaded() will accept. If generations 4 and 5 are
// posted in turn, a result for 4 is thrown away. status.loaded is left alone, so an adopted
// package stays on screen meanwhile, and the positions are remembered so that keepSelection() does
// not post the same order on every tick.
void NativeEffectsSkinSession::queueLoad (std::shared_ptr<const EffectsSkinPackage> previous,
                                          const EffectsPositions& positions)
{
    status.loading = true;
    status.error.clear();
    requestedPositions = positions;

    const auto generation = ++worker->loadGeneration;
    status.requestGeneration = generation;
    postEffectsSkinLoad (worker, { generation, manifest, manifestSha256, std::move (previous), positions });
    notifyStatus();
}

void NativeEffectsSkinSession::notifyStatus()
{
    if (onStatusChanged)
        onStatusChanged();
}

//==============================================================================
EffectsPositions NativeEffectsSkinSession::modulePositions() const
{
    EffectsPositions positions {};
    if (page == nullptr)
        return positions;
    for (int slot = 0; slot < engineCount; ++slot)
        if (const auto* module = page->getModule ((std::uint8_t) slot))
            positions[(size_t) slot] = module->getX();
    return positions;
}

// Grounded packages stay at the positions they were loaded for, even during a drag. Other packages
// follow the live modules, except when the drag is over and the package has no views for the new
// order. Without a package the live positions are returned.
EffectsPositions NativeEffectsSkinSession::presentationPositions() const
{
    const auto live = modulePositions();
    if (package == nullptr)
        return live;
    if (package->presentation == ReorderPresentation::GroundedMarker)
        return package->residentPositions();
    // Until the snapshot for a new order arrives, the old arrangement stays.
    if (package->selectsDestinations && page != nullptr && ! page->isDragging() && ! package->hasDestinations (live))
        return package->residentPositions();
    return live;
}

bool NativeEffectsSkinSession::usesOrderBackground() const
{
    if (package == nullptr || ! package->orderBaseline.isValid())
        return false;
    // The background shows the pedals of one fixed order, so a translated
    // drag falls back to the plain chassis with shadows.
    return package->presentation == ReorderPresentation::GroundedMarker || page == nullptr || ! page->isDragging();
}

bool NativeEffectsSkinSession::isGrounded() const noexcept
{
    return package != nullptr && package->presentation == ReorderPresentation::GroundedMarker;
}

ui::r73::EffectsPage* NativeEffectsSkinSession::livePage() const noexcept { return page.getComponent(); }
juce::Component* NativeEffectsSkinSession::popupOwner() const noexcept { return owner.getComponent(); }
r27::ProjectedInteraction* NativeEffectsSkinSession::interactionLayer() const noexcept { return routing->interaction(); }

// While this is true, timerCallback() leaves a finished load in the worker, since adopting it
// would rebuild the projection under the gesture. Without a page it is false.
bool NativeEffectsSkinSession::userIsInteracting() const
{
    return page != nullptr && (page->isDragging() || routing->capturedSourceId().isNotEmpty());
}

int NativeEffectsSkinSession::moduleFor (const juce::String& sourceId) const { return routing->moduleOf (sourceId); }

NativeEffectsSkinSession::Target NativeEffectsSkinSession::resolve (juce::StringRef sourceId, juce::StringRef ref) const
{
    return routing->resolve (sourceId, ref);
}

float NativeEffectsSkinSession::normalized (const ControlArt& art) const { return routing->normalized (art); }

std::array<std::uint64_t, 4> NativeEffectsSkinSession::contentMetrics() const
{
    return { composition->getComposesPosted(), composition->getComposesSkipped(), worker->outputsPublished.load(),
             composition->getOutputsApplied() };
}

//==============================================================================
void NativeEffectsSkinSession::timerCallback()
{
    if (page == nullptr)
        return;

    refreshKeyboard();
    const auto live = modulePositions();
    const bool interacting = userIsInteracting();
    // Asked before the worker's lock is taken: it may ask the window system.
    const bool showing = shownInWindow (*this);

    std::optional<Worker::Loaded> loaded;
    std::optional<Worker::Output> output;
    {
        // The lock covers only the swaps; adopting and composing happen after it is released, so
        // the worker is not held up by them.
        const std::lock_guard<std::mutex> lock (worker->mutex);
        // A finished load waits in the worker until the drag or gesture ends.
        if (! interacting)
            loaded.swap (worker->loadedResult);
        // While the session is not showing, an output stays in the worker's slot for a later tick.
        if (showing)
            output.swap (worker->output);
    }
    // Runs before the test for showing, so a package can be adopted while the session is hidden.
    takeLoaded (std::move (loaded), live);
    updateReorderMarker();

    if (package == nullptr || ! status.loaded || ! showing)
        return;

    keepSelection (live);
    // Read after takeLoaded(), which may have replaced the package and with it the resident
    // positions.
    const auto shown = presentationPositions();
    switchOrderBackground();
    present (shown);
    refreshRotaryFrames (shown);
    keepProjection (live);
    compose (std::move (output), shown);
}

void NativeEffectsSkinSession::takeLoaded (std::optional<Worker::Loaded> loaded, const EffectsPositions& live)
{
    // status.requestGeneration moves on with each new or cancelled request, so a result from an
    // earlier one fails here and changes nothing.
    if (! loaded.has_value() || loaded->generation != status.requestGeneration)
        return;

    // The order changed while it loaded: ask for the order now shown.
    if (loaded->package != nullptr && loaded->package->selectsDestinations && ! loaded->package->hasDestinations (live))
    {
        // Passes on the package still adopted, not the one just loaded. status.loading stays true,
        // because the request is carried on rather than finished.
        queueLoad (package, live);
        return;
    }

    status.loading = false;
    // A load error comes before the proof refusal, and both leave the adopted package in place. A
    // result with neither package nor error only ends the loading state.
    if (loaded->error.isNotEmpty())
        status.error = loaded->error;
    else if (loaded->package != nullptr && loaded->package->proofOnly && ! proofAllowed)
        status.error = proofRefusal;
    else if (loaded->package != nullptr)
        adopt (*loaded);
    notifyStatus();
    repaint();
}

// Swaps in the new package and rebuilds what depends on it. The package is set first because
// routing reads it through its callback. The status fields are written after the steps that
// rebuild routing and composition, so if one of those throws, the old package comes back and the
// status still describes it, with the error added.
void NativeEffectsSkinSession::adopt (const Worker::Loaded& loaded)
{
    const auto adoptedBefore = package;
    try
    {
        package = loaded.package;
        routing->rebuildModuleIndex();
        routing->rebuildProjection();

        // With no remembered frames, the next refreshRotaryFrames() compares each control with a
        // null image and so repaints it.
        shownFrames.clear();
        // Set directly, so present() sees no move in the same tick; takeLoaded() repaints the
        // whole session anyway.
        presentedPositions = presentationPositions();
        composition->restart (presentedPositions);

        status.loaded = true;
        status.proofOnly = package->proofOnly;
        status.packageId = package->id;
        status.loadedGeneration = loaded.generation;
        status.decodedBytes = package->decodedBytes;
        status.hasKeyboard = package->chassis != nullptr && package->chassis->keyboard != nullptr;
        status.controlCount = (std::uint64_t) controlCountOf (*package);
        status.error.clear();
        refreshKeyboard();
    }
    catch (const std::exception& failure)
    {
        package = adoptedBefore;
        routing->rebuildModuleIndex();
        status.error = failure.what();
    }
}

// Keeps the loaded snapshot matched to the live order. It acts only if the adopted package came
// from the manifest last asked for, so it does not interfere while a different manifest is
// loading, and it waits for a drag to end.
void NativeEffectsSkinSession::keepSelection (const EffectsPositions& live)
{
    if (! package->selectsDestinations || ! package->descriptorSha256.equalsIgnoreCase (manifestSha256)
        || page->isDragging())
        return;

    // Say the package holds order A and the user drops pedals into order B. The first tick queues
    // B and records it as requested; later ticks see B already requested and loading, and wait. If
    // the user returns to A first, the branch below cancels B.
    if (! package->hasDestinations (live))
    {
        // A load that failed for this very order is not retried until the
        // order changes again.
        if (requestedPositions != live || (! status.loading && status.error.isEmpty()))
            queueLoad (package, live);
    }
    else if (status.loading && requestedPositions != live)
    {
        cancelSelection (live);
    }
}

// Drops a request that is no longer wanted. Recording the live order matters: if the user goes
// back to the cancelled order, it differs from requestedPositions and is queued again. A result
// already finished carries the old generation and is refused by takeLoaded().
void NativeEffectsSkinSession::cancelSelection (const EffectsPositions& live)
{
    // A job still loading sees the raised generation through its cancel test.
    status.requestGeneration = ++worker->loadGeneration;
    status.loading = false;
    status.error.clear();
    requestedPositions = live;
    {
        const std::lock_guard<std::mutex> lock (worker->mutex);
        worker->pendingLoad.reset();
    }
    notifyStatus();
}

// Repaints the whole canvas when the background changes, since the two ways of painting differ
// everywhere. A translated package with a baseline switches at the start and the end of a drag.
void NativeEffectsSkinSession::switchOrderBackground()
{
    const bool orderBackground = usesOrderBackground();
    if (orderBackground == usingOrderBackground)
        return;
    usingOrderBackground = orderBackground;
    invalidate ({ 0, 0, package->canvas.x, package->canvas.y });
}

// Repaints each moved pedal at both its new and its old position, for the pedal and for its
// shadow; without the old areas a copy would stay behind. Two pedals changing places give up to 2
// x 2 x 2 = 8 rectangles.
void NativeEffectsSkinSession::present (const EffectsPositions& shown)
{
    if (shown == presentedPositions)
        return;

    for (int slot = 0; slot < engineCount; ++slot)
    {
        const auto index = (size_t) slot;
        if (shown[index] == presentedPositions[index])
            continue;
        // A pedal without a view (not resident) or without shadows has no
        // rectangle of that kind to repaint.
        for (const int position : { shown[index], presentedPositions[index] })
            for (const auto area : { effects::pedalBounds (*package, slot, position),
                                     effects::shadowBounds (*package, slot, position) })
                if (! area.isEmpty())
                    invalidate (area);
    }
    // Updated only after the loop, which needs the old positions to find the areas to clear.
    presentedPositions = shown;
    composition->advanceGeneration();
    try
    {
        routing->setMeasuredProjection (routing->measuredGeometry (shown));
    }
    catch (const std::exception& failure)
    {
        // A projection that cannot be measured only costs the live displays.
        status.error = failure.what();
        notifyStatus();
    }
}

void NativeEffectsSkinSession::refreshRotaryFrames (const EffectsPositions& shown)
{
    const bool orderBackground = usesOrderBackground();
    // Chooses the same chassis as paint(), and the loop below the same pedal views as
    // paintPedal(), so the frames tracked are those of the art on screen.
    const auto& chassis = orderBackground && package->orderChassis != nullptr ? package->orderChassis : package->chassis;
    if (chassis != nullptr)
        refreshRotaryFrames (*chassis, {});

    for (int slot = 0; slot < engineCount; ++slot)
    {
        const auto& pedal = package->pedals[(size_t) slot];
        const auto& view = orderBackground && pedal.correctedView != nullptr ? pedal.correctedView : pedal.view;
        if (view != nullptr)
            refreshRotaryFrames (*view, effects::pedalOrigin (*package, slot, shown[(size_t) slot]));
    }
}

// Repaints only controls whose value now selects another frame, so a small change that stays on
// the same frame costs nothing. The offset takes the control's bounds from its view into canvas
// pixels.
void NativeEffectsSkinSession::refreshRotaryFrames (const Package& art, juce::Point<int> offset)
{
    for (const auto& control : art.controls)
    {
        if (control.frames.empty())
            continue;
        const auto& frame = control.closestFrame (normalized (control));
        // Creates a null image for a control not seen before. Comparing juce::Image objects tests
        // whether they share the same pixel data, not the pixels themselves.
        auto& shown = shownFrames[control.id];
        if (frame.image == shown)
            continue;
        shown = frame.image;
        invalidate (control.bounds + offset);
    }
}

// Rebuilds the input projection once the live modules stand elsewhere than when it was built. A
// drag or captured gesture postpones this, because a rebuild would replace the layer holding the
// gesture; the positions still differ afterwards, so a later tick catches up. Without a layer
// there is nothing to keep up to date.
void NativeEffectsSkinSession::keepProjection (const EffectsPositions& live)
{
    if (live == routing->projectedPositions() || routing->interaction() == nullptr
        || routing->capturedSourceId().isNotEmpty() || page->isDragging())
        return;
    try
    {
        routing->rebuildProjection();
    }
    catch (const std::exception& failure)
    {
        status.error = failure.what();
        notifyStatus();
    }
}

void NativeEffectsSkinSession::compose (std::optional<Worker::Output> output, const EffectsPositions& shown)
{
    const EffectsDisplayComposition::Tick tick {
        package,
        routing->measuredProjection(),
        shown,
        [this] (juce::StringRef sourceId, juce::StringRef ref) { return resolve (sourceId, ref); },
        [this] (const juce::String& sourceId) { return moduleFor (sourceId); },
        [this] (juce::Rectangle<int> area) { invalidate (area); },
    };

    // An empty string means success and leaves an earlier error standing.
    const auto failure = composition->tick (std::move (output), tick);
    if (failure.isNotEmpty())
        status.error = failure;
}

//==============================================================================
void NativeEffectsSkinSession::refreshKeyboard()
{
    if (page == nullptr || package == nullptr || package->chassis == nullptr || package->chassis->keyboard == nullptr)
        return;

    const auto held = heldKeyboardNotes (*page);
    const auto& keyboard = *package->chassis->keyboard;
    // Compares the frames each strip would show, not the notes themselves, so a key change that
    // leaves a strip's frame the same repaints nothing. Strip x values count from the keyboard's
    // left edge.
    for (const auto& strip : keyboard.strips)
        if (keyboard.frameFor (strip, keyboardNotes) != keyboard.frameFor (strip, held))
            invalidate ({ keyboard.bounds.getX() + strip.x, keyboard.bounds.getY(), strip.width,
                          keyboard.bounds.getHeight() });
    // Stored last, because the loop needs the previous notes for its comparison.
    keyboardNotes = held;
}

// Works out which pedal is being dragged and where it stands in the page's order, then changes the
// marker only if either differs. Any failed condition leaves both at -1, which removes the marker,
// so callers can use this for showing, moving and clearing alike.
void NativeEffectsSkinSession::updateReorderMarker()
{
    int slot = -1;
    int position = -1;
    if (isGrounded() && status.loaded && isVisible() && isEnabled() && page != nullptr && page->isVisible()
        && page->isEnabled() && page->isDragging() && routing->interaction() != nullptr)
    {
        slot = moduleFor (routing->capturedSourceId());
        if (slot >= 0)
        {
            // The order lists slots by board position: with {2, 0, 1, 4, 3}, slot 1 is found at
            // position 2.
            const auto order = page->getOrder();
            const auto found = std::find (order.begin(), order.end(), (std::uint8_t) slot);
            if (found != order.end())
                position = (int) std::distance (order.begin(), found);
            else
                slot = -1;
        }
    }

    if (slot == markerSlot && position == markerPosition)
        return;

    // The old area has to be invalidated before marker is reset, or the old marker would stay on
    // screen.
    if (marker.bounds.getWidth() > 0 && marker.bounds.getHeight() > 0)
        invalidate (marker.bounds);
    markerSlot = slot;
    markerPosition = position;
    marker = {};

    if (slot < 0 || position < 0)
        return;
    // A package declaring fewer views than board positions has no marker there.
    const auto& sources = package->viewSources[(size_t) slot];
    if ((size_t) position >= sources.size())
        return;
    marker = sources[(size_t) position].marker;
    invalidate (marker.bounds);
}

// Converts a canvas area through the current fit into session coordinates. Without a package there
// is no canvas to convert from, so the call does nothing.
void NativeEffectsSkinSession::invalidate (juce::Rectangle<int> canvasArea)
{
    if (package != nullptr)
        repaint (effects::canvasRepaintArea (canvasArea, package->canvas, getWidth(), getHeight()));
}

//==============================================================================
void NativeEffectsSkinSession::resized()
{
    // The layer is null until a projection exists, and unchanged bounds leave a running drag
    // alone.
    if (auto* layer = routing->interaction(); layer != nullptr && layer->getBounds() != getLocalBounds())
    {
        // A grounded drop marker would point at where the pedals were.
        if (isGrounded() && page != nullptr && page->isDragging())
            page->cancelReorder();
        layer->setBounds (getLocalBounds());
    }
    updateReorderMarker();
}

void NativeEffectsSkinSession::cancelReorderAndGesture (bool reorder)
{
    if (reorder && page != nullptr)
        page->cancelReorder();
    if (auto* layer = routing->interaction())
        layer->cancelInteraction();
}

void NativeEffectsSkinSession::visibilityChanged()
{
    // Hiding ends a gesture for either kind of package, but cancels the page's reorder only when
    // grounded; a translated drag can continue on the live page.
    if (! isVisible())
        cancelReorderAndGesture (isGrounded());
    updateReorderMarker();
}

void NativeEffectsSkinSession::enablementChanged()
{
    // Unlike hiding, disabling cancels nothing for a translated package.
    if (! isEnabled() && isGrounded())
        cancelReorderAndGesture (true);
    updateReorderMarker();
}
} // namespace vornith::skin::native

#include "UI/SkinSession/NativeSkinSession.h"

#include "UI/Controls/PianoKey.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/SkinSession/NativeProjectionAdaptation.h"
#include "UI/SkinSession/NativeSkinPopupPlacement.h"

#include <stdexcept>

namespace vornith::skin::native
{
NativeSkinSession::NativeSkinSession (ui::r73::MainPage& mainPage, juce::AudioProcessorValueTreeState& tree,
                                      juce::Component* ownerComponent)
    : page (&mainPage),
      owner (ownerComponent),
      parameters (tree),
      controls (NativePageLookup::of (mainPage), tree)
{
    surface = std::make_unique<NativeSkinSurface> (
        [this] (const juce::String& controlId, const juce::StringArray& parameterIds) {
            return normalized (controlId, parameterIds);
        });

    setComponentID ("quarmelo.native-skin-session");
    setInterceptsMouseClicks (false, true);
    addChildComponent (*surface);
    surface->onLoadCompleted = [this] { packageChanged(); };
    startTimerHz (ticksPerSecond);
}

NativeSkinSession::~NativeSkinSession()
{
    stopTimer();

    // A projection job still running keeps the worker state and its
    // package alive through its own references; it sees `stopping` and
    // publishes nothing.
    worker.stop();

    if (interaction != nullptr)
        interaction->cancelInteraction();

    surface->onLoadCompleted = nullptr;

    coverPage (false);

    // The layer goes before the projection, and both before the surface.
    interaction.reset();
    nativeProjection.reset();
    surface.reset();
}

//==============================================================================
void NativeSkinSession::loadAsync (const juce::File& manifest, const juce::String& sha256, const juce::var& projection,
                                   bool allowProofPackage, std::shared_ptr<const Package> previous)
{
    problem.clear();

    try
    {
        if (page == nullptr)
            throw std::runtime_error ("Native page is no longer available");

        // Proves only that the recorded projection still fits the live page,
        // before any artwork is read; the mount measures it again.
        const NativeProjection check (*page, projection, weakResolver(), owner.getComponent());
    }
    catch (const std::exception& failure)
    {
        problem = failure.what();
        if (onStatusChanged)
            onStatusChanged();
        return;
    }

    loadedProjection = projection.clone();
    allowProof = allowProofPackage;
    surface->loadAsync (manifest, sha256, std::move (previous));
}

void NativeSkinSession::packageChanged()
{
    if (const auto error = surface->status().error; error.isNotEmpty())
    {
        // Whatever was mounted before keeps showing and taking input.
        problem = error;
        if (onStatusChanged)
            onStatusChanged();
        return;
    }

    const auto previous = effectiveProjection;
    effectiveProjection = loadedProjection.clone();
    problem.clear();

    if (const auto package = surface->installedPackage(); package != nullptr && page != nullptr)
    {
        if (package->proofOnly && ! allowProof)
            problem = "Artwork package is still a partial production proof";
        else
            try
            {
                NativeProjectionAdaptation (controls.lookup(), package->canvas).adapt (effectiveProjection);
                mount();
            }
            catch (const std::exception& failure)
            {
                problem = failure.what();
            }
    }

    if (problem.isNotEmpty())
    {
        effectiveProjection = previous;
        unmount();
    }

    if (onStatusChanged)
        onStatusChanged();
}

void NativeSkinSession::mount()
{
    auto projection = std::make_unique<NativeProjection> (*page, effectiveProjection, weakResolver(),
                                                          owner.getComponent());
    auto layer = projection->createInteraction();

    const juce::Component::SafePointer<NativeSkinSession> self (this);
    layer->onDispatch = [self] (const r27::ProjectedInteraction::DispatchContext&) {
        // A click on the pictured keyboard shows at once, not a tick later.
        if (self != nullptr)
            self->refreshKeyboard();
    };
    layer->onNativePopup = [self] (juce::Component& popup, juce::Rectangle<float> anchor) {
        if (self != nullptr && self->interaction != nullptr)
            placeNativeSkinPopup (*self->interaction, popup, anchor);
    };

    if (interaction != nullptr)
    {
        interaction->cancelInteraction();
        interaction.reset();
    }
    interaction = std::move (layer);
    nativeProjection = std::move (projection);

    addAndMakeVisible (*interaction);
    surface->setVisible (true);
    coverPage (isVisible());
    keys = {};
    refreshKeyboard();
    surface->setBounds (getLocalBounds());
    interaction->setBounds (getLocalBounds());
}

void NativeSkinSession::unmount()
{
    if (interaction != nullptr)
    {
        interaction->cancelInteraction();
        interaction.reset();
    }
    nativeProjection.reset();
    surface->setVisible (false);
    coverPage (false);
}

void NativeSkinSession::coverPage (bool covered)
{
    // The picture hides the whole page. The page stays visible and live, so
    // its widgets keep updating, taking input and being captured, but fully
    // transparent it is no longer painted under the picture as well.
    if (page != nullptr)
        page->setAlpha (covered ? 0.0f : 1.0f);
}

void NativeSkinSession::paint (juce::Graphics& g)
{
    // Where the picture's proportions leave the page's bounds uncovered.
    if (surface->isVisible())
        g.fillAll (juce::Colours::black);
}

NativeProjection::Resolver NativeSkinSession::weakResolver()
{
    const juce::Component::SafePointer<NativeSkinSession> self (this);
    return [self] (juce::StringRef sourceId, juce::StringRef ref) {
        return self != nullptr ? self->resolve (sourceId, ref) : Target {};
    };
}

//==============================================================================
const NativeSkinSurface::Status& NativeSkinSession::status() const noexcept
{
    return surface->status();
}

std::array<std::uint64_t, 5> NativeSkinSession::contentMetrics() const noexcept
{
    return worker.metrics();
}

NativeSkinSession::Target NativeSkinSession::resolve (juce::StringRef sourceId, juce::StringRef ref) const
{
    return controls.resolve (sourceId, ref);
}

float NativeSkinSession::normalized (const juce::String& controlId, const juce::StringArray& parameterIds) const
{
    return controls.normalized (controlId, parameterIds);
}

void NativeSkinSession::refreshKeyboard()
{
    const auto& package = surface->installedPackage();
    if (page == nullptr || package == nullptr || package->keyboard == nullptr)
        return;

    // The page's keys are found once; walking the whole page for them on
    // every tick would cost an idle page more than everything else.
    if (! keys.allAlive())
        keys = PianoKeyList::under (*page);

    surface->setKeyboardNotes (keys.heldNotes());
}

//==============================================================================
void NativeSkinSession::resized()
{
    surface->setBounds (getLocalBounds());
    if (interaction != nullptr)
        interaction->setBounds (getLocalBounds());
}

void NativeSkinSession::visibilityChanged()
{
    if (! isVisible() && interaction != nullptr)
        interaction->cancelInteraction();

    coverPage (isVisible() && surface->isVisible());
}

bool NativeSkinSession::tickCanCapture() const
{
    return page != nullptr && isVisible() && surface->isVisible() && nativeProjection != nullptr
           && ! surface->status().loading && surface->installedPackage() != nullptr;
}

void NativeSkinSession::timerCallback()
{
    if (! shownInWindow (*this))
        return;

    refreshKeyboard();

    if (! tickCanCapture())
        return;

    // This tick's own reference: a load finishing meanwhile cannot free it.
    const auto package = surface->installedPackage();
    const auto generation = surface->status().loadedGeneration;
    auto changed = collectWorkerOutput (generation);

    NativeSkinCapturePass::Result pass;
    try
    {
        // Made once: an identifier made from text is looked up in JUCE's
        // shared string pool, under its lock.
        static const juce::Identifier controlsKey ("controls");
        pass = capture.run (effectiveProjection[controlsKey], package, generation,
                            [this] (const juce::String& sourceId, const juce::String& ref) {
                                const auto [widget, registered] = controls.widgetAndWhetherRegistered (sourceId, ref);
                                return NativeSkinCapturePass::Found { widget, registered };
                            });
    }
    catch (const std::exception& failure)
    {
        // Retried by the next tick; nothing is posted meanwhile.
        problem = failure.what();
        return;
    }

    changed = changed || pass.changed;
    const auto inputCount = static_cast<std::uint64_t> (pass.request.inputs.size());

    // The skip rule that keeps an idle page almost free.
    if (! changed && inputCount == lastInputCount)
    {
        worker.countSkippedTick();
        return;
    }

    lastInputCount = inputCount;
    worker.post (std::move (pass.request));
}

bool NativeSkinSession::collectWorkerOutput (std::uint64_t generation)
{
    auto output = worker.take (generation);
    if (! output)
        return false;

    if (output->error.isNotEmpty())
    {
        problem = output->error;
        return true;
    }

    surface->setOverlayPatches (output->generation, std::move (output->patches));
    return false;
}

//==============================================================================
PianoKeyList PianoKeyList::under (juce::Component& root)
{
    PianoKeyList list;
    list.found = true;

    const std::function<void (juce::Component&)> visit = [&] (juce::Component& component) {
        if (auto* key = dynamic_cast<ui::PianoKey*> (&component))
            list.keys.emplace_back (key);

        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (root);
    return list;
}

bool PianoKeyList::allAlive() const
{
    if (! found)
        return false;

    for (const auto& key : keys)
        if (key == nullptr)
            return false;
    return true;
}

std::array<bool, 128> PianoKeyList::heldNotes() const
{
    std::array<bool, 128> held {};

    // Only ever setting flags, so two keys of one note (the page's keys and
    // the rail's, say) combine.
    for (const auto& key : keys)
        if (key != nullptr && key->getNote() < held.size() && (key->isPressed() || key->isHeld()))
            held[key->getNote()] = true;

    return held;
}

std::array<bool, 128> heldKeyboardNotes (juce::Component& root)
{
    return PianoKeyList::under (root).heldNotes();
}
} // namespace vornith::skin::native

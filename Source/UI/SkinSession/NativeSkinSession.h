#pragma once

#include "UI/Controls/ShownInWindow.h"
#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSession/NativeSkinCapturePass.h"
#include "UI/SkinSession/NativeSkinControls.h"
#include "UI/SkinSession/NativeSkinWorker.h"
#include "UI/SkinSession/NativeSkinWorkerLink.h"
#include "UI/SkinSurface/NativeProjection.h"
#include "UI/SkinSurface/NativeSkinSurface.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::ui::r73
{
class MainPage;
}

namespace vornith::ui
{
class PianoKey;
}

namespace vornith::skin::native
{
/** The on-screen keys under a component, found once and then read as often
    as needed. */
class PianoKeyList
{
public:
    static PianoKeyList under (juce::Component& root);

    /** False before the keys were looked for and once one of them is gone. */
    bool allAlive() const;

    /** The held flag of every MIDI note: a key pressed with the mouse or
        held from outside sets its note, so two keys of one note combine. */
    std::array<bool, 128> heldNotes() const;

private:
    std::vector<juce::Component::SafePointer<ui::PianoKey>> keys;
    bool found = false;
};

/** Turns the live synth page into its photograph and keeps it playable.

    The session owns the skin surface that loads and paints the main-page
    package, adapts the skin's projection to the live page (aliases, the
    settings menu and measured planes), proves it still fits the page and
    lays the projected interaction layer over the picture, so pointer input
    on the picture reaches the live widgets. Twenty times a second it
    re-renders the live widgets whose content changed and has them warped
    into the picture on the screen pool; the surface shows the results.

    The vector page stays the fallback: nothing shows until a package is
    mounted, and a failure only sets `message`, leaving whatever was mounted
    before in place. Message thread only, apart from the projection job. */
class NativeSkinSession final : public juce::Component, public juce::Timer
{
public:
    using WorkerState = NativeSkinWorkerState;
    using Target = r25::ComponentRoutes::Target;
    using CapturedContent = NativeSkinCapturePass::CapturedContent;

    static constexpr int ticksPerSecond = 20;

    NativeSkinSession (ui::r73::MainPage& page, juce::AudioProcessorValueTreeState& parameters, juce::Component* owner);
    ~NativeSkinSession() override;

    /** Called after every finished load (mounted, failed or refused) and
        after a load that could not start. */
    std::function<void()> onStatusChanged;

    /** Starts loading the skin of `manifest` once its recorded projection
        is shown to fit the live page; the outcome arrives through
        onStatusChanged. `previous` may be reused by the loader. */
    void loadAsync (const juce::File& manifest, const juce::String& sha256, const juce::var& projection, bool allowProof,
                    std::shared_ptr<const Package> previous);

    const NativeSkinSurface::Status& status() const noexcept;

    /** The current problem in words; empty when there is none. */
    const juce::String& message() const noexcept { return problem; }

    /** Diagnostics: patchesProjected, patchesReused, outputsPublished,
        requestsPosted, ticksSkipped. */
    std::array<std::uint64_t, 5> contentMetrics() const noexcept;

    /** The live widget behind a projected control. */
    Target resolve (juce::StringRef sourceId, juce::StringRef ref) const;

    /** The 0..1 value a skin control shows. */
    float normalized (const juce::String& controlId, const juce::StringArray& parameterIds) const;

    /** Mounts (or refuses) the package of the load that just finished. */
    void packageChanged();

    /** Shows the held on-screen keys on the photographed keyboard. */
    void refreshKeyboard();

    /** The projection in use, with the measured controls added. */
    const juce::var& projectionInUse() const noexcept { return effectiveProjection; }
    NativeSkinSurface& skinSurface() noexcept { return *surface; }
    r27::ProjectedInteraction* interactionLayer() noexcept { return interaction.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    NativeProjection::Resolver weakResolver();
    /** Builds the projection and its layer over the page and shows the
        surface; throws when the adapted projection does not fit. */
    void mount();
    void unmount();
    /** Hides the vector page's own painting under a mounted picture. */
    void coverPage (bool covered);
    bool tickCanCapture() const;
    /** Takes the job's newest result; true when it reports an error. */
    bool collectWorkerOutput (std::uint64_t generation);

    NativeSkinWorkerLink worker;
    juce::Component::SafePointer<ui::r73::MainPage> page;
    juce::Component::SafePointer<juce::Component> owner;
    juce::AudioProcessorValueTreeState& parameters;
    NativeSkinControls controls;
    std::unique_ptr<NativeSkinSurface> surface;
    std::unique_ptr<NativeProjection> nativeProjection;
    std::unique_ptr<r27::ProjectedInteraction> interaction;
    juce::var effectiveProjection;
    juce::var loadedProjection;
    juce::String problem;
    bool allowProof = false;
    NativeSkinCapturePass capture;
    PianoKeyList keys;
    ui::ShownInWindow shownInWindow;
    std::uint64_t lastInputCount = 0;

    JUCE_DECLARE_NON_COPYABLE (NativeSkinSession)
};

/** The held flag of every MIDI note shown by the on-screen keys under
    `root`: a key pressed with the mouse or held from outside sets its note,
    so two keys of one note combine. */
std::array<bool, 128> heldKeyboardNotes (juce::Component& root);
} // namespace vornith::skin::native

#pragma once

#include "UI/Controls/ShownInWindow.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinSession/Effects/NativeEffectsSkinWorker.h"
#include "UI/SkinSurface/NativeSkinSurface.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vornith::ui::r73
{
class EffectsPage;
}

namespace vornith::skin::r27
{
class ProjectedInteraction;
}

namespace vornith::skin::native
{
class EffectsDisplayComposition;
class EffectsSkinInputRouting;

/** Shows the effects pedal board as its photograph over the live page and
    keeps the picture in step with it.

    The picture follows the pedal order the user changes by dragging pedals
    on the live page: translated packages move the pedal art with the live
    modules, grounded packages keep their pedals and show a drop marker. When
    a package holds pedal views for one order only, the session asks for a
    snapshot of the new order in the background and keeps the previous
    arrangement until it arrives. Finished loads are adopted only outside a
    drag or captured gesture, so a rebuild never disturbs the user's hand.

    The vector board stays the fallback: nothing is painted until a package
    is adopted, and a refused or failed load only sets `status.error`.

    Input routing (the projected interaction layer, resolving source ids to
    live widgets, the module index) and the live displays composed into the
    picture belong to helper classes the session owns; the session keeps the
    loads, the drag states, the rotary frames, the marker, the hint and the
    keyboard. Message thread only, apart from the worker's jobs. */
class NativeEffectsSkinSession final : public juce::Component, public juce::Timer
{
public:
    using Worker = NativeEffectsSkinWorker;
    using Target = r25::ComponentRoutes::Target;

    static constexpr int ticksPerSecond = 20;
    static constexpr const char* componentId = "quarmelo.native-effects-skin";
    static constexpr const char* proofRefusal = "FX artwork is still a proof";

    NativeEffectsSkinSession (ui::r73::EffectsPage& page, juce::AudioProcessorValueTreeState& parameters,
                              juce::Component* owner);
    ~NativeEffectsSkinSession() override;

    /** Called after the status changed: a load posted or cancelled, a load
        taken (adopted, failed or refused), a failed projection rebuild. */
    std::function<void()> onStatusChanged;
    /** The load status the editor reads. */
    NativeSkinSurface::Status status;
    /** The adopted package; empty until the first adoption. */
    std::shared_ptr<const EffectsSkinPackage> package;

    /** Starts loading `manifest` for the live order (the default order while
        a pedal is dragged). The adopted package keeps showing until a new one
        is adopted; `previous` may be reused by the loader. */
    void loadAsync (const juce::File& manifest, const juce::String& sha256, bool proofAllowed,
                    std::shared_ptr<const EffectsSkinPackage> previous);

    /** The x origin of every engine's live module on the page; zeros without
        a page or module. */
    EffectsPositions modulePositions() const;
    /** Where the pedal art is drawn. */
    EffectsPositions presentationPositions() const;
    /** Whether the photographed order background is drawn, rather than the
        plain chassis with shadows. */
    bool usesOrderBackground() const;

    /** Repaints the part of the session showing a canvas rectangle, grown by
        a pixel on every side. */
    void invalidate (juce::Rectangle<int> canvasArea);
    /** Shows, moves or removes the drop marker of a grounded drag. */
    void updateReorderMarker();
    /** Repaints the keyboard strips whose held keys changed. */
    void refreshKeyboard();

    /** The engine slot of a pedal control's source id, or -1. */
    int moduleFor (const juce::String& sourceId) const;
    /** composesPosted, composesSkipped, outputsPublished, outputsApplied. */
    std::array<std::uint64_t, 4> contentMetrics() const;

    /** The live widget behind a projected control; empty when there is none. */
    Target resolve (juce::StringRef sourceId, juce::StringRef ref) const;
    /** The value choosing a rotary control's frame. */
    float normalized (const ControlArt& art) const;

    //==============================================================================
    // Read by the input routing and the display composition the session owns.

    ui::r73::EffectsPage* livePage() const noexcept;
    juce::Component* popupOwner() const noexcept;
    juce::AudioProcessorValueTreeState& parameterTree() const noexcept { return parameters; }
    const std::shared_ptr<Worker>& sharedWorker() const noexcept { return worker; }
    /** The input layer over the picture; null until a projection was built. */
    r27::ProjectedInteraction* interactionLayer() const noexcept;
    /** A drag on the page or a gesture captured through the picture. */
    bool userIsInteracting() const;

    /** The engine slot and board position of the marker, -1 without one. */
    int currentMarkerSlot() const noexcept { return markerSlot; }
    int currentMarkerPosition() const noexcept { return markerPosition; }
    const MarkerGeometry& currentMarker() const noexcept { return marker; }
    const EffectsPositions& presented() const noexcept { return presentedPositions; }
    const EffectsPositions& requested() const noexcept { return requestedPositions; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void timerCallback() override;

private:
    void queueLoad (std::shared_ptr<const EffectsSkinPackage> previous, const EffectsPositions& positions);
    void notifyStatus();

    // The steps of a tick.
    void takeLoaded (std::optional<Worker::Loaded> loaded, const EffectsPositions& live);
    void adopt (const Worker::Loaded& loaded);
    void keepSelection (const EffectsPositions& live);
    void cancelSelection (const EffectsPositions& live);
    void switchOrderBackground();
    void present (const EffectsPositions& shown);
    void refreshRotaryFrames (const EffectsPositions& shown);
    void refreshRotaryFrames (const Package& art, juce::Point<int> offset);
    void keepProjection (const EffectsPositions& live);
    void compose (std::optional<Worker::Output> output, const EffectsPositions& shown);

    // Painting, in canvas pixels.
    std::array<int, 5> stackingOrder() const;
    void paintShadows (juce::Graphics& g, const EffectsPositions& shown) const;
    void paintPedal (juce::Graphics& g, int slot, int position, bool orderBackground) const;
    bool showsMarker() const;

    bool isGrounded() const noexcept;
    /** Ends a grounded drag on the page and a gesture held by the layer. */
    void cancelReorderAndGesture (bool reorder);

    std::shared_ptr<Worker> worker;
    juce::Component::SafePointer<ui::r73::EffectsPage> page;
    juce::Component::SafePointer<juce::Component> owner;
    juce::AudioProcessorValueTreeState& parameters;
    /** projection, interaction, projectedPositions, moduleIndex. */
    std::unique_ptr<EffectsSkinInputRouting> routing;
    EffectsPositions presentedPositions {};
    EffectsPositions requestedPositions {};
    juce::File manifest;
    juce::String manifestSha256;
    /** patches, contentGeneration, measuredProjection, captures, the
        composition counters and composedPositions. */
    std::unique_ptr<EffectsDisplayComposition> composition;
    std::map<juce::String, juce::Image> shownFrames;
    bool proofAllowed = false;
    bool usingOrderBackground = false;
    std::array<bool, 128> keyboardNotes {};
    ui::ShownInWindow shownInWindow;
    int markerSlot = -1;
    int markerPosition = -1;
    MarkerGeometry marker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeEffectsSkinSession)
};
} // namespace vornith::skin::native

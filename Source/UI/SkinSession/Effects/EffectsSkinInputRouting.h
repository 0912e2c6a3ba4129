#pragma once

#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/SkinInteraction/ComponentRoutes.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSession/NativeSkinControls.h"
#include "UI/SkinSurface/NativeProjection.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace vornith::ui::r73
{
class EffectsPage;
}

namespace vornith::skin::native
{
/** Keeps the pedal board playable through its photograph.

    For the pedal arrangement the picture shows, the package's projection is
    measured against the live board: frames follow the live module positions
    (so a pedal that was just dropped elsewhere is still reached through its
    old place in the picture), rail controls recorded under the synth page's
    ids answer to the board's own, and the One Note header and the dice
    button get planes of their own when the artwork does not describe them.
    The result feeds the projected interaction layer that lies over the
    session and hands pointer input to the live widgets.

    Owned by the effects skin session, which supplies what it alone knows
    through `SessionView`. Message thread only. */
class EffectsSkinInputRouting
{
public:
    using Target = r25::ComponentRoutes::Target;

    /** What the routing reads from its session. */
    struct SessionView
    {
        /** The adopted package, or null in vector mode. */
        std::function<std::shared_ptr<const EffectsSkinPackage>()> package;
        /** The live x origin of each engine's module (five zeros without a page). */
        std::function<EffectsPositions()> modulePositions;
        /** The arrangement the picture shows. */
        std::function<EffectsPositions()> presentationPositions;
        /** After every event the layer forwards: the drop marker and the
            pictured keys follow at once. */
        std::function<void()> afterDispatch;
    };

    /** `host` is the session component the layer is laid over; `owner` hosts
        the widgets' popups and may be null. */
    EffectsSkinInputRouting (juce::Component& host, ui::r73::EffectsPage& page,
                             juce::AudioProcessorValueTreeState& parameters, juce::Component* owner,
                             SessionView session);
    ~EffectsSkinInputRouting();

    /** The live widget behind a projected control: by its board id, else the
        first rail alias naming it as a synth page id, else by its ref; the
        empty Target when none is found or the page is gone. A pedal control
        is disabled while its module is not where the layer was built for. */
    Target resolve (juce::StringRef sourceId, juce::StringRef ref) const;

    /** The 0..1 value a rotary control of the picture shows. */
    float normalized (const ControlArt& art) const;

    /** Rebuilds which engine slot each pedal control belongs to from the
        adopted package (empty without one). */
    void rebuildModuleIndex();

    /** Builds a new adapter and interaction layer for the arrangement shown
        and lays the layer over the host. Throws what measuring, the adapter
        or the layer throw, leaving the previous ones in place. Nothing
        without a package or a page. */
    void rebuildProjection();

    /** The package's projection for `positions`, fitted to the live board. */
    juce::var measuredGeometry (const EffectsPositions& positions) const;

    /** Cancels a gesture of the layer and drops the layer and its adapter. */
    void clearProjection();

    /** The engine slot of a pedal control, or -1. */
    int moduleOf (const juce::String& sourceId) const;
    const std::map<juce::String, int>& moduleIndex() const noexcept { return modules; }

    const juce::var& measuredProjection() const noexcept { return measured; }
    /** The presented arrangement changed without a rebuild of the layer. */
    void setMeasuredProjection (juce::var projection) { measured = std::move (projection); }
    const EffectsPositions& projectedPositions() const noexcept { return positionsAtBuild; }

    r27::ProjectedInteraction* interaction() const noexcept { return layer.get(); }
    const NativeProjection* projection() const noexcept { return adapter.get(); }
    /** The source id of the gesture the layer holds, empty when none. */
    juce::String capturedSourceId() const;

private:
    NativeProjection::Resolver weakResolver() const;
    bool pedalCannotFollow (const juce::String& sourceId, juce::Component& node) const;
    void placePopup (juce::Component& popup, juce::Rectangle<float> anchor) const;

    juce::Component& host;
    juce::Component::SafePointer<ui::r73::EffectsPage> page;
    juce::Component::SafePointer<juce::Component> owner;
    juce::AudioProcessorValueTreeState& parameters;
    NativeSkinControls controls;
    SessionView session;

    std::map<juce::String, int> modules;
    juce::var measured;
    EffectsPositions positionsAtBuild {};
    std::unique_ptr<NativeProjection> adapter;
    std::unique_ptr<r27::ProjectedInteraction> layer;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EffectsSkinInputRouting)
    JUCE_DECLARE_NON_COPYABLE (EffectsSkinInputRouting)
};
} // namespace vornith::skin::native

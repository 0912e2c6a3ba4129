#include "UI/SkinSession/Effects/EffectsSkinInputRouting.h"

#include "UI/Pages/Effects/EffectsGeometry.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/SkinSession/NativeProjectionAdaptation.h"
#include "UI/SkinSession/NativeSkinPopupPlacement.h"
#include "UI/SkinSurface/JsonNumber.h"

namespace vornith::skin::native
{
namespace
{
constexpr auto stateProvider = "Current native R73 effects control";
constexpr auto oneNoteHeaderId = "r73-one-note-header";
constexpr auto diceButtonRef = "BU-311";

/** The first rail row that shows a synth page component on the board. */
const ui::r73::effectsGeometry::RailAlias* railAliasOf (const juce::String& mainSourceId)
{
    for (const auto& row : ui::r73::effectsGeometry::railAliases)
        if (mainSourceId == row.mainSourceId)
            return &row;
    return nullptr;
}

/** A source id without the icon or glyph prefix it may have been recorded under. */
juce::String withoutArtPrefix (juce::String id)
{
    for (const auto* prefix : { "r54-icon-", "r62-glyph-" })
        if (id.startsWith (prefix))
            id = id.substring (juce::String (prefix).length());
    return id;
}

juce::Rectangle<int> boundsOnPage (juce::Component& page, juce::Component& node)
{
    return page.getLocalArea (&node, node.getLocalBounds());
}

/** Template controls whose perspective plane carries the widgets the
    artwork does not describe. */
struct MeasuredTemplates
{
    juce::var header, button;
    bool hasHeader = false, hasDiceButton = false;
};
} // namespace

EffectsSkinInputRouting::EffectsSkinInputRouting (juce::Component& sessionComponent, ui::r73::EffectsPage& livePage,
                                                  juce::AudioProcessorValueTreeState& tree,
                                                  juce::Component* popupOwner, SessionView view)
    : host (sessionComponent),
      page (&livePage),
      owner (popupOwner),
      parameters (tree),
      controls (NativePageLookup::of (livePage), tree),
      session (std::move (view))
{
}

EffectsSkinInputRouting::~EffectsSkinInputRouting()
{
    clearProjection();
}

//==============================================================================
EffectsSkinInputRouting::Target EffectsSkinInputRouting::resolve (juce::StringRef sourceIdRef,
                                                                  juce::StringRef ref) const
{
    if (page == nullptr)
        return {};

    const juce::String sourceId (sourceIdRef);
    auto* node = page->findSourceNode (sourceId);

    // Rail controls recorded on the synth page answer to the board's ids;
    // only the first row naming the id is tried.
    if (node == nullptr)
        if (const auto* alias = railAliasOf (sourceId))
            node = page->findSourceNode (alias->sourceId);

    // An empty ref names nothing: the board would answer with any widget
    // that carries no ref at all.
    if (node == nullptr && ref.isNotEmpty())
        node = page->findSourceRef (juce::String (ref));

    if (node == nullptr)
        return {};

    auto target = controls.describe (*node, stateProvider);
    if (pedalCannotFollow (sourceId, *node))
        target.enabled = false;
    return target;
}

bool EffectsSkinInputRouting::pedalCannotFollow (const juce::String& sourceId, juce::Component& node) const
{
    const auto package = session.package ? session.package() : nullptr;
    if (package == nullptr || ! package->selectsDestinations || page->isDragging() || capturedSourceId().isNotEmpty())
        return false;

    const auto slot = moduleOf (sourceId);
    if (slot < 0)
        return false;

    const auto live = session.modulePositions();

    // The layer was built for the module elsewhere: its quads would send
    // input to the wrong place until the next tick rebuilds it.
    if (live[(std::size_t) slot] != positionsAtBuild[(std::size_t) slot])
        return true;

    // A grounded pedal does not move in the picture, so a widget that
    // follows the live module has no picture under it until the new order's
    // views arrive.
    return package->presentation == ReorderPresentation::GroundedMarker && ! package->hasDestinations (live)
           && static_cast<bool> (node.getProperties()["projectedFollowNativeMovement"]);
}

float EffectsSkinInputRouting::normalized (const ControlArt& art) const
{
    juce::Component* node = nullptr;
    if (page != nullptr)
        node = resolve (art.id, {}).component.getComponent();
    return controls.normalizedOf (node, art.parameterIds);
}

//==============================================================================
void EffectsSkinInputRouting::rebuildModuleIndex()
{
    std::map<juce::String, int> index;

    if (const auto package = session.package ? session.package() : nullptr)
        for (int slot = 0; slot < (int) package->pedals.size(); ++slot)
            if (const auto* pedalControls = package->pedals[(std::size_t) slot].projection["controls"].getArray())
                for (const auto& control : *pedalControls)
                    index.emplace (control["sourceId"].toString(), slot); // a shared id keeps its lowest slot

    modules.swap (index);
}

int EffectsSkinInputRouting::moduleOf (const juce::String& sourceId) const
{
    const auto found = modules.find (sourceId);
    return found != modules.end() ? found->second : -1;
}

//==============================================================================
juce::var EffectsSkinInputRouting::measuredGeometry (const EffectsPositions& positions) const
{
    const auto package = session.package ? session.package() : nullptr;
    if (package == nullptr)
        return {};

    // A copy of its own: the controls are edited in place below.
    auto value = package->projectionFor (positions).clone();
    auto* controlList = value["controls"].getArray();
    if (controlList == nullptr || page == nullptr)
        return value;

    if (package->selectsDestinations)
    {
        // Frames say where the widgets are on the live board even while the
        // picture still shows another arrangement.
        const auto live = session.modulePositions();
        for (auto& control : *controlList)
        {
            const auto slot = moduleOf (control["sourceId"].toString());
            if (slot < 0)
                continue;

            auto frame = control["frameNativeDocument"];
            if (auto* object = frame.getDynamicObject())
                object->setProperty ("x", r27::saturatedInt (juce::int64 (r27::saturatedInt (frame["x"]))
                                                             + live[(std::size_t) slot] - positions[(std::size_t) slot]));
        }
    }

    MeasuredTemplates templates;
    for (auto& control : *controlList)
    {
        auto* object = control.getDynamicObject();
        if (object == nullptr)
            continue;

        const auto ref = control["ref"].toString();
        if (ref == "TXT-130" || ref == "IMG-282")
            templates.header = control.clone();
        else if (ref == "PN-097" || ref == "PN-107")
            templates.button = control.clone();

        if (const auto* alias = railAliasOf (withoutArtPrefix (control["sourceId"].toString())))
        {
            object->setProperty ("sourceId", alias->sourceId);
            object->setProperty ("ref", alias->sourceRef);
        }

        templates.hasHeader = templates.hasHeader || control["sourceId"].toString() == oneNoteHeaderId;
        templates.hasDiceButton = templates.hasDiceButton || control["ref"].toString() == diceButtonRef;
    }

    const auto canvas = package->canvas;

    if (! templates.hasHeader && templates.header.isObject())
        if (auto* header = page->findSourceNode (oneNoteHeaderId))
            controlList->add (NativeProjectionAdaptation::measuredControl (
                templates.header, oneNoteHeaderId, "R73-ONE-NOTE-HEADER", boundsOnPage (*page, *header), canvas));

    if (! templates.hasDiceButton && templates.button.isObject())
        if (auto* dice = page->findSourceRef (diceButtonRef))
            controlList->add (NativeProjectionAdaptation::measuredControl (
                templates.button, dice->getProperties()["r73.sourceId"].toString(), diceButtonRef,
                boundsOnPage (*page, *dice), canvas));

    return value;
}

//==============================================================================
void EffectsSkinInputRouting::rebuildProjection()
{
    const auto package = session.package ? session.package() : nullptr;
    if (package == nullptr || page == nullptr)
        return;

    // Everything that may throw comes first, so a failure keeps the
    // previous adapter, layer and projection in use.
    auto value = measuredGeometry (session.presentationPositions());
    auto newAdapter = std::make_unique<NativeProjection> (*page, value, weakResolver(), owner.getComponent());
    auto newLayer = newAdapter->createInteraction();

    const juce::WeakReference<EffectsSkinInputRouting> self (this);
    newLayer->onDispatch = [self] (const r27::ProjectedInteraction::DispatchContext&) {
        if (self != nullptr && self->session.afterDispatch)
            self->session.afterDispatch();
    };
    newLayer->onNativePopup = [self] (juce::Component& popup, juce::Rectangle<float> anchor) {
        if (self != nullptr)
            self->placePopup (popup, anchor);
    };

    clearProjection();
    layer = std::move (newLayer);
    adapter = std::move (newAdapter);
    measured = value;
    positionsAtBuild = session.modulePositions();

    host.addAndMakeVisible (*layer);
    layer->toFront (false);
    layer->setBounds (host.getLocalBounds());
}

void EffectsSkinInputRouting::clearProjection()
{
    if (layer != nullptr)
    {
        layer->cancelInteraction();
        layer.reset();
    }
    adapter.reset();
}

juce::String EffectsSkinInputRouting::capturedSourceId() const
{
    return layer != nullptr ? layer->capturedSourceId() : juce::String();
}

NativeProjection::Resolver EffectsSkinInputRouting::weakResolver() const
{
    // A layer kept alive by the adapter's shared state must never reach a
    // destroyed routing.
    const juce::WeakReference<EffectsSkinInputRouting> self (const_cast<EffectsSkinInputRouting*> (this));
    return [self] (juce::StringRef sourceId, juce::StringRef ref) {
        return self != nullptr ? self->resolve (sourceId, ref) : Target {};
    };
}

void EffectsSkinInputRouting::placePopup (juce::Component& popup, juce::Rectangle<float> anchor) const
{
    if (layer != nullptr)
        placeNativeSkinPopup (*layer, popup, anchor, AnchorRounding::halvesToEven);
}
} // namespace vornith::skin::native

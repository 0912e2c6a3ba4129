#include "Plugin/Editor/EditorProjectedInput.h"

#include "Plugin/Editor/Artboard.h"

#include <exception>

namespace vornith::plugin
{
namespace
{
using Routes = vornith::skin::r25::ComponentRoutes;
using Layer = EditorProjectedInput::Layer;

/** The layer's view of a route table; both functions share the table, so
    it lives exactly as long as the layer asks it. */
Layer::Routing routingOver (std::shared_ptr<const Routes> table)
{
    Layer::Routing routing;
    routing.expectedRoutes = table->getRoutes().size();
    routing.resolve = [table] (juce::StringRef sourceId) { return table->resolve (sourceId); };
    routing.sourceIdForRef = [table] (juce::StringRef ref) { return table->sourceIdForRef (ref); };
    return routing;
}
} // namespace

EditorProjectedInput::~EditorProjectedInput()
{
    dropLayer();
}

std::unique_ptr<Layer> EditorProjectedInput::makeLayer (Artboard& artboard, juce::AudioProcessorValueTreeState& parameters,
                                                        const juce::var& inventory, const juce::var& projection)
{
    auto table = std::make_shared<const Routes> (artboard, parameters, inventory, projection);
    return std::make_unique<Layer> (artboard, routingOver (std::move (table)), projection);
}

juce::Result EditorProjectedInput::install (juce::Component& editor, Artboard& artboard,
                                            juce::AudioProcessorValueTreeState& parameters, const juce::var& inventory,
                                            const juce::var& projection)
{
    std::unique_ptr<Layer> made;
    try
    {
        made = makeLayer (artboard, parameters, inventory, projection);
    }
    catch (const std::exception& e)
    {
        return juce::Result::fail (e.what());
    }

    dropLayer();
    layer = std::move (made);
    // Deep copies: the caller may edit its values after installing.
    savedInventory = inventory.clone();
    savedProjection = projection.clone();
    installCallbacks (artboard);

    artboard.addAndMakeVisible (*layer);
    layOut (editor, artboard);
    return juce::Result::ok();
}

void EditorProjectedInput::installCallbacks (Artboard& artboard)
{
    const juce::Component::SafePointer<Layer> weakLayer (layer.get());
    const juce::Component::SafePointer<juce::Component> weakArtboard (&artboard);

    // A popup a widget opened goes where the widget is drawn in the picture;
    // its parent comes forward so the layer does not cover it.
    layer->onNativePopup = [weakLayer] (juce::Component& popup, juce::Rectangle<float> anchor)
    {
        if (weakLayer == nullptr)
            return;
        weakLayer->placeNativePopupAtAnchor (popup, anchor);
        if (auto* parent = popup.getParentComponent())
            parent->toFront (false);
    };

    // The value readout follows the control being edited in the picture,
    // not on the hidden page underneath.
    layer->onDispatch = [weakLayer, weakArtboard] (const Layer::DispatchContext& context)
    {
        if (weakLayer == nullptr || weakArtboard == nullptr)
            return;
        auto* readout = weakArtboard->findChildWithID ("value.readout");
        if (readout == nullptr || ! readout->isVisible())
            return;
        weakLayer->placeNativePopupAtAnchor (*readout, context.anchor);
        readout->toFront (false);
    };

    artboard.setPopupAnchor ([weakLayer] (juce::Component& component)
    {
        return weakLayer != nullptr ? weakLayer->projectedScreenBoundsFor (component) : juce::Rectangle<int>();
    });
}

void EditorProjectedInput::layOut (juce::Component& editor, Artboard& artboard)
{
    if (layer == nullptr)
        return;
    layer->setTransform (artboard.getTransform().inverted());
    layer->setBounds (editor.getLocalBounds());
}

void EditorProjectedInput::dropLayer()
{
    if (layer == nullptr)
        return;
    layer->cancelInteraction();
    layer.reset();
}

void EditorProjectedInput::clear (Artboard& artboard)
{
    artboard.setPopupAnchor ({});
    dropLayer();
    savedInventory = juce::var();
    savedProjection = juce::var();
}
} // namespace vornith::plugin

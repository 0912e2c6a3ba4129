/*
 * Resolves a surface's source id to the live component that shows it at this moment, with the
 * parameters it edits, its state and the region it covers. The route's selectors drive a search of
 * the component tree, and the component found then supplies most of the target. Parameter ids are
 * read from that component first and replaced afterwards for the few refs whose parameters depend
 * on a panel's current selection. Nothing found is kept between calls, so a result describes the
 * tree and parameter values only as they were when it was made.
 */
#include "UI/SkinInteraction/ComponentRoutes.h"

#include "State/Parameters/ParameterTables.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Panels/EditorTabs.h"
#include "UI/Panels/EffectStrip.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/EnvelopePanel.h"
#include "UI/Panels/LfoPanel.h"
#include "UI/SkinRoutes/RouteTree.h"

namespace vornith::skin::r25
{
namespace
{
using Route = ComponentRoutes::Route;
using Selector = ComponentRoutes::Selector;

juce::String idOf (preview::Control control)
{
    const auto index = preview::indexOf (control);
    // A control without an entry in the table gives an empty id, which callers pass on in their
    // lists.
    if (index >= preview::controlIds.size())
        return {};
    const auto& id = preview::controlIds[index];
    return juce::String (id.data(), id.size());
}

bool matches (const Route& route, const Selector& selector, juce::Component& component)
{
    // A note number of 0 or more decides the match alone; ids, parent and bounds are then not
    // compared.
    if (selector.midiNote >= 0)
    {
        auto* key = dynamic_cast<ui::PianoKey*> (&component);
        return key != nullptr && key->getNote() == selector.midiNote;
    }

    if (component.getComponentID() != selector.componentId || routetree::parentIdOf (component) != selector.parentId)
        return false;

    // Strips move when the rack is reordered and previews narrow in
    // wavetable mode: their identity is enough.
    return component.getBounds() == selector.localBounds
           || route.kind == "native-rack-reorder"
           || component.getComponentID().endsWith (".source.preview");
}

/** The first visible component any selector finds, trying them in order;
    else the first hidden one found; else null. */
juce::Component* findCandidate (juce::Component& root, const Route& route)
{
    juce::Component* candidate = nullptr;
    const auto usable = [&root] (juce::Component& c) { return &c == &root || routetree::visibleUpTo (root, c); };

    for (const auto& selector : route.selectors)
    {
        routetree::walk (root, [&] (juce::Component& component)
        {
            // A hidden match is taken only while nothing is held, as a fallback; a visible match
            // from this or a later selector can still replace it.
            if (matches (route, selector, component) && (candidate == nullptr || usable (component)))
                candidate = &component;
            return true;
        });

        // A hidden candidate does not end the search, so the next selector still gets its chance
        // to find a visible one.
        if (candidate != nullptr && usable (*candidate))
            break;
    }
    return candidate;
}

juce::StringArray parameterIdsOf (juce::Component& component, juce::AudioProcessorValueTreeState& parameters)
{
    // The control types are tested before the component ID, because a rotary or graph knows its
    // parameters whatever its ID is.
    if (auto* rotary = dynamic_cast<ui::ParameterRotary*> (&component))
        return { idOf (rotary->targetControl()) };

    if (auto* graph = dynamic_cast<ui044::EnvelopeGraph*> (&component))
    {
        juce::StringArray ids;
        // The bank is clamped before it indexes the table, so a bank of 7 reads row 5 and a
        // negative one reads row 0.
        for (auto control : ui044::EnvelopeGraph::banks[(size_t) juce::jlimit (0, 5, graph->bank)])
            ids.add (idOf (control));
        return ids;
    }

    const auto componentId = component.getComponentID();
    // These buttons stand for two parameters each: "osc1.filter" yields "osc1.filter" and
    // "osc1.filterC".
    if (dynamic_cast<ui044::BinaryChoiceButton*> (&component) != nullptr
        && (componentId == "osc1.filter" || componentId == "osc2.filter" || componentId == "osc3.filter"))
        return { componentId, componentId + "C" };

    // A component ID counts as a parameter id only if the parameter tree knows it; other
    // components get an empty list.
    if (componentId.isNotEmpty() && parameters.getParameter (componentId) != nullptr)
        return { componentId };
    return {};
}

bool variantHolds (const juce::var& when, juce::AudioProcessorValueTreeState& parameters)
{
    // A condition on an unknown parameter does not hold, so its variant is passed over.
    auto* parameter = parameters.getParameter (when["parameterId"].toString());
    if (parameter == nullptr)
        return false;

    // getValue returns the normalised value from 0 to 1, the same scale as the threshold. With a
    // threshold of 0.5, a value of 0.5 satisfies ">=" but not ">".
    const float value = parameter->getValue();
    const float threshold = (float) (double) when["normalizedValue"];
    const auto op = when["operator"].toString();
    if (op == ">")
        return value > threshold;
    if (op == ">=")
        return value >= threshold;
    if (op == "<")
        return value < threshold;
    // Any other operator, "<=" and "==" included, makes the condition false.
    return false;
}

/** The last state variant whose condition holds now, else the plain entry. */
juce::var activeProjection (const Route& route, juce::AudioProcessorValueTreeState& parameters)
{
    // The loop runs on after a hit, so later variants override earlier ones: with conditions ">
    // 0.2" and then "> 0.6", a value of 0.7 selects the second.
    auto projection = route.projection;
    if (auto* variants = route.projection["stateVariants"].getArray())
        for (const auto& variant : *variants)
            if (variantHolds (variant["when"], parameters))
                projection = variant["projection"];
    return projection;
}

/** The LFO and envelope-source menus edit the parameters of whatever the
    panels have selected now. */
void applySelectedBank (const Route& route, juce::Component& root, juce::StringArray& parameterIds)
{
    if (route.ref == "DSP-011" || route.ref == "MENU-038" || route.ref == "BU-012")
    {
        // Without the panel the ids already in the list stay as they are.
        if (auto* panel = dynamic_cast<ui044::LfoPanel*> (routetree::find (root, "lfo.editor")))
        {
            // The panel counts from 0 and the parameter names from 1, so selection 1 gives
            // "lfo2.shape" and "lfo2.shape.editable".
            const auto lfo = "lfo" + juce::String (juce::jlimit (0, 2, panel->getSelectedLfo()) + 1);
            parameterIds = { lfo + ".shape", lfo + ".shape.editable" };
        }
    }
    else if (route.ref == "MENU-159")
    {
        if (auto* panel = dynamic_cast<ui044::EnvelopePanel*> (routetree::find (root, "envelope.editor")))
        {
            // Only target 1 has a link parameter beside its source; a target outside 0 to 2 leaves
            // the list unchanged.
            switch (panel->target)
            {
                case 0: parameterIds = { "filter.env.source" }; break;
                case 1: parameterIds = { "filter2.env.source", "filter2.env.link" }; break;
                case 2: parameterIds = { "filter3.env.source" }; break;
                default: break;
            }
        }
    }
}

juce::Rectangle<int> regionOf (const Route& route, juce::Component& component)
{
    // The route's own paint bounds come before anything measured on the component. A cell or rack
    // route whose component is of another type falls through to the full local bounds.
    if (route.paintOnly)
        return route.paintBounds;
    if (route.cellIndex >= 0)
        if (auto* tabs = dynamic_cast<ui044::EditorTabs*> (&component))
            return routetree::tabCell (*tabs, route.cellIndex);
    if (route.kind == "native-rack-reorder")
        if (auto* strip = dynamic_cast<ui::EffectStrip*> (&component))
            return routetree::dragHandleOf (*strip);
    return component.getLocalBounds();
}
} // namespace

ComponentRoutes::Target ComponentRoutes::resolve (juce::StringRef sourceId) const
{
    auto* rootComponent = root.getComponent();
    if (rootComponent == nullptr)
        return {};

    const auto route = std::find_if (routes.begin(), routes.end(), [&] (const Route& r) { return r.sourceId == sourceId; });
    // An unknown source id and a route marked unresolved both give a default target, as do a
    // missing root and a search without a match.
    if (route == routes.end() || route->kind.startsWith ("unresolved"))
        return {};

    auto* candidate = findCandidate (*rootComponent, *route);
    if (candidate == nullptr)
        return {};

    Target target;
    target.component = candidate;
    target.parameterIds = parameterIdsOf (*candidate, *parameters);
    target.visible = routetree::visibleUpTo (*rootComponent, *candidate);
    target.enabled = candidate->isEnabled();
    target.paintOnly = route->paintOnly;
    target.stateProvider = route->stateProvider;
    target.projection = r26 ? activeProjection (*route, *parameters) : route->projection;
    // Must come after parameterIds is filled from the component, since it overwrites that list.
    applySelectedBank (*route, *rootComponent, target.parameterIds);
    target.region = regionOf (*route, *candidate);
    return target;
}
} // namespace vornith::skin::r25

/*
 * Writes the routes out as a JSON document that describes which native component serves each
 * surface, and what is still open. contract() walks the routes in order, resolves each one, and
 * joins the stored route data with parameter facts and the resolved target. Tables that do not
 * depend on a single route, such as conditional controls, envelope banks and popups, are added
 * after them. The r26 flag chooses the schema name, some of the texts and a few extra properties.
 * The rule texts are descriptions for a reader of the document; nothing here evaluates them.
 */
#include "UI/SkinInteraction/ComponentRoutes.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "State/Parameters/ParameterTables.h"
#include "State/Parameters/SinglePolivoksParameter.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/SkinRoutes/RouteTables.h"
#include "UI/SkinRoutes/RouteTree.h"

namespace vornith::skin::r25
{
namespace
{
using Route = ComponentRoutes::Route;

// Builds a JSON object from a literal list. Properties keep the order in which they are listed,
// and a repeated key would overwrite the earlier value.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // The juce::var returned below takes over this reference-counted object, so nobody has to
    // delete it.
    auto* result = new juce::DynamicObject();
    for (const auto& [key, value] : properties)
        result->setProperty (key, value);
    return juce::var (result);
}

juce::var strings (std::initializer_list<const char*> texts)
{
    juce::Array<juce::var> result;
    for (const auto* text : texts)
        result.add (text);
    return result;
}

// Both parameter classes that carry a list of names have to be asked for by type, since each has
// its own choices member. Other parameters return a void var, which tells the caller to leave the
// property out; an empty array would instead claim a choice parameter without choices.
juce::var choicesOf (juce::RangedAudioParameter& parameter)
{
    juce::StringArray names;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        names = choice->choices;
    else if (auto* polivoks = dynamic_cast<state::SinglePolivoksParameter*> (&parameter))
        names = polivoks->choices;
    else
        return {};

    juce::Array<juce::var> result;
    for (const auto& name : names)
        result.add (name);
    return result;
}

// Lists the parameters behind a route's selectors, in selector order. A selector whose component
// id is no parameter, such as that of a plain action button or panel, is passed over, so the array
// may be shorter than the selectors or empty.
juce::var parameterCandidates (const Route& route, juce::AudioProcessorValueTreeState& parameters)
{
    juce::Array<juce::var> candidates;
    for (const auto& selector : route.selectors)
    {
        auto* parameter = parameters.getParameter (selector.componentId);
        if (parameter == nullptr)
            continue;

        auto* candidate = new juce::DynamicObject();
        candidate->setProperty ("parameterId", selector.componentId);
        // The default is normalised to 0..1, while minimum and maximum are in the parameter's own
        // units. For a range of 20 to 200 with its default at the lower end, the three values are
        // 0, 20 and 200.
        candidate->setProperty ("defaultNormalized", parameter->getDefaultValue());
        candidate->setProperty ("minimum", parameter->getNormalisableRange().start);
        candidate->setProperty ("maximum", parameter->getNormalisableRange().end);
        if (auto choices = choicesOf (*parameter); ! choices.isVoid())
            candidate->setProperty ("parameterChoices", choices);
        // The one knob that can act on two parameters. Its candidate names delay.time alone, so
        // this text records that SYNC switches the binding.
        if (selector.componentId == "delay.time")
            candidate->setProperty ("activeBindingRule",
                                    "ParameterRotary::getActiveControl; delay.time when FREE, delay.division when SYNC; "
                                    "TempoDelayAdapter::knobOrder retained");
        candidates.add (juce::var (candidate));
    }
    return candidates;
}

// Unlike parameterCandidates, this writes out every selector, including those that are not
// parameters, so the two arrays cannot be matched by index.
juce::var selectorsOf (const Route& route)
{
    juce::Array<juce::var> selectors;
    for (const auto& selector : route.selectors)
        selectors.add (object ({ { "componentId", selector.componentId },
                                 { "parentId", selector.parentId },
                                 { "localBounds", routetree::rectangle (selector.localBounds) },
                                 { "midiNote", selector.midiNote } }));
    return selectors;
}

/** Envelope value displays are shared between banks: which banks a display
    serves depends on whether it sits in the lower row. */
void addEnvelopeBankRule (const Route& route, juce::DynamicObject& out)
{
    // Only the first selector is examined, and the emptiness test has to come before front() is
    // called.
    if (route.sourceType != "value-display" || route.selectors.empty()
        || route.selectors.front().parentId != "envelope.editor")
        return;

    // The bounds are relative to the parent, so 426 is a height within the envelope editor. It is
    // the only thing that separates the rows: moving the lower displays in the layout without
    // changing this number would give them the rule of the upper row.
    if (route.selectors.front().localBounds.getY() != 426)
    {
        // The numbers are positions in the list that envelopeBanks() writes, where 0 is AMP and 5
        // is ENV2.
        out.setProperty ("activeBankIndices", juce::Array<juce::var> { 0, 1, 2, 3, 4, 5 });
        out.setProperty ("bankRule", "EnvelopePanel::upperBank selects AMP or bankForSource(decodedSource(target),target); "
                                     "OFF disables target bank");
    }
    else
    {
        // In that same list, 3 is ENV1 and 5 is ENV2, the two banks named in the rule.
        out.setProperty ("activeBankIndices", juce::Array<juce::var> { 3, 5 });
        out.setProperty ("bankRule", "EnvelopePanel::lowerBank selects ENV1/ENV2; upper and lower widgets may share "
                                     "parameter identity but never component identity");
    }
}

// Only the first entry depends on the inventory form; the remaining ones are the same for r25 and
// r26.
juce::var coverageGaps (bool r26)
{
    return strings ({
        r26 ? "R26 maps the six conditional controls. A material renderer must still select the applicable "
              "state-specific projection and shortened preview when oscillator mode changes."
            : "The198 initial visible surfaces omit three per-oscillator glide knobs and three wavetable-position "
              "fields. Existing native controls remain functional but need conditional art/projection entries; the "
              "analog shape preview narrows in wavetable mode.",
        "Envelope and LFO expanded editors, preset dialogs, modulation matrix, transient value readout/modulation "
        "rings and runtime popup content are existing native surfaces outside this initial198 inventory. Preserve "
        "those native implementations and add material states/projection rather than flattening them.",
        "FX reorder moves entire strips. Current Blender source projections describe initial order only; material "
        "composition must move or rerender associated plates, controls, legends and optics together while "
        "preserving source identity.",
        "Source bank labels and illustrative waveform/text content are not state truth. Graphs and stage fields must "
        "follow live EnvelopePanel/LfoPanel bank selection, including shared envelope sources and disabled OFF source.",
    });
}

// Describes the controls that are shown only in certain modes. The list is built from the table
// and not from the routes, so it appears in r25 documents as well, where the status text says that
// the inventory lacks these surfaces.
juce::var conditionalNativeSurfaces (bool r26)
{
    juce::Array<juce::var> surfaces;
    for (const auto& control : routetables::conditionalControls)
    {
        const juce::String id (control.parameterId);
        // The id's ending splits the table into two kinds: glide controls follow the voice
        // settings, and the others follow the mode of their own oscillator.
        const bool glide = id.endsWith (".glide");
        auto* surface = new juce::DynamicObject();
        surface->setProperty ("componentId", id);
        surface->setProperty ("parameterId", id);
        surface->setProperty ("nativeDocumentFrame", routetree::rectangle ({ control.x, control.y, control.w, control.h }));
        // For the others, the part before the first dot names the mode parameter: an id beginning
        // with "osc1." gives "osc1.mode normalized >=0.5".
        surface->setProperty ("visibleWhen", glide ? juce::String ("voice.glide.mode normalized >=0.5")
                                                   : id.upToFirstOccurrenceOf (".", false, false) + ".mode normalized >=0.5");
        // The glide test comes first, so r26 changes the text only for the other controls. Their
        // enabled flag there says nothing about visibility, which is why the r26 block below adds
        // a property that combines the two.
        surface->setProperty ("enabledWhen", glide ? "visible and (voice.mode normalized <0.5 or voice.poly.glide normalized >=0.5)"
                                             : r26 ? "native enabled flag stays true independently of visibility"
                                                   : "visible");
        if (r26)
            surface->setProperty ("effectiveInteractionWhen", glide ? "visible and native enabled"
                                                                    : "visible (native enabled remains true)");
        surface->setProperty ("sourceProjectionStatus", r26 ? "included in R26 inventory; state-specific material selection required"
                                                            : "missing from initial198-surface inventory");
        surface->setProperty ("nativeSource", "Quarmelo044Geometry controls; PluginEditor refreshFromModel visibility/enablement");
        surfaces.add (juce::var (surface));
    }
    return surfaces;
}

// Lists, for each envelope bank, the ids of the parameters it edits. The position in this list is
// the index that addEnvelopeBankRule refers to.
juce::var envelopeBanks()
{
    // The names are paired with EnvelopeGraph::banks by position alone. A bank that is added or
    // moved there needs the same change here, and in the index lists of addEnvelopeBankRule.
    static constexpr std::array<const char*, 6> names { "AMP", "ENV A", "ENV B", "ENV1", "ENV C", "ENV2" };
    juce::Array<juce::var> banks;
    for (size_t index = 0; index < names.size(); ++index)
    {
        juce::Array<juce::var> ids;
        for (auto control : ui044::EnvelopeGraph::banks[index])
        {
            const auto& id = preview::controlIds[preview::indexOf (control)];
            // Pointer and length are passed together, so the id does not have to end in a null
            // character.
            ids.add (juce::String (id.data(), id.size()));
        }
        banks.add (object ({ { "index", (int) index }, { "name", names[index] }, { "parameterIds", ids } }));
    }
    return banks;
}

// Records how the popups are opened from the main face. Apart from the factory shape names, which
// are read from the live table, the content is fixed text.
juce::var popupContracts()
{
    juce::Array<juce::var> shapes;
    // Taking the names from the table keeps the list in step with it. The count of 18 in the
    // lfoPresetMenu text below does not follow by itself.
    for (const auto& name : dsp::mod::factoryShapeNames)
        shapes.add (juce::String (name.data(), name.size()));

    // The texts keep their original spelling: renderers diff them byte for byte.
    return object ({
        { "presetMenu", "PresetManager catalog grouped by PresetManager::categories; original menu callbacks retain preset loading and dirty identity" },
        { "presetSave", "Existing PresetBar::ModalCard name/category/author/comment fields and validation; no file chooser invocation by routing audit" },
        { "pluginMenuCompiledItems", strings ({ "Open user preset folder", "Rescan presets" }) },
        { "pluginMenuSourceNotice", "The existing About label is literal0.4.0; this routing work does not change version presentation or enable legacy skin items" },
        { "lfoPresetMenu", "Original shapes from selected bank parameter;18 factory shapes in Basic/Steps/Ramps/Wobble/Dubstep; Load User Shape and Save Shape native callbacks" },
        { "lfoFactoryShapes", shapes },
        { "envelopeSourceMenu", strings ({ "OFF", "ENV A", "ENV B", "ENV C", "ENV1", "ENV2" }) },
        { "filterChoiceConstraint", "ChoiceSelector::isChoiceAvailable enforces one Polivoks filter at a time and retains explanatory disabled menu entry" },
        { "inventoryBoundary", "Existing native popup/control implementations remain authoritative and untouched; this contract records their main-face launch routes without claiming popup material projection" },
    });
}
} // namespace

// Builds a new document on each call and leaves the routes unchanged. The properties whose names
// begin with "default" hold whatever resolve() reports during this call, so the state of the
// interface at that moment decides what is recorded as the default.
juce::var ComponentRoutes::contract() const
{
    auto* document = new juce::DynamicObject();
    document->setProperty ("schema", r26 ? "quarmelo-r26-native-component-routes/v1" : "quarmelo-r25-native-component-routes/v1");
    // The cast is needed because juce::var has no constructor for size_t.
    document->setProperty ("surfaceCount", (int) routes.size());
    document->setProperty ("authority", "Actual constructed native components, exact geometry, public native bank/binding APIs. "
                                        "Wireframe parameterIds are not used for routing.");
    document->setProperty ("interactionPolicy", "Return original components and local subregions; retain their gestures, menus, "
                                                "text editing, modulation drops, keyboard handlers and callbacks. No replacement event system.");

    juce::Array<juce::var> routeObjects, unresolved;
    for (const auto& route : routes)
    {
        // Looking up by sourceId is unambiguous, as the constructor has refused empty and repeated
        // ids.
        const auto target = resolve (route.sourceId);
        auto* out = new juce::DynamicObject();
        out->setProperty ("sourceId", route.sourceId);
        out->setProperty ("ref", route.ref);
        out->setProperty ("sourceName", route.sourceName);
        out->setProperty ("sourceType", route.sourceType);
        out->setProperty ("kind", route.kind);
        out->setProperty ("documentFrame", routetree::rectangle (route.documentFrame));
        out->setProperty ("paintOnly", route.paintOnly);
        out->setProperty ("stateProvider", route.stateProvider);
        out->setProperty ("cellIndex", route.cellIndex);
        out->setProperty ("projection", route.projection);
        out->setProperty ("selectors", selectorsOf (route));
        // These cover all selectors of the route, whereas defaultActiveParameterIds further down
        // holds only what the resolved target reports.
        out->setProperty ("nativeParameterCandidates", parameterCandidates (route, *parameters));
        out->setProperty ("selectionRule", "Use the visible original component among these candidates; if inactive, "
                                           "return it with visible=false rather than routing to another control");
        // Adds two properties for envelope value displays and nothing for other routes, so a
        // reader has to expect activeBankIndices and bankRule to be absent.
        addEnvelopeBankRule (route, *out);
        out->setProperty ("defaultResolved", ! target.isAbsent());
        out->setProperty ("defaultVisible", target.visible);
        out->setProperty ("defaultEnabled", target.enabled);
        out->setProperty ("defaultRegion", routetree::rectangle (target.region));
        // An r25 document lacks these two properties altogether. Effective interaction needs both
        // flags: a control that is enabled but hidden yields false.
        if (r26)
        {
            out->setProperty ("defaultEffectiveInteraction", target.visible && target.enabled);
            out->setProperty ("defaultActiveProjection", target.projection);
        }
        juce::Array<juce::var> activeIds;
        for (const auto& id : target.parameterIds)
            activeIds.add (id);
        out->setProperty ("defaultActiveParameterIds", activeIds);
        // The issue is written twice, in the route itself and in the summary list, so a reader can
        // find the open points without going through all routes. A route with an issue still
        // appears among the routes, which keeps their number equal to surfaceCount.
        if (route.issue.isNotEmpty())
        {
            out->setProperty ("issue", route.issue);
            unresolved.add (object ({ { "sourceId", route.sourceId }, { "ref", route.ref }, { "detail", route.issue } }));
        }
        routeObjects.add (juce::var (out));
    }

    // The arrays are added only after the loop, when they are complete, because a juce::var made
    // from an array holds its own copy and would miss later additions.
    document->setProperty ("routes", routeObjects);
    document->setProperty ("unresolved", unresolved);
    document->setProperty ("coverageGaps", coverageGaps (r26));
    document->setProperty ("conditionalNativeSurfaces", conditionalNativeSurfaces (r26));
    document->setProperty ("envelopeBanks", envelopeBanks());
    document->setProperty ("popupContracts", popupContracts());
    return juce::var (document);
}
} // namespace vornith::skin::r25

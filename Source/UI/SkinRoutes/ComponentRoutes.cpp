/*
 * Matches the surfaces of a skin inventory to the live components or painted regions that stand
 * behind them. The constructor checks schema, counts and, for r26, the references, then passes the
 * surfaces in order to one RouteBuilder, which compares ids and frames with the component tree.
 * The builder's rules share one Route and run in a fixed order, so a later rule can overwrite what
 * an earlier one found. Inconsistent input throws, while a surface that no rule could place stays
 * in the list as unresolved, with the reason in its issue text.
 */
#include "UI/SkinInteraction/ComponentRoutes.h"

#include "UI/Controls/PianoKey.h"
#include "UI/Panels/EditorTabs.h"
#include "UI/Panels/EffectStrip.h"
#include "UI/Panels/RackStripTables.h"
#include "UI/SkinRoutes/RouteTables.h"
#include "UI/SkinRoutes/RouteTree.h"
#include "UI/SkinSurface/JsonNumber.h"

#include <set>
#include <stdexcept>

namespace vornith::skin::r25
{
namespace
{
using Route = ComponentRoutes::Route;
using Selector = ComponentRoutes::Selector;

// Thrown from within the constructor, this ends the whole routing, so a caller never holds a
// partly filled route list.
[[noreturn]] void fail (const juce::String& text)
{
    throw std::runtime_error (text.toStdString());
}

// Records how to recognise the component instead of keeping a pointer to it. Despite the name,
// localBounds is the rectangle within the parent, as getBounds() gives it at the time of routing.
Selector selectorOf (const juce::Component& component)
{
    Selector selector;
    selector.componentId = component.getComponentID();
    selector.parentId = routetree::parentIdOf (component);
    selector.localBounds = component.getBounds();
    // Other components leave midiNote at the Selector's default.
    if (auto* key = dynamic_cast<const ui::PianoKey*> (&component))
        selector.midiNote = key->getNote();
    return selector;
}

// The result is compared with live component areas for exact equality, so a difference of one
// pixel is already a mismatch.
juce::Rectangle<int> rectangleOf (const juce::var& frame)
{
    return { r27::saturatedInt (frame["x"]), r27::saturatedInt (frame["y"]), r27::saturatedInt (frame["width"]),
             r27::saturatedInt (frame["height"]) };
}

/** The surface count the inventory's schema promises, and whether it is the r26 form. */
std::pair<int, bool> expectedShape (const juce::var& schema)
{
    if (schema.isString() && schema.toString() == routetables::r26Schema)
        return { routetables::r26SurfaceCount, true };
    // The type is tested before the value because juce::var converts freely: the text "1" or a
    // true would also equal 1 after the cast and pass as r25.
    if ((schema.isInt() || schema.isInt64()) && (juce::int64) schema == 1)
        return { routetables::r25SurfaceCount, false };
    fail ("Unsupported surface inventory schema");
}

// A correct surface count can still hide a repeated or swapped entry, so the references are
// checked as a set: no repeats, no unbound delay menu, and each conditional surface present.
void checkR26References (const juce::Array<juce::var>& surfaces)
{
    std::set<juce::String> refs;
    for (const auto& surface : surfaces)
        if (! refs.insert (surface["ref"].toString()).second)
            fail ("Duplicate R26 surface reference");

    // Because this reference is refused here, applyDelayDivisionMenu can take effect for r25
    // inventories only.
    if (refs.count (routetables::unboundDelayMenuRef) != 0)
        fail ("R26 omits the unbound delay menu");

    for (const auto* ref : routetables::conditionalRefs)
        if (refs.count (ref) == 0)
            fail ("Missing R26 conditional surface");
}

/** Builds the routes of one inventory over the live tree, rule by rule. */
class RouteBuilder
{
public:
    // The builder keeps references to all three objects, so they have to outlive it.
    RouteBuilder (juce::Component& rootToUse, juce::AudioProcessorValueTreeState& parametersToUse,
                  const juce::Array<juce::var>& controlsToUse, bool isR26)
        : root (rootToUse), parameters (parametersToUse), controls (controlsToUse), r26 (isR26)
    {
    }

    // The order matters. Identity comes first because the projection is looked up by sourceId and
    // the later rules compare ref and documentFrame. A rule that finds its component replaces
    // selectors and kind from the rules before it, and applyNothingFound has to run last, since it
    // judges what the others left empty.
    Route build (const juce::var& surface)
    {
        Route route;
        applyIdentity (route, surface);
        applyProjection (route);
        applyParametersAndKeys (route);
        applyBankCells (route);
        applyFixedComponent (route);
        applyStateProvider (route);
        applyRackStrip (route);
        applyPresetGlass (route);
        applyMeter (route);
        applyDelayDivisionMenu (route);
        applyNothingFound (route);
        return route;
    }

private:
    void applyIdentity (Route& route, const juce::var& surface)
    {
        route.sourceId = surface["id"].toString();
        route.ref = surface["ref"].toString();
        route.sourceName = surface["name"].toString();
        route.sourceType = surface["type"].toString();
        route.documentFrame = rectangleOf (surface["frame"]);

        // The set lasts as long as the builder, so one builder has to handle the whole inventory
        // for repeated ids to be noticed.
        if (route.sourceId.isEmpty() || ! seenIds.insert (route.sourceId).second)
            fail ("Duplicate source surface");
    }

    void applyProjection (Route& route)
    {
        // Counts through to the end instead of stopping at the first hit, so that a second control
        // with the same sourceId is refused too. As the constructor demands equal counts and ids
        // are unique, one match per surface also means that no control is left over.
        int matches = 0;
        for (const auto& control : controls)
        {
            if (control["sourceId"].toString() == route.sourceId)
            {
                route.projection = control;
                ++matches;
            }
        }
        if (matches != 1)
            fail ("Missing or duplicate source projection");
    }

    /** Where a control stands when its effects strip sits in its design slot,
        so knobs on a dragged or reordered strip still match their frame. */
    juce::Point<int> designPosition (juce::Component& component)
    {
        // Moves the position by the strip's offset from its slot. With a slot at (100, 500) and
        // the strip now at (400, 500), a knob at (420, 530) gives 420 + 100 - 400 = 120, so (120,
        // 530). A component outside any strip keeps its real position.
        auto position = routetree::areaInRoot (root, component).getPosition();
        for (auto* node = component.getParentComponent(); node != nullptr && node != &root; node = node->getParentComponent())
        {
            if (auto* strip = dynamic_cast<ui::EffectStrip*> (node))
            {
                const auto& geometry = strip->getGeometry();
                position += juce::Point<int> (geometry.x, geometry.y) - routetree::areaInRoot (root, *strip).getPosition();
                break;
            }
        }
        return position;
    }

    // Collects each piano key or parameter component whose size and design position equal the
    // surface's frame. Several may share one frame, and all of them become selectors, leaving the
    // choice between them for later.
    void applyParametersAndKeys (Route& route)
    {
        std::vector<Selector> found;
        routetree::walk (root, [&] (juce::Component& component)
        {
            const bool qualifies = dynamic_cast<ui::PianoKey*> (&component) != nullptr
                                   || (component.getComponentID().isNotEmpty()
                                       && parameters.getParameter (component.getComponentID()) != nullptr);
            if (qualifies && component.getWidth() == route.documentFrame.getWidth()
                && component.getHeight() == route.documentFrame.getHeight()
                && designPosition (component) == route.documentFrame.getPosition())
                found.push_back (selectorOf (component));
            return true;
        });

        // Leaving the route untouched lets the following rules claim the surface.
        if (found.empty())
            return;
        route.selectors = std::move (found);
        // The kind follows the inventory's sourceType, not the class of the component that was
        // found.
        route.kind = route.sourceType == "drum-pad" ? "native-midi-key" : "native-parameter";
    }

    // One EditorTabs component serves several surfaces, so the selector names the whole component
    // and cellIndex tells which of its cells the surface is.
    void applyBankCells (Route& route)
    {
        for (const auto& row : routetables::bankRows)
        {
            auto* tabs = dynamic_cast<ui044::EditorTabs*> (routetree::find (root, row.componentId));
            if (tabs == nullptr)
                continue;

            for (int cell = 0; cell < row.cells; ++cell)
            {
                // The cell's rectangle is in the coordinates of the tabs and has to be converted
                // to the root's before it can be compared with the document frame.
                if (root.getLocalArea (tabs, routetree::tabCell (*tabs, cell)) != route.documentFrame)
                    continue;
                route.selectors = { selectorOf (*tabs) };
                route.cellIndex = cell;
                route.kind = "native-editor-bank-cell";
            }
        }
    }

    /** A narrowed oscillator preview matches the state-specific frame one of
        the surface's variants records. */
    bool matchesVariantFrame (const Route& route, juce::Rectangle<int> area) const
    {
        // A projection without a variants array yields a null pointer here and so counts as no
        // match.
        if (auto* variants = route.projection["stateVariants"].getArray())
        {
            for (const auto& variant : *variants)
            {
                const auto projection = variant["projection"];
                // The native frame takes precedence when a variant has both; frameDocument is read
                // only if the other property is absent.
                const auto frame = projection.hasProperty ("frameNativeDocument") ? projection["frameNativeDocument"]
                                                                                  : projection["frameDocument"];
                if (frame.isObject() && rectangleOf (frame) == area)
                    return true;
            }
        }
        return false;
    }

    // Finds the component by id and then insists on its geometry. A component that does not exist
    // leaves the route as it was, but one that exists in the wrong place throws, because art drawn
    // for the frame would no longer line up with it.
    void applyFixedComponent (Route& route)
    {
        for (const auto& fixed : routetables::fixedComponents)
        {
            if (route.ref != fixed.ref)
                continue;
            auto* component = routetree::find (root, fixed.componentId);
            if (component == nullptr)
                return;

            const auto area = routetree::areaInRoot (root, *component);
            // The only tolerated difference is an r26 source preview whose current area equals a
            // recorded variant frame; r25 has no such exception.
            const bool narrowedPreview = r26 && component->getComponentID().endsWith (".source.preview")
                                         && matchesVariantFrame (route, area);
            if (area != route.documentFrame && ! narrowedPreview)
                fail ("Native geometry differs for " + route.ref);

            route.selectors = { selectorOf (*component) };
            route.kind = route.sourceType == "display" ? "native-dynamic-display" : "native-action";
            return;
        }
    }

    // Sets only the descriptive text, so it neither resolves a surface nor changes its kind.
    static void applyStateProvider (Route& route)
    {
        for (const auto& provider : routetables::stateProviders)
            if (route.ref == provider.ref)
                route.stateProvider = provider.text;
    }

    void applyRackStrip (Route& route)
    {
        for (const auto& strip : ui044::rackStrips)
        {
            // The surface stands for the strip's drag handle, so the handle's rectangle is
            // compared, while the selector below names the whole strip.
            if (juce::Rectangle<int> (strip.handleX, strip.handleY, strip.handleW, strip.handleH) != route.documentFrame)
                continue;
            auto* component = routetree::find (root, "rack.strip." + juce::String (strip.name).toLowerCase());
            if (component == nullptr)
                continue;

            route.selectors = { selectorOf (*component) };
            route.kind = "native-rack-reorder";
            route.stateProvider = "EffectRackRow listener -> VornithAudioProcessor::requestRackOrder";
        }
    }

    // The glass is painted by the title bar and is no component of its own, so the route names the
    // bar as owner and is marked paintOnly.
    void applyPresetGlass (Route& route)
    {
        if (route.ref != routetables::presetGlassRef)
            return;
        auto* titleBar = routetree::find (root, "title.bar");
        if (titleBar == nullptr)
            return;

        route.selectors = { selectorOf (*titleBar) };
        // Shifts the frame into the bar's own coordinates: with the bar at (10, 20), a frame at
        // (50, 30) becomes (40, 10). This relies on the bar being placed directly in the root.
        route.paintBounds = route.documentFrame - titleBar->getPosition();
        route.paintOnly = true;
        route.kind = "painted-preset-glass";
        route.stateProvider = "PresetBar::paint; shared optical background behind changing preset display and arrows";
    }

    void applyMeter (Route& route)
    {
        // Meters are recognised by their frame alone. The two rectangles differ only in x, 1872
        // for channel 0 and 1908 for channel 1, and -1 means the surface is no meter.
        int channel = -1;
        if (route.documentFrame == juce::Rectangle<int> (1872, 206, 20, 220))
            channel = 0;
        else if (route.documentFrame == juce::Rectangle<int> (1908, 206, 20, 220))
            channel = 1;
        if (channel < 0)
            return;

        route.selectors = { selectorOf (root) };
        // The root itself is the owner here, so the frame needs no conversion.
        route.paintBounds = route.documentFrame;
        route.paintOnly = true;
        route.kind = "painted-meter";
        route.stateProvider = "Artboard::paintMeters/channel" + juce::String (channel)
                              + " with UiModel::getOutputMeterLevel and existing peak hold";
    }

    static void applyDelayDivisionMenu (Route& route)
    {
        if (route.ref != routetables::unboundDelayMenuRef)
            return;
        // Leaves the selectors alone and fills in the issue, which keeps applyNothingFound from
        // replacing this text with its general one.
        route.kind = "unresolved-render-native-mismatch";
        route.issue = "The render contains a separate DELAY DIVISION menu, but the native UI has no such component. "
                      "The existing delay.time rotary changes its active binding to delay.division under SYNC. "
                      "A real separate selector requires an explicit native UI implementation; do not alias a fake "
                      "menu to the knob.";
    }

    static void applyNothingFound (Route& route)
    {
        // An issue set earlier counts as an answer, even without selectors.
        if (! route.selectors.empty() || route.issue.isNotEmpty())
            return;
        route.kind = "unresolved";
        route.issue = "No exact existing native component or paint owner was established.";
    }

    juce::Component& root;
    juce::AudioProcessorValueTreeState& parameters;
    const juce::Array<juce::var>& controls;
    const bool r26;
    // The only state carried from one surface to the next.
    std::set<juce::String> seenIds;
};
} // namespace

// The object keeps the address of the parameter state, which contract() uses later, so that state
// has to outlive it. The inventory and the projection are read as plain JSON values.
ComponentRoutes::ComponentRoutes (juce::Component& rootToUse,
                                  juce::AudioProcessorValueTreeState& parametersToUse,
                                  const juce::var& inventory,
                                  const juce::var& projection)
    : root (&rootToUse), parameters (&parametersToUse)
{
    const auto* surfaces = inventory["surfaces"].getArray();
    const auto* controls = projection["controls"].getArray();
    const auto [expectedCount, isR26] = expectedShape (inventory["schema"]);
    r26 = isR26;

    // getArray() returns null for a missing or non-array property, so the pointers are tested
    // before their sizes are read.
    if (surfaces == nullptr || controls == nullptr || surfaces->size() != expectedCount || controls->size() != expectedCount)
        fail ("Incomplete surface inventory or projection");

    if (r26)
        checkR26References (*surfaces);

    RouteBuilder builder (rootToUse, parametersToUse, *controls, r26);
    routes.reserve ((size_t) surfaces->size());
    // Routes keep the inventory's order, which contract() repeats in its output.
    for (const auto& surface : *surfaces)
        routes.push_back (builder.build (surface));
}

// Returns an empty string for an unknown reference. r25 references are not checked for repeats, so
// there the first one in inventory order wins.
juce::String ComponentRoutes::sourceIdForRef (juce::StringRef ref) const
{
    for (const auto& route : routes)
        if (route.ref == ref)
            return route.sourceId;
    return {};
}
} // namespace vornith::skin::r25

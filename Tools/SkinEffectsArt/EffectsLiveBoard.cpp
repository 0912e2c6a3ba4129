/*
 * Hosts a real effects page over its own processor and reads frames, parameters and pictures back
 * from it. State builds the page once; the other methods look widgets up in it by source id,
 * walking the geometry tables to know which ids belong to an engine or to the chassis. All of them
 * share that one page, so frames and paintings hold for the order last given to showOrder. paint
 * changes visibility and look for the length of one snapshot and then puts them back.
 */
#include "EffectsLiveBoard.h"

#include "PhotographLook.h"

#include "Plugin/PluginProcessor.h"
#include "State/Parameters/ParameterTables.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Effects/EffectsGeometry.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/SkinSession/Effects/EffectsDisplayComposition.h"

#include <stdexcept>

namespace quarmelo::skinart::effects
{
namespace fx = vornith::ui::r73::effectsGeometry;

// Members are destroyed in reverse order, so the page goes first, while the processor, look and
// environment it was given pointers to still exist. Keep page declared last.
struct LiveBoard::State
{
    State()
    {
        // The environment must be filled before the page is constructed from it.
        environment.model = &processor;
        environment.parameters = &processor.getParameterTree();
        environment.lookAndFeel = &look;
        environment.matrix = &processor;
        page = std::make_unique<vornith::ui::r73::EffectsPage> (environment);
        // The wiring an editor gives the page, so nothing shows switched off.
        page->onPresetAction = [] (const juce::String&, juce::Component*) {};
        page->onOneNoteAction = [] (const juce::String&, juce::Component*) {};
        page->onPitchWheel = [] (float) {};
        page->onModWheel = [] (float) {};
        page->onNavigate = [] (const juce::String&) {};
        page->setVisible (true);
        page->refreshFromModel();
    }

    // For widgets that must exist: a missing id throws here, whereas addShown in chassisControls
    // passes over it.
    juce::Component& node (const char* sourceId) const
    {
        auto* component = page->findSourceNode (sourceId);
        if (component == nullptr)
            throw std::runtime_error ("The pedal board has no widget " + std::string (sourceId));
        return *component;
    }

    // Maps the widget's own bounds through its parents into page coordinates, so nesting depth
    // doesn't matter to callers.
    juce::Rectangle<int> frameOf (const juce::Component& component) const
    {
        return page->getLocalArea (&component, component.getLocalBounds());
    }

    // Walks up the parents because a widget can be flagged visible inside a hidden one. The walk
    // stops below the page, whose own flag isn't consulted.
    bool shows (const juce::Component& component) const
    {
        for (auto* c = &component; c != nullptr && c != page.get(); c = c->getParentComponent())
            if (! c->isVisible())
                return false;
        return true;
    }

    /** The ids of the parameters a widget shows: a knob's current target, a
        table row's bound control, or a component named after a parameter. */
    juce::StringArray parametersOf (const juce::Component& component, const char* tableId) const
    {
        // The rotary test comes first: a knob reports the control it targets now, even when the
        // table names an expected id.
        if (auto* rotary = dynamic_cast<const vornith::ui::ParameterRotary*> (&component))
        {
            const auto index = vornith::preview::indexOf (rotary->targetControl());
            return { juce::String (std::string (vornith::preview::controlIds[index])) };
        }
        if (tableId != nullptr)
            return { juce::String (tableId) };
        // A component id counts only if the parameter tree knows it; otherwise the list stays
        // empty, as for plates and plain labels.
        if (processor.getParameterTree().getParameter (component.getComponentID()) != nullptr)
            return { component.getComponentID() };
        return {};
    }

    LiveControl measured (const char* sourceId, const char* ref, const char* tableId) const
    {
        const auto& component = node (sourceId);
        LiveControl control;
        control.sourceId = sourceId;
        control.ref = ref;
        control.frame = frameOf (component);
        control.parameterIds = parametersOf (component, tableId);
        control.rotary = dynamic_cast<const vornith::ui::ParameterRotary*> (&component) != nullptr;
        return control;
    }

    // Mutable because the const parametersOf reaches the parameter tree through it.
    mutable VornithAudioProcessor processor;
    PhotographLook look;
    vornith::ui::ControlEnvironment environment;
    std::unique_ptr<vornith::ui::r73::EffectsPage> page;
};

LiveBoard::LiveBoard() : state (std::make_unique<State>()) {}
// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
LiveBoard::~LiveBoard() = default;

void LiveBoard::showOrder (const EngineOrder& order)
{
    vornith::ui::r73::EffectsPage::Order shown {};
    for (size_t slot = 0; slot < 5; ++slot)
        shown[slot] = (std::uint8_t) order[slot];
    state->page->setOrder (shown);

    // Reads the order back from the layout, since setOrder reports nothing here. With the default
    // order, engine 4 stands in slot 2 and its module must start at x = 128 + 260 * 2 = 648.
    for (int slot = 0; slot < 5; ++slot)
        if (moduleFrame (order[(size_t) slot]).getX() != slotOriginX (slot))
            throw std::runtime_error ("The pedal board did not take the order asked for");
}

juce::Rectangle<int> LiveBoard::moduleFrame (int engine) const
{
    auto* module = state->page->getModule ((std::uint8_t) engine);
    if (module == nullptr)
        throw std::runtime_error ("The pedal board has no module " + std::to_string (engine));
    return module->getBounds();
}

// The housing is the engine's first paint row whose ref starts with "PN-"; its frame comes from
// the live widget, not from the table, so it follows the order shown.
juce::Rectangle<int> LiveBoard::housingFrame (int engine) const
{
    for (const auto& row : fx::paint)
        if (row.slot == engine && juce::String (row.sourceRef).startsWith ("PN-"))
            return state->frameOf (state->node (row.sourceId));
    throw std::runtime_error ("The pedal board has no housing for engine " + std::to_string (engine));
}

// Gathers the rows in a fixed sequence: housing, titles, controls, indicators. Each row must have
// a live widget, or measured throws through node.
std::vector<LiveControl> LiveBoard::moduleControls (int engine) const
{
    std::vector<LiveControl> result;

    for (const auto& row : fx::paint)
        if (row.slot == engine && juce::String (row.sourceRef).startsWith ("PN-"))
            result.push_back (state->measured (row.sourceId, row.sourceRef, nullptr));
    for (const auto& row : fx::titles)
        if (row.slot == engine)
            result.push_back (state->measured (row.sourceId, row.sourceRef, nullptr));
    for (const auto& row : fx::controls)
        if (row.slot == engine)
            result.push_back (state->measured (row.sourceId, row.sourceRef, row.expectedId));
    // Indicators name their parameter by index into controlIds. The temporary string lasts until
    // measured returns, by which time its text has been copied into a juce::String.
    for (const auto& row : fx::indicators)
        if (row.slot == engine)
            result.push_back (state->measured (row.sourceId, row.sourceRef,
                                               std::string (vornith::preview::controlIds[row.control]).c_str()));

    return result;
}

std::vector<LiveControl> LiveBoard::chassisControls() const
{
    std::vector<LiveControl> result;

    // Table rows may have no widget, a hidden one or one of no size on this page; those are left
    // out, since there is nothing to picture.
    const auto addShown = [this, &result] (const char* sourceId, const char* ref)
    {
        auto* component = state->page->findSourceNode (sourceId);
        if (component == nullptr || ! state->shows (*component) || component->getLocalBounds().isEmpty())
            return;
        result.push_back (state->measured (sourceId, ref, nullptr));
    };

    for (const auto& row : fx::navigation)
        addShown (row.sourceId, row.sourceRef);
    for (const auto& row : fx::railAliases)
        addShown (row.sourceId, row.sourceRef);

    return result;
}

bool LiveBoard::sessionRepaints (const LiveControl& control, const juce::var& projectionEntry, bool presented) const
{
    using Composition = vornith::skin::native::EffectsDisplayComposition;
    // The effects parts picture no keyboard: the session captures its keys.
    constexpr bool packageHasKeyboard = false;
    auto* widget = state->page->findSourceNode (control.sourceId);
    const auto rendering = Composition::renderingOf (Composition::presentationOf (projectionEntry, presented), widget,
                                                     packageHasKeyboard);

    // A light's cover darkens the photographed light; only the selectors
    // and the widgets the session paints ink for carry content of their own.
    if (rendering == Composition::Rendering::selectorTab)
        return true;
    // Every other rendering, a light's cover included, answers false, and the picture keeps the
    // widget's full content.
    return rendering == Composition::Rendering::widgetContent
           && sessionPaintsContentInk (*widget, vornith::skin::native::nativeEffectsContentRef (control.ref));
}

namespace
{
// Records only the knobs it hides itself, so paint can show exactly those again and a knob that
// was already hidden stays hidden.
void hideKnobs (juce::Component& component, std::vector<juce::Component*>& hidden)
{
    for (auto* child : component.getChildren())
    {
        if (child->isVisible() && dynamic_cast<vornith::ui::ParameterRotary*> (child) != nullptr)
        {
            child->setVisible (false);
            hidden.push_back (child);
        }
        hideKnobs (*child, hidden);
    }
}
} // namespace

juce::Image LiveBoard::paint (float scale, bool withModules, bool withContent)
{
    // The knobs are photographed on their own, state by state.
    std::vector<juce::Component*> hidden;
    // Must run before the snapshot and be undone after it, because the same page serves every
    // later measurement: chassisControls drops widgets that aren't visible.
    hideKnobs (*state->page, hidden);
    for (std::uint8_t engine = 0; engine < 5; ++engine)
        state->page->getModule (engine)->setVisible (withModules);

    state->look.setContentShown (withContent);
    // The size follows the scale: at 2 pixels per unit the 1536 x 872 page gives a 3072 x 1744
    // image.
    auto image = state->page->createComponentSnapshot (state->page->getLocalBounds(), true, scale);
    state->look.setContentShown (true);

    // Modules are shown again whatever withModules was, so a painting of the bare board leaves no
    // trace on the next one.
    for (std::uint8_t engine = 0; engine < 5; ++engine)
        state->page->getModule (engine)->setVisible (true);
    for (auto* component : hidden)
        component->setVisible (true);
    return image;
}
} // namespace quarmelo::skinart::effects

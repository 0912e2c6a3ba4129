/*
 * Builds one effect's strip from tables that cover the whole rack, then paints it and turns handle
 * drags into listener calls. The constructor picks the captions and controls whose rectangles lie
 * inside the strip's geometry and shifts them into local coordinates. Controls are child
 * components, while captions are painted by the strip itself, so a change of modulation type must
 * both toggle the children and repaint. The strip does not move itself; the listener does that
 * during a drag.
 */
#include "UI/Panels/EffectStrip.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/FallbackLook.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/SegmentedTab.h"

namespace vornith::ui
{
namespace
{
    using preview::Control;

    /** The controls every strip places in its construction code rather than
        in a table: two segmented tabs and the five active switches. */
    struct FixedControl
    {
        const char* id;
        int x, y, w, h;
        bool tab;
    };

    // Positions are in the same artboard coordinates as the strip geometry, which is how each
    // strip finds its own entries. For a strip starting at (64, 500), the entry at (166, 556)
    // lands at (102, 56).
    constexpr FixedControl fixedControls[] {
        { "sat.type", 166, 556, 90, 28, true },
        { "delay.sync", 1040, 556, 90, 28, true },
        { "sat.active", 314, 508, 28, 28, false },
        { "lofi.active", 622, 508, 28, 28, false },
        { "mod.active", 930, 508, 28, 28, false },
        { "delay.active", 1238, 508, 28, 28, false },
        { "reverb.active", 1546, 508, 28, 28, false },
    };

    Control controlOf (const ui044::RackControl& row)
    {
        return preview::controlAt ((std::size_t) row.control);
    }

    juce::Justification justificationOf (int code)
    {
        switch (code)
        {
            case 1: return juce::Justification::centredLeft;
            case 2: return juce::Justification::centredRight;
            default: return juce::Justification::centred;
        }
    }

    /** Whether a caption belongs under a flux-only knob: horizontally centred
        on it (within one unit) and starting less than 40 units below it. */
    bool isUnderFluxKnob (const ui044::RackLabel& label)
    {
        // Integer halving can shift a centre by half a unit, which the tolerance of one absorbs.
        // For a knob ending at y 640, captions starting from 640 to 679 qualify.
        const int labelCentre = label.x + label.w / 2;
        for (const auto& knob : ui044::rackRotaryControls)
        {
            if (! EffectStrip::isFluxOnlyControl (controlOf (knob)))
                continue;
            const int knobCentre = knob.x + knob.w / 2;
            const int knobBottom = knob.y + knob.h;
            if (std::abs (knobCentre - labelCentre) <= 1 && label.y >= knobBottom && label.y < knobBottom + 40)
                return true;
        }
        return false;
    }
} // namespace

// Knobs, choices and captions are all sorted by this one test, so a control added here is hidden
// together with the caption beneath it.
bool EffectStrip::isFluxOnlyControl (Control control) noexcept
{
    const auto id = controlIdText (control);
    return id == "mod.flux.range" || id == "mod.flux.time" || id == "mod.flux.shape" || id == "mod.flux.drive";
}

EffectStrip::EffectStrip (ControlEnvironment& env, const wireframe::StripGeometry& stripGeometry, Listener* stripListener)
    : environment (env),
      geometry (stripGeometry),
      listener (stripListener)
{
    setComponentID ("rack.strip." + juce::String (geometry.name).toLowerCase());
    setBounds (0, 0, geometry.w, geometry.h);

    addLabels();
    addKnobs();
    addChoices();
    addTabsAndSwitches();

    // addChoices sets the selector only in the strip that holds "mod.type", so this must follow it
    // and come before refreshFlux, which uses the count. In the other strips refreshFlux returns
    // at once.
    if (modTypeSelector != nullptr)
        modTypeChoices = fluxChoiceCount();
    // Evaluated against the visible state, so the first run hides what the
    // current modulation type does not use.
    refreshFlux();
}

EffectStrip::~EffectStrip() = default;

bool EffectStrip::contains (int x, int y, int w, int h) const noexcept
{
    // The whole rectangle must fit, though shared edges count as inside. An entry that straddles
    // two strips is therefore taken by neither.
    return x >= geometry.x && y >= geometry.y && x + w <= geometry.x + geometry.w && y + h <= geometry.y + geometry.h;
}

void EffectStrip::addLabels()
{
    for (const auto& row : ui044::rackLabels)
        if (contains (row.x, row.y, row.w, row.h))
            labels.push_back ({ row, { row.x - geometry.x, row.y - geometry.y, row.w, row.h }, isUnderFluxKnob (row) });
}

// `bound` must refer to the same object as `component`. `children` owns it, while `controls` holds
// a plain pointer that stays valid because the object itself does not move when the vector grows.
void EffectStrip::own (std::unique_ptr<juce::Component> component, BoundControl& bound, juce::Rectangle<int> designArea)
{
    component->setBounds (designArea.translated (-geometry.x, -geometry.y));
    addAndMakeVisible (*component);
    controls.push_back (&bound);
    children.push_back (std::move (component));
}

void EffectStrip::addKnobs()
{
    for (const auto& row : ui044::rackRotaryControls)
    {
        if (! contains (row.x, row.y, row.w, row.h))
            continue;
        auto knob = std::make_unique<ParameterRotary> (environment, controlOf (row));
        if (isFluxOnlyControl (controlOf (row)))
            fluxOnly.push_back (knob.get());
        // The reference is taken before the pointer is moved away; afterwards `knob` is null and
        // could not be dereferenced.
        auto& bound = *knob;
        own (std::move (knob), bound, { row.x, row.y, row.w, row.h });
    }
}

void EffectStrip::addChoices()
{
    for (const auto& row : ui044::rackChoiceControls)
    {
        if (! contains (row.x, row.y, row.w, row.h))
            continue;
        auto selector = std::make_unique<ChoiceSelector> (environment, controlOf (row), 9.0f);
        if (isFluxOnlyControl (controlOf (row)))
            fluxOnly.push_back (selector.get());
        if (controlIdText (controlOf (row)) == "mod.type")
        {
            // Remembered so that refreshFlux can tell whether this is the modulation strip and
            // which parameter to read.
            modTypeSelector = selector.get();
            modType = controlOf (row);
        }
        auto& bound = *selector;
        own (std::move (selector), bound, { row.x, row.y, row.w, row.h });
    }
}

void EffectStrip::addTabsAndSwitches()
{
    for (const auto& fixed : fixedControls)
    {
        if (! contains (fixed.x, fixed.y, fixed.w, fixed.h))
            continue;
        const auto control = controlForId (fixed.id);
        const juce::Rectangle<int> area (fixed.x, fixed.y, fixed.w, fixed.h);
        if (fixed.tab)
        {
            auto tab = std::make_unique<SegmentedTab> (environment, control, juce::StringArray());
            auto& bound = *tab;
            own (std::move (tab), bound, area);
        }
        else
        {
            auto toggle = std::make_unique<ActiveSwitch> (environment, control, true);
            auto& bound = *toggle;
            own (std::move (toggle), bound, area);
        }
    }
}

//==============================================================================
int EffectStrip::fluxChoiceCount() const
{
    // Read once: the parameter's choices never change while the editor runs,
    // and the refresh must not build the name list on every tick.
    auto* parameter = parameterFor (environment, modType);
    // Falling back to two choices keeps refreshFlux deciding by index, since with fewer than two
    // it shows the flux controls regardless.
    if (parameter == nullptr)
        return 2;
    const auto names = choiceNamesOf (parameter);
    return names.isEmpty() ? 2 : names.size();
}

void EffectStrip::refreshFlux()
{
    if (modTypeSelector == nullptr)
        return;

    bool visible = true;
    if (modTypeChoices >= 2)
    {
        const int index = choiceIndexFor (storedValue (environment, modType), modTypeChoices);
        // A negative index counts as the first type, and one past the end as the last. With two
        // choices, -1 and 0 show the flux controls, while 1 and above hide them.
        visible = index < 0 || std::min (index, modTypeChoices - 1) == 0;
    }
    // `fluxVisible` starts out true, matching the freshly added children, so the first run acts
    // only if they must be hidden.
    if (visible == fluxVisible)
        return;

    fluxVisible = visible;
    for (auto* component : fluxOnly)
        component->setVisible (visible);
    // Hiding the children does not remove the captions, which paint leaves out by reading
    // `fluxVisible`.
    repaint();
}

//==============================================================================
void EffectStrip::setGhosted (bool shouldBeGhosted)
{
    if (ghosted == shouldBeGhosted)
        return;
    ghosted = shouldBeGhosted;
    setAlpha (ghosted ? 0.72f : 1.0f);
    // Raises the strip above its neighbours without taking keyboard focus. Ending the ghosted
    // state does not lower it again.
    if (ghosted)
        toFront (false);
    repaint();
}

void EffectStrip::paint (juce::Graphics& g)
{
    auto& look = lookFor<EffectStrip> (environment);

    // The half-pixel shift, with one pixel taken off each dimension, puts the outline on pixel
    // centres and keeps it from being clipped at the edges.
    auto panel = getLocalBounds().toFloat().translated (0.5f, 0.5f);
    panel.setSize (std::max (0.0f, panel.getWidth() - 1.0f), std::max (0.0f, panel.getHeight() - 1.0f));
    g.setColour (juce::Colours::white.withAlpha (ghosted ? 0.92f : 1.0f));
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (ghosted ? juce::Colour (24, 24, 24) : juce::Colour (138, 138, 138));
    g.drawRoundedRectangle (panel, 3.0f, ghosted ? 1.5f : 1.0f);

    const juce::Rectangle<float> handle ((float) (geometry.handleX - geometry.x), (float) (geometry.handleY - geometry.y),
                                         (float) geometry.handleW, (float) geometry.handleH);
    look.drawDragHandle (g, handle, dragging || ghosted);

    for (const auto& label : labels)
        if (fluxVisible || ! label.fluxOnly)
            look.drawEngravedText (g, label.row.text, label.area, label.row.size, label.row.tracking, label.row.alpha,
                                   justificationOf (label.row.justification));
}

void EffectStrip::mouseDown (const juce::MouseEvent& event)
{
    if (listener == nullptr)
        return;
    // The area that reacts is 24 by 28 px around the handle's centre, whatever size the handle is
    // drawn. For a centre at (20, 20) it covers x 8 to 31 and y 6 to 33. A press elsewhere starts
    // no drag, so the later moves and the release are ignored too.
    const int cx = geometry.handleX - geometry.x + geometry.handleW / 2;
    const int cy = geometry.handleY - geometry.y + geometry.handleH / 2;
    const auto at = event.getPosition();
    if (at.x < cx - 12 || at.x >= cx + 12 || at.y < cy - 14 || at.y >= cy + 14)
        return;

    dragging = true;
    listener->stripDragStarted (*this);
    repaint();
}

void EffectStrip::mouseDrag (const juce::MouseEvent& event)
{
    if (listener != nullptr && dragging)
        listener->stripDragged (*this, event.getDistanceFromDragStartX());
}

void EffectStrip::mouseUp (const juce::MouseEvent&)
{
    if (listener == nullptr || ! dragging)
        return;
    // Cleared before the listener is told, so isDragging already answers false during
    // stripDragEnded. The check above ensures that an end is reported only after a start.
    dragging = false;
    listener->stripDragEnded (*this);
    repaint();
}
} // namespace vornith::ui

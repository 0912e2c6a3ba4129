// Live widgets painted the way the photographed screens show them: artwork
// fonts, warm ink, glowing traces and none of the vector page's chrome.

#include "UI/SkinSession/NativeSkinContent.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/Pages/Main/PerformanceSurfaces.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OneShotSelector.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinButtonPainting.h"
#include "UI/SkinSession/NativeSkinInk.h"
#include "UI/SkinSession/NativeSkinWidgetValues.h"

namespace vornith::skin::native
{
namespace
{
using paint::box;
using paint::SkinInk;
using paint::TextStyle;
namespace colours = paint::colours;

// Goes by the control id. An oscillator's table selector always counts, but its mode selector only
// while its text begins with "Wavetable", so "osc2.mode" changes ink with the chosen mode.
bool isWavetableSelector (const ui::ChoiceSelector& selector)
{
    const auto id = ui::controlIdText (selector.getControl());

    for (const auto* oscillator : { "osc1", "osc2", "osc3" })
    {
        const juce::String prefix (oscillator);

        if (id == prefix + ".wavetable.table")
            return true;
        if (id == prefix + ".mode" && selector.getText().startsWithIgnoreCase ("Wavetable"))
            return true;
    }

    return false;
}

/** Wavetable widgets are inked in the accent colour, everything else in ink. */
juce::Colour inkFor (juce::Component& component)
{
    // A preview of another source matches neither test and ends up with the plain ink.
    if (auto* preview = dynamic_cast<ui044::OscillatorPreview*> (&component))
        if (preview->getSourceKind() == ui044::OscillatorPreview::wavetableSource)
            return colours::accent;

    if (auto* selector = dynamic_cast<ui::ChoiceSelector*> (&component))
        if (isWavetableSelector (*selector))
            return colours::accent;

    return colours::ink;
}

void paintSelector (const SkinInk& ink, const ui::ChoiceSelector& selector, const juce::String& ref,
                    juce::Rectangle<float> area)
{
    juce::String prefix;

    // The plate has to be filled before the text goes on it. Its colours are fixed and ignore
    // ink.alpha, so on a disabled widget only the text and its arrow fade.
    if (ref == "R74-LFO-DESTINATION")
    {
        ink.g.setColour (juce::Colour (0xff101211u));
        ink.g.fillRoundedRectangle (area, 2.0f);
        ink.g.setColour (juce::Colour (0xff625e54u));
        // The half-pixel inset keeps the whole of the 1 pixel outline inside `area`.
        ink.g.drawRoundedRectangle (area.reduced (0.5f, 0.5f), 2.0f, 1.0f);
        prefix = "DEST: ";
    }

    ink.text (prefix + selector.getText(), area.reduced (5.0f, 2.0f), TextStyle::selector, true, 8.0f);
}

void paintOneShotSelector (const SkinInk& ink, const ui::OneShotSelector& selector, juce::Rectangle<float> area)
{
    const auto height = selector.isRootVariant() ? 7.0f : 8.0f;
    // The 22 is the 5 pixel inset on both sides plus 10 for the arrow and 2 for its gap. An area
    // 80 wide leaves 58 for the text, the same width SkinInk::text has after drawing the chevron,
    // so shortening there works to the same limit.
    const auto text = ui::ellipsizedArtworkText (selector.getButtonText(), ui::artworkFont (height, 1),
                                                 area.getWidth() - 22.0f);
    ink.text (text, area.reduced (5.0f, 2.0f), TextStyle::selector, true, height);
}

// A linear search in which the first row with this ref wins. An empty result tells paintValueField
// to show the value alone.
juce::String pageLabelOf (const juce::String& ref)
{
    for (const auto& row : ui::r73::geometry::controls)
        if (ref == row.sourceRef)
            return juce::String::fromUTF8 (row.label);

    return {};
}

void paintValueField (const SkinInk& ink, ui044::ParameterValue& field, const juce::String& ref,
                      juce::Rectangle<float> area)
{
    const auto label = pageLabelOf (ref);
    const auto value = trimmedValueText (field.displayText (field.shownValue()));
    const auto text = label.isEmpty() ? value : label + " " + value;
    ink.text (text, area.reduced (3.0f, 2.0f), TextStyle::artwork, false, 7.0f);

    // An open inline editor shows over the read-out, as on the page.
    for (auto* child : field.getChildren())
    {
        if (! child->isVisible())
            continue;

        // The saved state undoes the shift of origin after each child; without it the offsets
        // would add up from one child to the next. Calling paint directly draws the child itself,
        // not components nested inside it.
        const juce::Graphics::ScopedSaveState saved (ink.g);
        ink.g.setOrigin (child->getPosition());
        child->paint (ink.g);
    }
}

void paintLamp (const SkinInk& ink, const ui::ActiveSwitch& lamp, juce::Rectangle<float> area)
{
    // An unlit lamp shows as a faint dot in the ink colour; when it is also disabled, its alpha is
    // 0.3 * 0.42 = 0.126.
    ink.g.setColour (lamp.isOn() ? colours::amber.withMultipliedAlpha (ink.alpha)
                                 : ink.ink.withAlpha (0.3f * ink.alpha));
    ink.g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (area.getCentre()));
}

void paintEnvelope (const SkinInk& ink, const ui044::EnvelopeGraph& graph, juce::Rectangle<float> a)
{
    // Leaves 8 pixels at each side, 19 above and 18 below: a 200 by 100 widget gets a plot of 184
    // by 63 at (8, 19). Below a height of 37 the difference turns negative and box() makes it 0.
    const auto plot = box (a.getX() + 8, a.getY() + 19, a.getWidth() - 16,
                           std::max (0.0f, a.getHeight() - 19) - 18);
    ink.grid (plot, 8, 4);
    // The trace and the corners are used just as the graph returns them, with no mapping to
    // `plot`. A change to these margins moves the grid alone, so the graph's own layout has to
    // change with it.
    ink.glow (graph.getTracePath(), ink.ink, 1.05f);

    const auto corners = graph.positions();
    juce::Path sustain;
    sustain.startNewSubPath (corners.sustainStart);
    sustain.lineTo (corners.sustainEnd);
    ink.glow (sustain, ink.ink, 1.05f);

    // All four handles appear together once dragHandle is 0 or more, whichever of them it names.
    if (graph.dragHandle < 0)
        return;

    ink.g.setColour (colours::amber);
    for (const auto handle : { corners.peak, corners.sustainStart, corners.sustainEnd, corners.end })
        ink.g.fillEllipse (juce::Rectangle<float> (3.5f, 3.5f).withCentre (handle));
}

void paintLfo (const SkinInk& ink, const ui044::LfoGraph& graph, juce::Rectangle<float> area)
{
    // The limits apply while the values are still unsigned, so a huge count cannot turn negative
    // in the cast. A time grid of 0 draws as 2 columns and one of 64 as 32.
    ink.grid (area.reduced (8.0f, 8.0f), static_cast<int> (juce::jlimit<std::uint32_t> (2, 32, graph.shape.timeGrid)),
              static_cast<int> (juce::jlimit<std::uint32_t> (2, 16, graph.shape.valueGrid)));
    ink.glow (graph.getTracePath(), ink.ink, 1.05f);
}

void paintOscillatorPreview (const SkinInk& ink, const ui044::OscillatorPreview& preview, juce::Rectangle<float> area)
{
    ink.grid (area.reduced (4.0f, 4.0f), 8, 4);
    const auto caption = preview.getPreviewText();

    // The caption takes the place of the trace; the two are never drawn together.
    if (caption.isNotEmpty())
        ink.text (caption, area.reduced (3.0f, 3.0f), TextStyle::artwork, false, 7.0f);
    else
        ink.glow (preview.getTracePath(), ink.ink, 0.9f);
}

// Stretches the samples from `start` up to `count` over the full width of `area`. `start` must be
// at most count - 2: the subtraction is unsigned, and points - 1 is the divisor. With count 512
// and start 112 there are 400 points, and the last, k = 399, lands on the right edge.
juce::Path scopeChannel (const std::array<float, dsp::OutputScopeSnapshot::capacity>& samples, size_t start,
                         size_t count, juce::Rectangle<float> area, float gain)
{
    const auto points = count - start;
    // At gain 1 a full-scale sample reaches 88 percent of the way from the centre to the edge. In
    // an area 100 high the scale is 44, so a sample of 0.5 lies 22 above the centre; it is
    // subtracted because y grows downwards. Larger gains are not clamped here.
    const auto scale = 0.88f * (area.getHeight() / 2.0f) * gain;
    juce::Path path;

    for (size_t k = 0; k < points; ++k)
    {
        const juce::Point<float> at { area.getX() + static_cast<float> (k) * area.getWidth() / static_cast<float> (points - 1),
                                      area.getCentreY() - samples[start + k] * scale };
        if (k == 0)
            path.startNewSubPath (at);
        else
            path.lineTo (at);
    }

    return path;
}

void paintScope (const SkinInk& ink, ui044::OutputScopeView& scope, juce::Rectangle<float> area)
{
    const auto plot = area.reduced (8.0f, 8.0f);
    const juce::Colour leftTrace (0xffef8b61u);

    // A true result ends the painting, so neither the grid nor the traces are laid over what this
    // call drew.
    if (scope.paintOrbelisk (ink.g, plot, leftTrace))
        return;

    ink.grid (plot, 12, 6);
    const auto& frame = scope.getFrame();
    const auto count = scopeSampleCount (frame);

    // Two samples are the least that make a line, so with fewer a faint level line along the
    // centre stands in for the traces.
    if (count < 2)
    {
        ink.g.setColour (juce::Colour (0xffe67352u).withAlpha (0.22f));
        ink.g.drawLine (plot.getX(), plot.getCentreY(), plot.getRight(), plot.getCentreY(), 0.6f);
        return;
    }

    // Both channels start at the same index, which keeps them aligned in time. The right one is
    // drawn last and covers the left where they cross.
    const auto start = ui044::OutputScopeView::triggerIndex (frame, count);
    ink.glow (scopeChannel (frame.left, start, count, plot, scope.getGain()), leftTrace, 0.9f);
    ink.glow (scopeChannel (frame.right, start, count, plot, scope.getGain()), juce::Colour (0xffbd604du), 0.9f);
}

void paintHeldKey (const SkinInk& ink, const ui::PianoKey& key, juce::Rectangle<float> a)
{
    if (! key.isPressed() && ! key.isHeld())
        return;

    // The light covers the lowest 22 percent of the key. For a key 100 high at y 0 the band starts
    // at 78, the inset makes it 79 to 99, and the bright line falls at 97.
    const auto top = a.getY() + 0.78f * a.getHeight();
    const auto lit = box (a.getX(), top, a.getWidth(), a.getHeight() - 0.78f * a.getHeight()).reduced (1.0f, 1.0f);
    ink.g.setColour (colours::accent.withAlpha (0.32f));
    ink.g.fillRect (lit);
    ink.g.setColour (juce::Colour (0xffffb1a9u).withAlpha (0.65f));
    ink.g.drawHorizontalLine (juce::roundToInt (lit.getBottom() - 2.0f), lit.getX(), lit.getRight());
}

/** The widget kinds in the order they are tested; false for any other. */
bool paintKind (const SkinInk& ink, juce::Component& component, const juce::String& ref, juce::Rectangle<float> area)
{
    // A cast to juce::Label or juce::Button also matches every class derived from it, so these
    // broad tests stand near the end. A new kind built on either must be tested before them, or
    // the general painting takes it. The wheels are told by ref alone, after all the class tests.
    if (auto* selector = dynamic_cast<ui::ChoiceSelector*> (&component))
        paintSelector (ink, *selector, ref, area);
    else if (auto* oneShot = dynamic_cast<ui::OneShotSelector*> (&component))
        paintOneShotSelector (ink, *oneShot, area);
    else if (auto* field = dynamic_cast<ui044::ParameterValue*> (&component))
        paintValueField (ink, *field, ref, area);
    else if (auto* target = dynamic_cast<ui044::BinaryChoiceButton*> (&component))
        ink.text (filterTargetText (*target), area.reduced (2.0f, 2.0f), TextStyle::artwork, false, 8.0f);
    else if (auto* tab = dynamic_cast<ui::SegmentedTab*> (&component))
    {
        if (! tab->getNames().isEmpty())
            ink.text (tab->getNames()[tab->getSelectedIndex()], area.reduced (4.0f, 2.0f), TextStyle::artwork, true, 8.0f);
    }
    else if (auto* lamp = dynamic_cast<ui::ActiveSwitch*> (&component))
        paintLamp (ink, *lamp, area);
    else if (auto* envelope = dynamic_cast<ui044::EnvelopeGraph*> (&component))
        paintEnvelope (ink, *envelope, area);
    else if (auto* lfo = dynamic_cast<ui044::LfoGraph*> (&component))
        paintLfo (ink, *lfo, area);
    else if (auto* preview = dynamic_cast<ui044::OscillatorPreview*> (&component))
        paintOscillatorPreview (ink, *preview, area);
    else if (auto* scope = dynamic_cast<ui044::OutputScopeView*> (&component))
        paintScope (ink, *scope, area);
    else if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        // This one label is drawn as the segmented read-out with an arrow; other labels get the
        // plain artwork face and no arrow.
        const auto readOut = ref == "VAL-002";
        ink.text (label->getText(), area.reduced (4.0f, 1.0f), readOut ? TextStyle::display : TextStyle::artwork,
                  readOut, 8.0f);
    }
    else if (auto* button = dynamic_cast<juce::Button*> (&component))
        paint::paintButtonContent (ink, *button, ref, area);
    else if (auto* key = dynamic_cast<ui::PianoKey*> (&component))
        paintHeldKey (ink, *key, area);
    else if (isPerformanceWheel (ref))
        ui::r73::paintPerformanceWheelSurface (ink.g, area, performanceWheelValue (component, ref), component.isEnabled());
    else
        return false;

    // True means the kind is known, not that something was drawn: a tab without names and a key at
    // rest also end here.
    return true;
}
} // namespace

bool paintNativeSkinContent (juce::Graphics& g, juce::Component& component, const juce::String& ref)
{
    // The ink is chosen anew on every call, so a change of source, mode or enabled state shows at
    // the next paint. The area starts at (0, 0), so the caller must have set the origin of `g` to
    // the widget's top left corner.
    const SkinInk ink { g, inkFor (component), component.isEnabled() ? 1.0f : colours::disabledAlpha };
    return paintKind (ink, component, ref, component.getLocalBounds().toFloat());
}

// Measures and outlines with the same font, so the shortened text is cut for the size at which it
// is drawn. `area` must already exclude the arrow's room, as it does when SkinInk::text calls
// this.
juce::Path nativeSelectorTextPath (const juce::String& text, juce::Rectangle<float> area, float fontHeight)
{
    const auto font = ui::artworkFont (fontHeight, 1);
    const auto shortened = ui::ellipsizedArtworkText (text, font, area.getWidth());
    return wireframe::QuarmeloLookAndFeel::fixedCapTextPath (shortened, font, area, juce::Justification::centred);
}
} // namespace vornith::skin::native

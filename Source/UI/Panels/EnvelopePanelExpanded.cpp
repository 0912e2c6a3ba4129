// The envelope panel's two pictures and the life of its expanded editor:
// opening it over the artboard, placing it, closing it, and what it prints.

#include "UI/Panels/EnvelopePanel.h"

#include "UI/Controls/FallbackLook.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui044
{
namespace
{
constexpr int designWidth = 784;
constexpr int designHeight = 740;
constexpr int placementMargin = 12;

constexpr juce::uint32 expandedGround = 0xff191c1au;
constexpr juce::uint32 expandedBorder = 0xff55594fu;
constexpr juce::uint32 helpInk = 0xffddd8cdu;

// The seven 92 px wide cells step by 104 px, except for a 120 px step from 338 to 458 that sets
// the three curves apart from the levels and times. The order here, in `captions` and in
// `EnvelopeGraph::banks` must stay the same, because one index picks the place, the caption and
// the value.
constexpr std::array<int, 7> captionX { 26, 130, 234, 338, 458, 562, 666 };
constexpr std::array<int, 2> captionY { 309, 617 };
constexpr std::array<const char*, 7> captions { "ATTACK", "DECAY", "SUSTAIN", "RELEASE", "A CURVE", "D CURVE",
                                                "R CURVE" };

/** A time as the expanded editor prints it: one decimal of milliseconds
    below a second, else two decimals of seconds. */
juce::String timeValueText (float seconds)
{
    // The unit is chosen from the unrounded seconds: 0.25 gives "250.0ms", while exactly 1.0
    // already gives "1.00s".
    if (seconds < 1.0f)
        return juce::String (seconds * 1000.0f, 1) + "ms";
    return juce::String (seconds, 2) + "s";
}
} // namespace

//==============================================================================
juce::AffineTransform EnvelopePanel::expandedPlacement (juce::Rectangle<int> area)
{
    // Each side loses both margins and stops at zero, so a tiny area can't produce a negative
    // size. For a 1200 x 588 area this leaves 1176 x 564; the height decides the scale, 564 / 740
    // = 0.762.
    const float width = (float) std::max (area.getWidth() - 2 * placementMargin, 0);
    const float height = (float) std::max (area.getHeight() - 2 * placementMargin, 0);
    // An area too small to show anything still gets a tiny card rather than
    // a transform without an inverse.
    const float scale = std::max (std::min ({ 1.0f, width / (float) designWidth, height / (float) designHeight }),
                                  0.01f);
    // The shift follows the scaling, so it is in unscaled parent pixels. In the 1200 px example
    // the card is 597.5 px wide and starts at 12 + 1176 - 597.5 = 590.5, which puts its right edge
    // at 1188, 12 px from the side.
    return juce::AffineTransform::scale (scale).translated (
        (float) (area.getX() + placementMargin) + width - (float) designWidth * scale,
        (float) (area.getY() + placementMargin));
}

void EnvelopePanel::openExpanded()
{
    auto* parent = getParentComponent();
    if (expanded || parent == nullptr || expandedEditor != nullptr)
        return;

    // Runs while `expandedEditor` is still null, so a callback that asks for the editor finds none
    // yet.
    if (onBeforeExpand)
        onBeforeExpand();

    // Passing `this` as owner makes the editor's `root()` resolve to this panel, which is how both
    // forms share one selection.
    expandedEditor = std::make_unique<EnvelopePanel> (environment, sampleRateSource, true, this);
    // The bounds keep the design size and only the transform scales, so painting can use fixed
    // coordinates.
    expandedEditor->setBounds (0, 0, designWidth, designHeight);

    // Both candidate areas are in the parent's coordinates, which the transform needs. If several
    // children carry the ID, the last one counts.
    auto area = parent->getLocalBounds();
    for (auto* child : parent->getChildren())
        if (child->getComponentID() == "quarmelo.menu-layer")
            area = child->getBounds();
    expandedEditor->setTransform (expandedPlacement (area));

    // The close runs from inside the editor's own "×": it is put off to a
    // later message-loop turn, and does nothing when this panel is gone.
    expandedEditor->onClose = [safeThis = juce::Component::SafePointer<EnvelopePanel> (this)]
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->closeExpanded();
        });
    };

    // The parent shows the editor but this panel owns it; destroying a JUCE component also takes
    // it out of its parent.
    parent->addAndMakeVisible (*expandedEditor);
    expandedEditor->toFront (false);
    // A new editor starts with both shown banks at -1 and paints no values, so it needs this
    // refresh once `expandedEditor` is set.
    refresh();
}

void EnvelopePanel::closeExpanded()
{
    if (expandedEditor == nullptr)
        return;
    // The drags must end while the graphs still exist, before the reset destroys them.
    expandedEditor->finishDrags();
    expandedEditor.reset();
}

//==============================================================================
void EnvelopePanel::paint (juce::Graphics& g)
{
    if (expanded)
    {
        paintExpanded (g);
        return;
    }
    ui::lookFor<EnvelopePanel> (environment)
        .drawEngravedText (g, "ENVELOPES", { 16, 10, 168, 18 }, 10.0f, 1.0f, 1.0f, juce::Justification::centred);
}

void EnvelopePanel::paintExpanded (juce::Graphics& g)
{
    g.fillAll (juce::Colour (expandedGround));
    g.setColour (juce::Colour (expandedBorder));
    g.drawRect (getLocalBounds(), 2);

    for (std::size_t row = 0; row < 2; ++row)
        if (shownBanks[row] >= 0)
            paintRowValues (g, shownBanks[row], captionY[row]);

    const auto helpFont = ui::menuFont (8.0f, false);
    g.setColour (juce::Colour (helpInk));
    g.fillPath (ui::menuTextPath ("1 / 2 / 3 selects the filter. SOURCE selects the envelope it uses.", helpFont,
                                  { 24.0f, 666.0f, 736.0f, 20.0f }, juce::Justification::centred));
    g.fillPath (ui::menuTextPath ("Filters can share a source. Edits to a shared envelope update every assignment.",
                                  helpFont, { 24.0f, 702.0f, 736.0f, 20.0f }, juce::Justification::centred));
}

void EnvelopePanel::paintRowValues (juce::Graphics& g, int bank, int y)
{
    const auto captionFont = ui::artworkFont (7.0f, ui::printedFace);
    const auto valueFont = ui::menuFont (8.0f, false);
    g.setColour (juce::Colour (editorInk));
    for (int i = 0; i < 7; ++i)
    {
        const int x = captionX[(std::size_t) i];
        g.fillPath (ui::menuTextPath (captions[(std::size_t) i], captionFont, juce::Rectangle<int> (x, y, 92, 14).toFloat(),
                                      juce::Justification::centred));
        g.fillPath (ui::menuTextPath (shownValueText (bank, i), valueFont, juce::Rectangle<int> (x, y + 16, 92, 18).toFloat(),
                                      juce::Justification::centred));
    }
}

juce::String EnvelopePanel::shownValueText (int bank, int index) const
{
    // Only the bank is limited to 0..5; the caller must keep `index` within 0..6.
    const auto control = EnvelopeGraph::banks[(std::size_t) juce::jlimit (0, 5, bank)][(std::size_t) index];
    const auto* parameter = ui::parameterFor (environment, control);
    if (parameter == nullptr || environment.model == nullptr)
        return {};
    // The model holds a normalised 0..1 value, which the parameter's own range turns into seconds,
    // a level or a curve before it is printed.
    return valueText (index, parameter->convertFrom0to1 (ui::storedValue (environment, control)));
}

juce::String EnvelopePanel::valueText (int index, float plain)
{
    switch (index)
    {
        case EnvelopeGraph::sustainHandle: return juce::String (plain * 100.0f, 1) + "%";
        case EnvelopeGraph::attackCurve:
        case EnvelopeGraph::decayCurve:
        case EnvelopeGraph::releaseCurve: return juce::String (plain, 2);
        default: return timeValueText (plain);
    }
}
} // namespace vornith::ui044

// The page's buttons in the skin's style: the dice, the glide banks, the
// small menu buttons, the One Note header and mood, arrows and plain texts.

#include "UI/SkinSession/NativeSkinButtonPainting.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Pages/Main/PerformanceSurfaces.h"
#include "UI/SkinSession/NativeSkinWidgetValues.h"

namespace vornith::skin::native::paint
{
namespace
{
// Read once per paint and handed to the painters as plain values. The content key in
// NativeSkinContentKey.cpp covers these same values, so a painter that starts to draw from
// anything else needs that added to the key, or an earlier capture is reused after it changes.
struct ButtonFacts
{
    juce::String ref;
    // From the button's "r73.sourceId" property, empty when the button does not carry one.
    juce::String sourceId;
    juce::String text;
    bool on = false;
};

// Matches whole refs, case included. A ref listed here is left undrawn whatever its text or toggle
// state.
bool shownByPhotograph (const juce::String& ref)
{
    static const juce::StringArray refs { "BU-029", "BU-030", "BU-031", "BU-032",
                                          "BU-037", "BU-304", "BU-305", "BU-306" };
    return refs.contains (ref);
}

bool isSmallMenuButton (const juce::String& ref)
{
    static const juce::StringArray refs { "BU-323", "BU-324", "MENU-170", "MENU-171", "MENU-172" };
    return refs.contains (ref);
}

// The pips are laid out upright and turned together about the centre by the roll phase. The
// content key includes that phase for BU-300, so each step of a roll gives a new capture.
void paintDice (const SkinInk& ink, const juce::Button& dice, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    // Undoes the rotation on return, so later drawing through the same graphics context stays
    // upright.
    const juce::Graphics::ScopedSaveState saved (ink.g);
    ink.g.addTransform (juce::AffineTransform::rotation (ui::r73::oneNoteDiceRotation (diceRollPhase (dice)),
                                                         centre.x, centre.y));

    // Both sizes come from the width alone: at 20 wide a pip is 2 across and the outer ones sit
    // 4.8 from the centre on each axis.
    const auto pip = 0.1f * area.getWidth();
    const auto offset = 0.24f * area.getWidth();
    ink.g.setColour (colours::amber.withAlpha (ink.alpha));

    for (const auto& [dx, dy] : { std::pair { -1, -1 }, { -1, 1 }, { 1, -1 }, { 1, 1 }, { 0, 0 } })
    {
        const auto at = centre.translated (static_cast<float> (dx) * offset, static_cast<float> (dy) * offset);
        ink.g.fillEllipse (juce::Rectangle<float> (pip, pip).withCentre (at));
    }
}

void paintGlideBank (const SkinInk& ink, const ButtonFacts& facts, juce::Rectangle<float> a)
{
    ink.g.setColour (juce::Colour (0xff151515u));
    ink.g.fillRoundedRectangle (a, 2.0f);
    ink.g.setColour (juce::Colour (0xff504c47u));
    ink.g.drawRoundedRectangle (a.reduced (0.5f, 0.5f), 2.0f, 0.8f);
    ink.text (facts.text, box (a.getX() + 2, a.getY() + 1, a.getWidth() - 4, a.getHeight() - 2), TextStyle::artwork,
              false, 8.0f);

    // Drawn last so that it covers the outline along the bottom edge.
    if (facts.on)
    {
        ink.g.setColour (colours::accent);
        ink.g.fillRect (box (a.getX() + 3, a.getBottom() - 2, a.getWidth() - 6, 2));
    }
}

void paintSmallMenuButton (const SkinInk& ink, const ButtonFacts& facts, juce::Rectangle<float> a)
{
    ink.g.setColour (juce::Colour (0xff141614u));
    ink.g.fillRect (a);
    ink.g.setColour (juce::Colour (0xff777367u));
    ink.g.drawRect (a.reduced (0.5f, 0.5f), 0.7f);
    // The flag is true for the MENU- refs and false for BU-323 and BU-324.
    ink.text (facts.text, box (a.getX() + 3, a.getY() + 1, a.getWidth() - 6, a.getHeight() - 2), TextStyle::artwork,
              facts.ref.startsWith ("MENU-"), 7.5f);

    // One unit high and one unit clear of the bottom edge, unlike the glide bank's bar, which
    // reaches it.
    if (facts.on)
    {
        ink.g.setColour (colours::amber.withAlpha (ink.alpha));
        ink.g.fillRect (box (a.getX() + 3, a.getBottom() - 2, a.getWidth() - 6, 1));
    }
}

void paintOneNoteHeader (const SkinInk& ink, const ButtonFacts& facts, juce::Rectangle<float> a)
{
    // The switch takes up to 38 units on the right and the text gets the rest: a header 100 wide
    // leaves 58 for text, and one of 42 or less leaves none.
    const auto switchWidth = std::min (a.getWidth(), 38.0f);
    ink.text (facts.text, box (a.getX() + 2, a.getY(), a.getWidth() - switchWidth - 4, a.getHeight()),
              TextStyle::display, false, 8.0f);

    // One colour serves both the faint fill and the full outline, so the two change together with
    // the word.
    const auto colour = juce::Colour (facts.on ? 0xffff7062u : 0xffb0aaa0u);
    const auto pill = box (a.getRight() - switchWidth + 1, a.getY() + 1, switchWidth - 2, a.getHeight() - 2);
    ink.g.setColour (colour.withAlpha (0.18f));
    ink.g.fillRoundedRectangle (pill, 2.0f);
    ink.g.setColour (colour);
    ink.g.drawRoundedRectangle (pill.reduced (0.5f, 0.5f), 2.0f, 0.8f);
    ui::drawArtworkText (ink.g, facts.on ? "ON" : "OFF", ui::artworkFont (8.0f, 1), pill, juce::Justification::centred,
                         1.0f);
}

/** A chevron with its tip at `tip`, pointing left (-1) or right (1). */
juce::Path chevronPath (juce::Point<float> tip, float direction, float reach, float spread)
{
    // The arms trail behind the tip: tip (8, 10), direction -1, reach 4 and spread 3 give (12, 7),
    // (8, 10), (12, 13). The path stays open, so it is meant for stroking.
    juce::Path path;
    path.startNewSubPath (tip.x - direction * reach, tip.y - spread);
    path.lineTo (tip);
    path.lineTo (tip.x - direction * reach, tip.y + spread);
    return path;
}

void paintMood (const SkinInk& ink, const ButtonFacts& facts, juce::Rectangle<float> a)
{
    // The chevrons occupy 8 to 12 units in from either side, and the text starts at 22, which
    // keeps them apart.
    const auto cy = a.getCentreY();
    ink.stroke (chevronPath ({ a.getX() + 8, cy }, -1.0f, 4.0f, 3.0f), ink.ink, 1.0f);
    ink.stroke (chevronPath ({ a.getRight() - 8, cy }, 1.0f, 4.0f, 3.0f), ink.ink, 1.0f);
    ink.text (facts.text, box (a.getX() + 22, a.getY() + 1, a.getWidth() - 44, a.getHeight() - 2), TextStyle::selector,
              true, 8.0f);
}

bool isArrowButton (const ButtonFacts& facts)
{
    return facts.text == "<" || facts.text == ">" || facts.ref == "BU-040" || facts.ref == "BU-041";
}

void paintArrow (const SkinInk& ink, const ButtonFacts& facts, juce::Rectangle<float> a)
{
    // The left-hand cases are tested and everything else points right, so BU-041 needs no mention
    // here.
    const auto direction = facts.text == "<" || facts.ref == "BU-040" ? -1.0f : 1.0f;
    // Half the chevron's reach of 4, which centres it: with the centre at 50, a right arrow spans
    // 48 to 52.
    const auto tip = a.getCentre().translated (2.0f * direction, 0.0f);
    ink.stroke (chevronPath (tip, direction, 4.0f, 3.0f), ink.ink, 1.1f);
}

void paintPlainButton (const SkinInk& ink, const ButtonFacts& facts, juce::Rectangle<float> a)
{
    ink.text (facts.text, box (a.getX() + 3, a.getY() + 1, a.getWidth() - 6, a.getHeight() - 2), TextStyle::artwork,
              false, 7.5f);

    if (facts.on)
    {
        ink.g.setColour (colours::amber.withAlpha (0.8f));
        ink.g.drawLine (a.getX() + 4, a.getBottom() - 2, a.getRight() - 4, a.getBottom() - 2, 0.9f);
    }
}
} // namespace

void paintButtonContent (const SkinInk& ink, juce::Button& button, const juce::String& ref, juce::Rectangle<float> area)
{
    const ButtonFacts facts { ref, button.getProperties()["r73.sourceId"].toString(), button.getButtonText(),
                              button.getToggleState() };

    // Leaves before any drawing, so nothing is laid over the photograph.
    if (shownByPhotograph (ref))
        return;
    // The first match wins. The arrow test can go by text alone, so it follows the tests by ref
    // and id: a small menu button labelled ">" keeps its frame.
    if (ref == "BU-300")
        paintDice (ink, button, area);
    else if (facts.sourceId.startsWith ("r73-glide-bank-"))
        paintGlideBank (ink, facts, area);
    else if (isSmallMenuButton (ref))
        paintSmallMenuButton (ink, facts, area);
    else if (facts.sourceId == "r73-one-note-header")
        paintOneNoteHeader (ink, facts, area);
    else if (button.getComponentID() == "one.note.mood")
        paintMood (ink, facts, area);
    else if (isArrowButton (facts))
        paintArrow (ink, facts, area);
    else
        paintPlainButton (ink, facts, area);
}
} // namespace vornith::skin::native::paint

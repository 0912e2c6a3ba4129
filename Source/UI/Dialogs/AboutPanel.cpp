/*
 * Lays out, paints and closes the overlay. A size change runs `layoutFor` and keeps the result in
 * `placed`, which painting, hit testing, the credit font and the link button then read, so they
 * agree on one scale. `open` first stretches the panel over its parent and then shows it. Escape,
 * a press beside the card and the close button meet in `dismiss`, which hides the panel before it
 * tells the owner.
 */
#include "UI/Dialogs/AboutPanel.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/TextPaths.h"
#include "UI/SettingsMenu/BrowserLauncher.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui
{
namespace
{
    constexpr float designWidth = 1016.0f;
    constexpr float designHeight = 815.0f;
    constexpr float smallestScale = 0.35f;
    constexpr int cardMargin = 24;
    constexpr float creditCapHeight = 6.8f;

    const juce::Colour nameInk { 0xffe9e8e3u };
    const juce::Colour dividerInk { 0xff363b3cu };
    const juce::Colour crossInk { 0xffb2b8b8u };
    const juce::Colour closeFocusRing { 0xffb1b0afu };
    const juce::Colour linkFocusRing { 0xffa7b0b1u };

    // Measuring in `layoutFor` and drawing in `paint` and in the link button share this font; with
    // different ones the prefix and the name would no longer meet.
    juce::Font creditFontAt (float scale)
    {
        return artworkFont (creditCapHeight * scale, screenFace);
    }

    juce::Colour menuAccent()
    {
        return skin::ActiveSkinPalette::storage().palette.menuAccent;
    }

    void drawFocusRing (juce::Graphics& g, const juce::Component& button, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (0.5f), 3.0f, 1.0f);
    }

    /** One text of the card, centred in its band across the card. */
    void drawCardText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour,
                       juce::Rectangle<int> card, float scale, float top, float height)
    {
        // `top` and `height` are design units from the card's top edge. With the card at y 340 and
        // scale 0.5, a top of 64 and a height of 44 give a band from 372 to 394; rounding keeps it
        // on whole pixels.
        const auto band = juce::Rectangle<float> ((float) card.getX() + 24.0f * scale, (float) card.getY() + top * scale,
                                                  (float) card.getWidth() - 48.0f * scale, height * scale)
                              .toNearestInt()
                              .toFloat();
        g.setColour (colour);
        drawArtworkText (g, text, font, band, juce::Justification::centred, 1.0f);
    }
} // namespace

AboutPanel::Layout AboutPanel::layoutFor (int width, int height)
{
    Layout layout;
    // The tighter side decides: 508 x 815 gives min (1, 0.5) = 0.5, hence a card of 210 x 134 at
    // (149, 340) with a 15 x 16 close button at (336, 347).
    const float s = std::max (smallestScale, std::min ((float) height / designHeight, (float) width / designWidth));
    layout.scale = s;

    // The margin cap matters once the scale sits at its floor: 0.35 makes the card 147 wide, so a
    // panel narrower than 171 squeezes it to the panel's width minus 24.
    const int w = std::min (juce::roundToInt (420.0f * s), width - cardMargin);
    const int h = std::min (juce::roundToInt (268.0f * s), height - cardMargin);
    const int x = width / 2 - w / 2, y = height / 2 - h / 2;
    layout.card = { x, y, w, h };

    layout.closeButton = { x + w - juce::roundToInt (46.0f * s), y + juce::roundToInt (14.0f * s),
                           juce::roundToInt (30.0f * s), juce::roundToInt (32.0f * s) };

    const auto font = creditFontAt (s);
    const float p = TextLine (font, prefixText).getWidth();
    const float c = TextLine (font, creditName).getWidth();
    const int lineHeight = juce::roundToInt (6.0f * s + font.getHeight());
    // Prefix and name are centred as a pair: widths of 80 and 40 on a card 210 wide at x 149 start
    // the line at 149 + 105 - 60 = 194 and the link at 274.
    const int x0 = juce::roundToInt ((float) x + (float) w / 2.0f - (p + c) / 2.0f);
    const int y0 = y + h - lineHeight - juce::roundToInt (22.0f * s);
    layout.creditPrefix = { x0, y0, juce::roundToInt (p), lineHeight };
    layout.link = { x0 + juce::roundToInt (p), y0, juce::roundToInt (4.0f * s) + juce::roundToInt (c), lineHeight };
    return layout;
}

AboutPanel::AboutPanel (const juce::String& version)
    : versionLine ("VERSION " + version.trim())
{
    setComponentID ("quarmelo.aboutPanel");
    setName ("About QUARMELO");
    setTitle ("About QUARMELO");
    setAlwaysOnTop (true);
    setOpaque (false);
    setWantsKeyboardFocus (false);
    // Tab stays among the panel's own buttons instead of wandering into the editor behind it.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setInterceptsMouseClicks (true, true);
    setVisible (false);

    openUrl = [] (const juce::String& url) { return BrowserLauncher::open (juce::URL (url)); };

    closeButton.onClick = [this] { dismiss(); };
    // `openUrl` is looked up at the click, so a replacement set after construction is used, and an
    // empty one makes the link do nothing.
    linkButton.onClick = [this]
    {
        if (openUrl)
            openUrl (creditAddress);
    };
    addAndMakeVisible (closeButton);
    addAndMakeVisible (linkButton);
}

AboutPanel::~AboutPanel() = default;

void AboutPanel::coverParent()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

// Bounds come before visibility, so the layout is in place when the panel appears. `toFront
// (false)` leaves the focus alone; it is moved explicitly, and only on screen, as JUCE expects of
// `grabKeyboardFocus`.
void AboutPanel::open()
{
    coverParent();
    setVisible (true);
    toFront (false);
    if (isShowing())
        closeButton.grabKeyboardFocus();
}

void AboutPanel::dismiss()
{
    setVisible (false);
    if (onClose)
        onClose();
}

void AboutPanel::parentSizeChanged()
{
    coverParent();
    if (isVisible())
        toFront (false);
}

void AboutPanel::resized()
{
    placed = layoutFor (getWidth(), getHeight());
    closeButton.setBounds (placed.closeButton);
    linkButton.setBounds (placed.link);
}

// Presses on the buttons go to them; one on the bare card lands here and is swallowed.
void AboutPanel::mouseDown (const juce::MouseEvent& event)
{
    if (! placed.card.contains (event.getPosition()))
        dismiss();
}

// Keys the focused button does not use climb to this parent; returning false passes them further
// up.
bool AboutPanel::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey))
        return false;
    dismiss();
    return true;
}

juce::Font AboutPanel::creditFont() const
{
    return creditFontAt (placed.scale);
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.28f));

    const auto card = placed.card;
    const float s = placed.scale;
    const auto cardArea = card.toFloat();

    // Painted before the card, which hides all but the rim: 2 pixels at each side and 5 below.
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (cardArea.getX() - 2.0f, cardArea.getY() + 1.0f, cardArea.getWidth() + 4.0f,
                            cardArea.getHeight() + 4.0f, 8.0f);
    g.setColour (dark::ground);
    g.fillRoundedRectangle (cardArea, 7.0f);
    g.setColour (dark::edge);
    g.drawRoundedRectangle (cardArea.reduced (0.5f), 7.0f, 1.0f);

    drawCardText (g, "QUARMELO", artworkFont (30.0f * s, brandFace), nameInk, card, s, 64.0f, 44.0f);
    drawCardText (g, "Trelm Audio", artworkFont (12.5f * s, printedFace), dark::ink, card, s, 116.0f, 22.0f);
    drawCardText (g, versionLine, artworkFont (8.0f * s, screenFace), menuAccent(), card, s, 158.0f, 18.0f);

    g.setColour (dividerInk);
    const float dividerTop = std::floor ((float) card.getY() + (float) card.getHeight() - 62.0f * s);
    g.fillRect (juce::Rectangle<float> ((float) card.getX() + 1.0f, dividerTop, (float) card.getWidth() - 2.0f, 1.0f));

    // Glyphs in the credit font, like the name beside it, so the two read as
    // one line.
    g.setColour (dark::coolGrey);
    g.setFont (creditFont());
    g.drawText (prefixText, placed.creditPrefix, juce::Justification::centredLeft, false);
}

//==============================================================================
AboutPanel::CloseButton::CloseButton() : juce::Button ("Close")
{
    setComponentID ("aboutClose");
    setTooltip ("Close (Escape)");
}

void AboutPanel::CloseButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    if (highlighted || down)
    {
        g.setColour (dark::raised);
        g.fillRoundedRectangle (bounds, 3.0f);
    }

    const auto centre = bounds.getCentre();
    // At 30 x 32 pixels the arms reach 3.9; at 15 x 16 they would shrink to 1.95 and are held at
    // 2.
    const float reach = std::max (2.0f, 0.13f * std::min (bounds.getWidth(), bounds.getHeight()));
    juce::Path cross;
    cross.startNewSubPath (centre.x - reach, centre.y - reach);
    cross.lineTo (centre.x + reach, centre.y + reach);
    cross.startNewSubPath (centre.x - reach, centre.y + reach);
    cross.lineTo (centre.x + reach, centre.y - reach);
    g.setColour (crossInk);
    g.strokePath (cross, juce::PathStrokeType (2.0f));

    if (hasKeyboardFocus (false))
        drawFocusRing (g, *this, closeFocusRing);
}

//==============================================================================
AboutPanel::LinkButton::LinkButton() : juce::Button (creditName)
{
    setComponentID ("aboutDeveloperLink");
    setTooltip ("Open " + creditAddress);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void AboutPanel::LinkButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto* panel = findParentComponentOfClass<AboutPanel>();
    const auto font = creditFontAt (panel != nullptr ? panel->getLayout().scale : 1.0f);
    const auto colour = highlighted || down ? menuAccent() : dark::ink;

    g.setColour (colour);
    g.setFont (font);
    g.drawText (getName(), getLocalBounds(), juce::Justification::centredLeft, false);

    // The text is centred vertically, so half the height plus the descent lands just under its
    // letters; the measured width leaves out the slack to the right of the name.
    const float underlineY = (float) getHeight() / 2.0f + font.getDescent() + 1.0f;
    g.setColour (colour.withMultipliedAlpha (0.6f));
    g.fillRect (juce::Rectangle<float> (0.0f, std::floor (underlineY), TextLine (font, getName()).getWidth(), 1.0f));

    if (hasKeyboardFocus (false))
        drawFocusRing (g, *this, linkFocusRing);
}
} // namespace vornith::ui

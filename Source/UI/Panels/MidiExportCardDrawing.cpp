// How the MIDI export card looks: the card with its preview panel and piano
// roll, the two action tiles, the close cross and the layer combo box. The
// card is drawn in a 520 x 336 design space scaled by the card's size factor.

#include "UI/Panels/MidiExportCard.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextLine.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::onenote
{
namespace
{
const juce::Colour cardFill (0xFF121211u);
const juce::Colour brightText (0xFFDCE0DEu);
const juce::Colour dimText (0xFF949B9Cu);
const juce::Colour tileEdge (0xFF3C3B3Au);

// The colour is fetched from the active skin on each call rather than kept in a constant like the
// ones above, so a paint after a palette change picks up the new accent.
juce::Colour accent()
{
    return skin::ActiveSkinPalette::storage().palette.menuAccent;
}

/** Roll geometry in design units: the lanes span x 38 .. 482 and y 148 .. 235. */
constexpr float rollLeft = 38.0f, rollWidth = 444.0f, rollTop = 148.0f, rollHeight = 87.0f;

// Both icons are open outlines on an 18-unit grid with their ink between 2 and 16, so their centre
// is at 9. paintAction relies on that grid for its spacing and strokes the path; filling it would
// give a different picture.
juce::Path exportIcon()
{
    juce::Path p;
    p.startNewSubPath (7, 3);
    p.lineTo (2, 3); p.lineTo (2, 16); p.lineTo (15, 16); p.lineTo (15, 11);
    p.startNewSubPath (8, 10);
    p.lineTo (16, 2);
    p.startNewSubPath (10, 2);
    p.lineTo (16, 2); p.lineTo (16, 8);
    return p;
}

juce::Path saveIcon()
{
    juce::Path p;
    p.startNewSubPath (2, 2);
    p.lineTo (13, 2); p.lineTo (16, 5); p.lineTo (16, 16); p.lineTo (2, 16);
    p.closeSubPath();
    p.startNewSubPath (5, 2);
    p.lineTo (5, 7); p.lineTo (12, 7); p.lineTo (12, 2);
    p.startNewSubPath (5, 16);
    p.lineTo (5, 10); p.lineTo (13, 10); p.lineTo (13, 16);
    return p;
}

// The final true lets text that is too wide for its area end in an ellipsis.
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    g.drawText (text, area, justification, true);
}
} // namespace

//==============================================================================
void MidiExportCard::paint (juce::Graphics& g)
{
    // Filled before the scale is applied, so the whole component is covered even where its pixel
    // size is not an exact multiple of 520 x 336.
    g.fillAll (cardFill);
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setColour (juce::Colour (0xFF454541u));
    // The half-unit inset keeps the one-unit stroke inside the card: its outer edge falls at 519.5
    // + 0.5 = 520.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, 519.0f, 335.0f }, 3.0f, 1.0f);

    g.setColour (brightText);
    g.setFont (ui::artworkFont (10.0f, 0));
    drawLine (g, "EXPORT ONE NOTE MIDI", { 24, 19, 430, 24 }, juce::Justification::centredLeft);
    g.setColour (dimText);
    g.setFont (ui::menuFont (8.0f, false));
    drawLine (g, "Choose the layers and drag the MIDI into your DAW.", { 24, 49, 472, 20 }, juce::Justification::centredLeft);

    // The panel leaves a margin around the roll geometry above: 14 units at the sides (24 to 38)
    // and 15 at top and bottom (133 to 148). Move both together.
    const juce::Rectangle<float> panel (24, 133, 472, 117);
    g.setColour (juce::Colour (0xFF10100Fu));
    g.fillRoundedRectangle (panel, 4.0f);
    g.setColour (juce::Colour (0xFF3C3B38u));
    g.drawRoundedRectangle (panel, 4.0f, 1.0f);

    // Must run while the scale transform is still in force, because the preview also works in
    // design units.
    paintPreview (g);
}

void MidiExportCard::paintPreview (juce::Graphics& g) const
{
    g.setColour (dimText);
    g.setFont (ui::menuFont (8.0f, false));
    // The order is a priority: a running preparation hides everything else, and a non-empty status
    // replaces the roll even when notes are present, which is how the outcome of a save is shown.
    if (preparing)
        drawLine (g, "Preparing MIDI...", { 38, 200, 444, 24 }, juce::Justification::centred);
    else if (status.isNotEmpty())
        g.drawFittedText (status, { 38, 156, 444, 70 }, juce::Justification::centred, 3);
    else if (notes.empty())
        drawLine (g, "No audible notes in this selection", { 38, 173, 444, 32 }, juce::Justification::centred);
    else
        for (const auto& bar : pianoRoll (notes, length))
        {
            g.setColour (accent().withAlpha (bar.alpha));
            g.fillRect (bar.area);
        }
}

// Fits the pitch range of the notes to the height of the lanes and their times to the width. Notes
// from 60 to 72 need 13 rows of 87 / 13 = 6.69 units, so 72 sits at y 148 and 60 at about 228.3.
std::vector<MidiExportCard::RollBar> MidiExportCard::pianoRoll (const std::vector<Note>& notes, double length)
{
    int lo = 127, hi = 0;
    for (const auto& note : notes)
    {
        lo = juce::jmin (lo, note.noteNumber);
        hi = juce::jmax (hi, note.noteNumber);
    }
    // An empty list leaves hi below lo; the jmax turns that into one row instead of a negative
    // count. A single pitch also gives one row, filling the whole lane height.
    const int range = juce::jmax (hi - lo, 0) + 1;
    const float rowStep = rollHeight / (float) range;
    // Wide ranges would leave no height at all; a row never gets thinner than 1.5.
    const float rowHeight = juce::jmax (rowStep - 1.0f, 1.5f);

    std::vector<RollBar> bars;
    bars.reserve (notes.size());
    for (const auto& note : notes)
    {
        // Start, duration and length share one time unit, so only their ratio matters: a start at
        // a quarter of the length gives x = 38 + 111 = 149.
        const float x = rollLeft + (float) (note.start / length) * rollWidth;
        const float shortest = juce::jmax ((float) (note.duration / length) * rollWidth, 1.5f);
        // Very short notes are widened to 1.5 units first, then cut at the right edge, x 482. In
        // the other order the minimum could push a late note out of the lanes.
        const float width = juce::jmax (0.0f, juce::jmin (shortest, rollLeft + rollWidth - x));
        const float y = rollTop + (float) (hi - note.noteNumber) * rowStep;
        // Velocity 0 to 1 becomes alpha 0.4 to 1.0, so the quietest note stays visible.
        bars.push_back ({ { x, y, width, rowHeight }, note.velocity * 0.6f + 0.4f });
    }
    return bars;
}

//==============================================================================
void MidiExportCard::paintAction (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, float s,
                                  bool enabled, bool over, bool down, bool focused)
{
    const auto body = area.reduced (0.5f * s);
    // Pressed takes precedence over hovered, since both are normally true during a click.
    g.setColour (juce::Colour (down ? 0xFF30302Eu : over ? 0xFF2B2B29u : 0xFF222221u));
    g.fillRoundedRectangle (body, 5.0f * s);
    g.setColour (focused ? accent() : tileEdge);
    g.drawRoundedRectangle (body, 5.0f * s, s);

    const auto ink = enabled ? brightText : dimText.withAlpha (0.55f);
    const auto font = ui::menuFont (9.0f * s, true);
    const float textWidth = ui::TextLine (font, text).getWidth();
    // Caption and icon are centred as one group; the 28 units are a gap of 10 plus the 18-unit
    // icon. At s = 1 a caption 60 wide in an area 200 wide starts at 100 - 44 = 56, and the icon
    // spans 126 to 144.
    const float startX = area.getCentreX() - (textWidth + 28.0f * s) / 2.0f;

    g.setColour (ink);
    g.fillPath (ui::menuTextPath (text, font, { startX, area.getY(), textWidth, area.getHeight() },
                                  juce::Justification::centredLeft));

    // The caption itself picks the icon, so rewording the drag tile here means changing the text
    // in DragTile::paint too; any other caption gets the save icon.
    auto icon = text == "DRAG MIDI" ? exportIcon() : saveIcon();
    icon.applyTransform (juce::AffineTransform::scale (s).translated (startX + textWidth + 10.0f * s,
                                                                      area.getCentreY() - 9.0f * s));
    g.strokePath (icon, juce::PathStrokeType (1.2f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void MidiExportCard::CardButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    // The caption "X" marks the close button. Every other button is drawn as an action tile, with
    // a height of 44 counting as scale 1.
    if (getButtonText() != "X")
    {
        paintAction (g, bounds, getButtonText(), (float) getHeight() / 44.0f, isEnabled(), over, down,
                     hasKeyboardFocus (true));
        return;
    }

    const float s = (float) getHeight() / 26.0f;
    const auto centre = bounds.getCentre();
    if (over || down)
    {
        g.setColour (juce::Colour (0xFF282726u));
        g.fillRoundedRectangle (bounds, 4.0f * s);
    }
    juce::Path cross;
    cross.startNewSubPath (centre.translated (-4.0f * s, -4.0f * s));
    cross.lineTo (centre.translated (4.0f * s, 4.0f * s));
    cross.startNewSubPath (centre.translated (4.0f * s, -4.0f * s));
    cross.lineTo (centre.translated (-4.0f * s, 4.0f * s));
    g.setColour (dimText);
    g.strokePath (cross, juce::PathStrokeType (1.2f * s));
}

void MidiExportCard::DragTile::paint (juce::Graphics& g)
{
    // Uses the card's own scale instead of deriving one from the height, and passes false for
    // focus, so this tile never gets the accent edge.
    paintAction (g, getLocalBounds().toFloat(), "DRAG MIDI", card.scale, isEnabled(), isMouseOver (true),
                 isMouseButtonDown(), false);
}

//==============================================================================
void MidiExportCard::Look::drawComboBox (juce::Graphics& g, int width, int height, bool down, int, int, int, int,
                                         juce::ComboBox& box)
{
    const float s = (float) height / 36.0f;
    const auto body = juce::Rectangle<float> ((float) width, (float) height).reduced (0.5f * s);
    g.setColour (juce::Colour (down ? 0xFF282726u : 0xFF121211u));
    g.fillRoundedRectangle (body, 3.0f * s);
    g.setColour (down || box.hasKeyboardFocus (true) ? accent() : tileEdge);
    g.drawRoundedRectangle (body, 3.0f * s, s);

    // The chevron is placed from the box width, not from the button area JUCE passes in, whose
    // arguments are left unnamed above.
    const float cx = (float) width - 20.0f * s, cy = (float) height / 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f * s, cy - 2.0f * s);
    chevron.lineTo (cx, cy + 2.0f * s);
    chevron.lineTo (cx + 4.0f * s, cy - 2.0f * s);
    g.setColour (accent());
    g.strokePath (chevron, juce::PathStrokeType (1.25f * s));
}

juce::Font MidiExportCard::Look::getComboBoxFont (juce::ComboBox& box)
{
    return ui::menuFont ((float) box.getHeight() * 9.0f / 36.0f, false);
}

void MidiExportCard::Look::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int h = box.getHeight();
    // Scaled from a 36-unit height: the text starts at 13 and ends 35 before the right edge, clear
    // of the chevron, which begins 24 before it. A box of 200 x 36 gives a label from 13 to 165.
    label.setBounds (juce::roundToInt ((float) h * 13.0f / 36.0f), 0,
                     juce::jmax (0, box.getWidth() - juce::roundToInt ((float) h * 48.0f / 36.0f)), h);
    // drawLabel takes its font from the label, so it has to be set here whenever the box is laid
    // out.
    label.setFont (getComboBoxFont (box));
}

void MidiExportCard::Look::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only the text is painted, with no background, so the body drawn by drawComboBox shows
    // through.
    g.setColour (brightText.withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.45f));
    g.fillPath (ui::menuTextPath (label.getText(), label.getFont(), label.getLocalBounds().toFloat(),
                                  juce::Justification::centredLeft));
}
} // namespace vornith::onenote

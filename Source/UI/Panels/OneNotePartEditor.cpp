/*
 * Draws and runs the small card where each part can be muted or its sound locked and where the
 * scope of the dice is chosen. Positions are written on a 344 unit square and scaled in two
 * places, by a transform in paint and per rectangle in resized, so the two must be changed
 * together. Clicks write to the engine or to the owner's dice flags, then refresh reads everything
 * back, so the buttons show what is stored rather than what was clicked. Once the owner is gone,
 * the toggle handlers do nothing and refresh closes the box.
 */
#include "UI/Panels/OneNotePartEditor.h"

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"
#include "UI/Skin/ActiveSkinPalette.h"

namespace vornith::onenote
{
namespace
{
constexpr float designSize = 344.0f;

/** The artist preset group of each catalogue entry: the catalogue lists
    the groups one after the other. */
int presetGroup (size_t index)
{
    // Holds the running end of the groups. With made-up sizes of 4, 3 and 5, index 5 is not below
    // 4 but is below 7, so it belongs to group 1.
    int first = 0;
    for (int group = 0; group < 3; ++group)
    {
        first += ulvo::presetsInGroup (static_cast<ulvo::Part> (group));
        if ((int) index < first)
            return group;
    }
    return -1;
}

// An id counts only within the part's own group, so one that belongs to another part gives an
// empty name, as an unknown one does. Strings are built from pointer and length, so the catalogue
// text need not end in a null.
juce::String artistPresetName (int part, const juce::String& id)
{
    for (size_t i = 0; i < ulvo::presets.size(); ++i)
    {
        const auto& preset = ulvo::presets[i];
        if (presetGroup (i) == part && id == juce::String (preset.id.data(), preset.id.size()))
            return juce::String (preset.name.data(), preset.name.size());
    }
    return {};
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Colour colour, const juce::Font& font,
               juce::Rectangle<int> area, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
}
} // namespace

//==============================================================================
Actions::PartButton::PartButton (const juce::String& name, int glyphToDraw)
    : juce::Button (name), glyph (glyphToDraw)
{
    setWantsKeyboardFocus (true);
    // Toggling buttons flip their state before onClick runs, so the click handlers read the new
    // value. The close button has no state to keep.
    setClickingTogglesState (glyph != close);
}

// Icons are drawn on a 28 by 28 grid centred on (14, 14), which paintButton relies on when it
// scales and centres them. They contain open lines meant for stroking, not filling.
juce::Path Actions::PartButton::iconPath (int glyph, bool on)
{
    juce::Path p;
    switch (glyph)
    {
        case mute:
            p.startNewSubPath (5, 11);
            p.lineTo (9, 11); p.lineTo (14, 7); p.lineTo (14, 21); p.lineTo (9, 17); p.lineTo (5, 17);
            p.closeSubPath();
            if (on)
            {
                p.startNewSubPath (18, 10); p.lineTo (24, 18);
                p.startNewSubPath (24, 10); p.lineTo (18, 18);
            }
            else
            {
                p.startNewSubPath (18, 9); p.quadraticTo (23, 14, 18, 19);
                p.startNewSubPath (22, 6); p.quadraticTo (29, 14, 22, 22);
            }
            break;
        case lock:
            p.addRoundedRectangle (7.0f, 13.0f, 14.0f, 11.0f, 2.0f);
            p.startNewSubPath (10, 13);
            p.lineTo (10, 9);
            if (on)
            {
                // The closed shackle comes down to the body's top edge at y 13; the open one stops
                // at (21, 8), clear of it.
                p.cubicTo (10, 2, 18, 2, 18, 9);
                p.lineTo (18, 13);
            }
            else
            {
                p.cubicTo (10, 2, 20, 2, 21, 8);
            }
            p.startNewSubPath (14, 17); p.lineTo (14, 20);
            break;
        case close:
            p.startNewSubPath (9, 9); p.lineTo (19, 19);
            p.startNewSubPath (19, 9); p.lineTo (9, 19);
            break;
        default:
            p.addRoundedRectangle (6.0f, 6.0f, 16.0f, 16.0f, 2.0f);
            if (on)
            {
                p.startNewSubPath (9, 14); p.lineTo (13, 18); p.lineTo (20, 10);
            }
            break;
    }
    return p;
}

void Actions::PartButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto body = getLocalBounds().toFloat().reduced (1.0f);
    if (body.isEmpty())
        return;
    const bool on = getToggleState();
    const auto base = on ? skin::ActiveSkinPalette::storage().palette.menuAccent : juce::Colour (0xFF333332);
    if (over || on || glyph == close)
    {
        g.setColour (base.withAlpha (down ? 0.9f : (over ? 0.75f : 0.5f)));
        g.fillRoundedRectangle (body, 2.0f);
    }
    if (glyph == close)
    {
        g.setColour (juce::Colour (0xFF494946));
        g.drawRoundedRectangle (body, 2.0f, 1.0f);
    }

    // A 30 pixel button leaves a 28 pixel body, so one grid unit is one pixel and the icon shifts
    // by 1. The shorter side decides, which keeps the icon undistorted in an oblong button such as
    // the 34 by 30 toggles.
    const float unit = juce::jmin (body.getWidth(), body.getHeight()) / 28.0f;
    const auto grid = juce::AffineTransform::scale (unit)
                          .translated (body.getCentreX() - 14.0f * unit, body.getCentreY() - 14.0f * unit);
    auto icon = iconPath (glyph, on);
    g.setColour (juce::Colour (on ? 0xFF151513 : 0xFFD6D5CF));
    g.strokePath (icon, juce::PathStrokeType (1.6f * unit, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  grid);
}

//==============================================================================
Actions::Editor::Editor (Actions& owner, float cardScale)
    : actions (&owner), scale (cardScale)
{
    // The buttons must exist before setSize, which calls resized and dereferences them.
    for (int i = 0; i < 3; ++i)
    {
        const juce::String part (Controller::partName (i));
        muteButtons[(size_t) i] = std::make_unique<PartButton> ("Mute " + part, PartButton::mute);
        muteButtons[(size_t) i]->setComponentID ("one-note.part" + juce::String (i) + ".mute");
        lockButtons[(size_t) i] = std::make_unique<PartButton> ("Lock " + part + " sound", PartButton::lock);
        lockButtons[(size_t) i]->setComponentID ("one-note.part" + juce::String (i) + ".sound-lock");
    }
    patternToggle.setComponentID ("one-note.randomize.pattern");
    soundToggle.setComponentID ("one-note.randomize.sound");
    setComponentID ("quarmelo.one-note-editor");
    setSize (juce::roundToInt (designSize * scale), juce::roundToInt (designSize * scale));

    addAndMakeVisible (closeButton);
    for (int i = 0; i < 3; ++i)
    {
        addAndMakeVisible (*muteButtons[(size_t) i]);
        addAndMakeVisible (*lockButtons[(size_t) i]);
    }
    addAndMakeVisible (patternToggle);
    addAndMakeVisible (soundToggle);

    wireButtons();
    resized();
    refresh();
    startTimerHz (2);
}

Actions::Editor::~Editor() = default;

void Actions::Editor::wireButtons()
{
    closeButton.onClick = [this] { closeEnclosingBox(); };
    for (int i = 0; i < 3; ++i)
    {
        wirePartToggle (*muteButtons[(size_t) i], [i] (Controller& engine, bool on) { engine.setMuted (i, on); });
        wirePartToggle (*lockButtons[(size_t) i], [i] (Controller& engine, bool on) { engine.setSoundLocked (i, on); });
    }
    patternToggle.onClick = [this] { patternClicked(); };
    soundToggle.onClick = [this] { soundClicked(); };
}

void Actions::Editor::wirePartToggle (PartButton& button, std::function<void (Controller&, bool)> apply)
{
    button.onClick = [this, &button, apply = std::move (apply)]
    {
        if (actions == nullptr)
            return;
        // The change runs as one undo step, and refresh then reads the engine back in case it
        // holds something other than what the button shows.
        actions->edit ([&] { apply (actions->controller, button.getToggleState()); });
        refresh();
    };
}

// The dice always changes something: pattern only, sound only or both.
void Actions::Editor::patternClicked()
{
    if (actions == nullptr)
        return;
    actions->diceRandomizesPattern = patternToggle.getToggleState();
    // Switching the pattern off with sound already off turns sound on, if there is a callback for
    // it. Without one, sound stays false and the next test puts the pattern back on, so the click
    // has no lasting effect.
    if (! actions->diceRandomizesPattern && ! actions->diceRandomizesSound)
        actions->diceRandomizesSound = static_cast<bool> (actions->randomizeSynthSound);
    if (! actions->diceRandomizesSound)
        actions->diceRandomizesPattern = true;
    diceScopeChanged();
}

void Actions::Editor::soundClicked()
{
    if (actions == nullptr)
        return;
    actions->diceRandomizesSound = soundToggle.getToggleState();
    // Sound off forces the pattern on, so the two flags cannot both end up false here.
    if (! actions->diceRandomizesSound)
        actions->diceRandomizesPattern = true;
    diceScopeChanged();
}

void Actions::Editor::diceScopeChanged()
{
    // The callback runs once both flags are settled; refresh then corrects the toggles, since a
    // click may have changed the other flag or been reversed.
    if (actions->onDiceScopeChanged)
        actions->onDiceScopeChanged (actions->diceRandomizesPattern, actions->diceRandomizesSound);
    refresh();
}

void Actions::Editor::closeEnclosingBox()
{
    // dismiss() closes through a posted message, so this may be called from a button inside the
    // box.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}

void Actions::Editor::resized()
{
    const auto place = [this] (juce::Component& c, float x, float y, float w, float h)
    {
        // At scale 0.6 the close button's (295, 15, 30, 30) becomes (177, 9, 18, 18).
        c.setBounds (juce::Rectangle<float> (x, y, w, h).transformedBy (juce::AffineTransform::scale (scale))
                         .toNearestInt());
    };
    place (closeButton, 295, 15, 30, 30);
    for (int i = 0; i < 3; ++i)
    {
        place (*muteButtons[(size_t) i], 157, 115.0f + 48.0f * (float) i, 34, 30);
        place (*lockButtons[(size_t) i], 263, 115.0f + 48.0f * (float) i, 34, 30);
    }
    place (patternToggle, 16, 293, 30, 30);
    place (soundToggle, 170, 293, 30, 30);
}

bool Actions::Editor::midiOnly() const
{
    return actions != nullptr && actions->controller.midiOnlySounds();
}

void Actions::Editor::refresh()
{
    if (actions == nullptr)
    {
        closeEnclosingBox();
        return;
    }
    // Without dontSendNotification, writing the state back would act as a click and run the
    // handlers again.
    patternToggle.setToggleState (actions->diceRandomizesPattern, juce::dontSendNotification);
    soundToggle.setToggleState (actions->diceRandomizesSound, juce::dontSendNotification);
    soundToggle.setEnabled (static_cast<bool> (actions->randomizeSynthSound));

    const bool onlyMidi = midiOnly();
    // Labels come first because the mute tooltips below are built from them.
    refreshSoundLabels (onlyMidi);
    auto& engine = actions->controller;
    for (int i = 0; i < 3; ++i)
    {
        auto& mute = *muteButtons[(size_t) i];
        auto& lock = *lockButtons[(size_t) i];
        mute.setToggleState (engine.muted (i), juce::dontSendNotification);
        lock.setToggleState (engine.soundLocked (i), juce::dontSendNotification);
        lock.setVisible (! onlyMidi);
        mute.setTooltip (soundLabels[(size_t) i] + (mute.getToggleState() ? " - muted" : " - audible"));
        lock.setTooltip (lock.getToggleState() ? "Keep this sound on the next roll"
                                               : "Allow this sound to change on the next roll");
    }
    repaint();
}

// Expects a live owner, which refresh has checked. Labels start with a fallback: a fixed text in
// MIDI-only mode, else the engine's sound index plus one, so index 0 reads "Legacy sound 1".
void Actions::Editor::refreshSoundLabels (bool onlyMidi)
{
    auto& engine = actions->controller;
    for (int i = 0; i < 3; ++i)
        soundLabels[(size_t) i] = onlyMidi ? juce::String ("Selected preset")
                                           : "Legacy sound " + juce::String (engine.soundIndex (i) + 1);
    if (onlyMidi)
        return;

    // Names are looked up only for a saved state with bank version 1. Unparsable text gives no
    // object and a missing version reads as 0; both leave the legacy labels in place.
    const auto state = juce::JSON::parse (engine.saveState());
    if (! state.isObject() || (int) state.getProperty ("soundBankVersion", 0) != 1)
        return;
    const auto ids = state.getProperty ("soundPresetIds", {});
    for (int i = 0; i < 3; ++i)
    {
        // A missing or short id list, or an id unknown for this part, ends as "No sound selected".
        const auto name = ids.isArray() && i < ids.size() ? artistPresetName (i, ids[i].toString()) : juce::String();
        soundLabels[(size_t) i] = name.isNotEmpty() ? name : juce::String ("No sound selected");
    }
}

juce::String Actions::Editor::subtitle() const
{
    return midiOnly() ? "Choose what the dice changes below." : "Legacy sound mode: choose a preset to update.";
}

juce::String Actions::Editor::shownLabel (const juce::String& label)
{
    // 126 is the width of the label area in paint and the font is the same, so the text is
    // shortened to what fits there.
    return ui::ellipsizedArtworkText (label, ui::menuFont (7, false), 126.0f);
}

void Actions::Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xFF121211));
    // From here on coordinates are design units. The child buttons are not affected, since they
    // paint within their own bounds set by resized.
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setColour (juce::Colour (0xFF454541));
    g.drawRoundedRectangle (0.5f, 0.5f, 343.0f, 343.0f, 3.0f, 1.0f);

    const bool onlyMidi = midiOnly();
    const juce::Colour caption (0xFFD5D6CC);
    drawText (g, "ONE NOTE ENGINE", juce::Colour (0xFFE0DFD8), ui::artworkFont (10, 0), { 50, 21, 244, 22 },
              juce::Justification::centred);
    g.setColour (juce::Colour (0xFF96988F));
    g.setFont (ui::menuFont (8, false));
    g.drawFittedText (subtitle(), { 20, 54, 304, 32 }, juce::Justification::centredLeft, 2, 1.0f);
    drawText (g, "PART", caption, ui::artworkFont (7, 0), { 20, 91, 128, 16 }, juce::Justification::centredLeft);
    drawText (g, "MUTE", caption, ui::artworkFont (7, 0), { 150, 91, 48, 16 }, juce::Justification::centred);
    if (! onlyMidi)
        drawText (g, "LOCK SOUND", caption, ui::artworkFont (7, 0), { 232, 91, 96, 16 }, juce::Justification::centred);

    g.setColour (juce::Colour (0xFF494946));
    g.drawHorizontalLine (260, 20.0f, 324.0f);
    drawText (g, "DICE RANDOMIZES", caption, ui::artworkFont (7, 0), { 20, 269, 304, 18 }, juce::Justification::centred);
    // The toggle state feeds the font, so a changed flag needs the repaint at the end of refresh.
    drawText (g, "PATTERN", caption, ui::menuFont (8, patternToggle.getToggleState()), { 49, 299, 113, 18 },
              juce::Justification::centredLeft);
    drawText (g, "SYNTH SOUND", caption, ui::menuFont (8, soundToggle.getToggleState()), { 203, 299, 121, 18 },
              juce::Justification::centredLeft);

    for (int i = 0; i < 3; ++i)
    {
        // The last row is offset by 96, so its name starts at 212 and its sound label, ending at
        // 245, stays above the line at 260.
        const int row = 48 * i;
        drawText (g, juce::String (Controller::partName (i)).toUpperCase(), juce::Colour (0xFFD3D4CD),
                  ui::menuFont (8, false), { 20, 116 + row, 126, 17 }, juce::Justification::centredLeft);
        drawText (g, shownLabel (soundLabels[(size_t) i]), juce::Colour (0xFF94968E), ui::menuFont (7, false), { 20, 133 + row, 126, 16 }, juce::Justification::centredLeft);
    }
}
} // namespace vornith::onenote

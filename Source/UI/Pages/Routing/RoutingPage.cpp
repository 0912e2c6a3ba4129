/*
 * Ties route buttons, keyboards and note menus to controls of the model, counting oscillators from
 * 1 and display columns from 0. An edit writes normalised values inside gestures on its controls,
 * and the whole page is then read back from the model without notifications, so the read-back
 * cannot start another edit. Widgets keep fixed places on a canvas whose transform alone changes
 * on a resize. The fixed texts become outlines once, at construction.
 */
#include "UI/Pages/Routing/RoutingPage.h"

#include "UI/Look/DarkPalette.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace vornith::ui
{
namespace
{
    using vornith::preview::Control;

    // Canvas units: columns 178 apart leave gaps of 12 between buttons 166 wide, and rows 39 apart
    // leave 5 between buttons 34 high.
    constexpr int routeColumnX[5] { 100, 278, 456, 634, 812 };
    constexpr int routeRowY[3] { 62, 101, 140 };
    constexpr int keyboardY[3] { 286, 339, 392 };

    const char* const keyboardTooltip = "Drag across keys to select this oscillator's inclusive range. C4 = MIDI 60. "
                                        "Pitch shifts do not change the input range.";
    const char* const noteMenuTooltip = "Inclusive key range. C4 = MIDI 60. Low above high mutes this oscillator.";

    juce::String oscillatorText (const char* prefix, int oscillator, const char* suffix)
    {
        return juce::String (prefix) + juce::String (oscillator) + suffix;
    }
} // namespace

// Each oscillator has five consecutive indexes, starting at 417, 422 and 427. The second argument
// is an effect id, so a display column must go through slots first.
Control RoutingPage::routeControl (int oscillator, std::size_t effect) noexcept
{
    return preview::controlAt (417 + 5 * (std::size_t) (oscillator - 1) + effect);
}

// Low and high keys alternate, hence the step of 2: the low ones are 436, 438 and 440, each
// followed by its high one.
Control RoutingPage::lowKeyControl (int oscillator) noexcept
{
    return preview::controlAt (436 + 2 * (std::size_t) (oscillator - 1));
}

Control RoutingPage::highKeyControl (int oscillator) noexcept
{
    return preview::controlAt (437 + 2 * (std::size_t) (oscillator - 1));
}

// A value written as n / 127 comes back as n. A value of 0.5 gives 63.5 and so 64, the even
// neighbour; values outside 0 to 1 end at note 0 or 127.
int RoutingPage::noteOfValue (float normalisedValue) noexcept
{
    // The default rounding mode rounds halves to even.
    return juce::jlimit (0, 127, (int) std::nearbyint (normalisedValue * 127.0f));
}

// The tighter direction decides: 1048 x 510 gives 1, while 548 x 510 gives 0.5 from its width. The
// floor keeps the scale positive on a page without a size, where the fit would be negative.
float RoutingPage::canvasScaleFor (int width, int height) noexcept
{
    return std::max (std::min ((float) (width - 48) / (float) canvasWidth, (float) (height - 40) / (float) canvasHeight),
                     0.1f);
}

// The scale is applied first, so the translation is in page pixels: at 1048 x 510 the canvas
// starts at 24, 20.
juce::AffineTransform RoutingPage::canvasTransformFor (int width, int height) noexcept
{
    const float s = canvasScaleFor (width, height);
    return juce::AffineTransform::scale (s).translated (((float) width - canvasWidth * s) / 2.0f,
                                                        ((float) height - canvasHeight * s) / 2.0f);
}

juce::Rectangle<int> RoutingPage::routeButtonArea (int oscillator, int column) noexcept
{
    return { routeColumnX[column], routeRowY[oscillator - 1], 166, 34 };
}

// The last argument is the octave number of middle C, so note 0 is C-1, note 60 is C4 and note 127
// is G9.
juce::String RoutingPage::noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

//==============================================================================
RoutingPage::RoutingPage (vornith::preview::UiModel& uiModel)
    : model (uiModel)
{
    setOpaque (true);
    canvas.setLookAndFeel (&look);
    canvas.onPaint = [this] (juce::Graphics& g) { paintCanvas (g); };
    canvas.setBounds (0, 0, canvasWidth, canvasHeight);
    addAndMakeVisible (canvas);

    buildRouteButtons();
    buildKeyboards();
    buildPresetButtons();
    buildCanvasTexts();
    // Runs last because it selects menu items by id, so the menus must already be filled.
    refreshFromModel();
}

RoutingPage::~RoutingPage()
{
    // A page closed in the middle of a key drag must not leave the key
    // controls' gestures open behind it.
    for (auto& keys : keyRanges)
        keys.endDrag();
    // look is declared after canvas and therefore destroyed before it, so the canvas must let go
    // of it here.
    canvas.setLookAndFeel (nullptr);
}

void RoutingPage::buildRouteButtons()
{
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        for (int column = 0; column < 5; ++column)
        {
            auto& button = routeButton (oscillator, column);
            const auto name = oscillatorText ("Oscillator ", oscillator, " to ") + columnNames[column];
            button.setName (name);
            button.setTooltip (name);
            button.onClick = [this, oscillator, column] { routeClicked (oscillator, column); };
            button.setBounds (routeButtonArea (oscillator, column));
            canvas.addAndMakeVisible (button);
        }
    }
}

void RoutingPage::buildKeyboards()
{
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        auto& keys = keyRange (oscillator);
        const auto low = lowKeyControl (oscillator);
        const auto high = highKeyControl (oscillator);
        keys.setComponentID (oscillatorText ("routing.osc", oscillator, ".keyboard"));
        keys.setTooltip (keyboardTooltip);
        // Each change writes both ends of the range, so both gestures stay open for the whole
        // drag.
        keys.onDragStarted = [this, low, high]
        {
            model.beginControlGesture (low);
            model.beginControlGesture (high);
        };
        keys.onDragEnded = [this, low, high]
        {
            model.endControlGesture (low);
            model.endControlGesture (high);
        };
        keys.onRangeChanged = [this, low, high] (int lowNote, int highNote)
        {
            model.setNormalizedValue (low, (float) lowNote / 127.0f);
            model.setNormalizedValue (high, (float) highNote / 127.0f);
            refreshFromModel();
        };
        const int y = keyboardY[oscillator - 1];
        keys.setBounds (100, y, 690, 40);
        canvas.addAndMakeVisible (keys);

        buildNoteMenu (lowMenu (oscillator), oscillator, false);
        buildNoteMenu (highMenu (oscillator), oscillator, true);
        lowMenu (oscillator).setBounds (806, y + 6, 86, 28);
        highMenu (oscillator).setBounds (900, y + 6, 86, 28);
    }
}

void RoutingPage::buildNoteMenu (juce::ComboBox& menu, int oscillator, bool high)
{
    menu.setName (oscillatorText ("Oscillator ", oscillator, high ? " highest key" : " lowest key"));
    menu.setComponentID (oscillatorText ("routing.osc", oscillator, high ? ".key.high" : ".key.low"));
    menu.setTooltip (noteMenuTooltip);
    // Ids are the note plus 1 because a ComboBox uses 0 for no selection: note 60 has id 61.
    // noteChosen() and refreshFromModel() rely on the same shift.
    for (int note = 0; note < 128; ++note)
        menu.addItem (noteName (note), note + 1);

    const auto control = high ? highKeyControl (oscillator) : lowKeyControl (oscillator);
    menu.onChange = [this, &menu, control] { noteChosen (menu, control); };
    canvas.addAndMakeVisible (menu);
}

void RoutingPage::buildPresetButtons()
{
    allNotes.setComponentID ("routing.all-notes");
    allNotes.onClick = [this] { setRanges (false); };
    allNotes.setBounds (700, 218, 120, 28);
    canvas.addAndMakeVisible (allNotes);

    split.setComponentID ("routing.one-note-split");
    // The dashes need fromUTF8, as a juce::String built from a plain char pointer expects ASCII.
    // The text spells out splitNotes in setRanges(), so the two must change together.
    split.setTooltip (juce::String::fromUTF8 ("OSC 1: C-1\u2013B2; OSC 2: C3\u2013B4; OSC 3: C5\u2013G9. "
                                              "Adjust each range as needed."));
    split.onClick = [this] { setRanges (true); };
    split.setBounds (832, 218, 158, 28);
    canvas.addAndMakeVisible (split);
}

//==============================================================================
void RoutingPage::oneGesture (Control control, float value)
{
    model.beginControlGesture (control);
    model.setNormalizedValue (control, value);
    model.endControlGesture (control);
}

// The button has already toggled when this runs, so its state is the new one. SAT on oscillator 1
// is column 0, which slots turns into effect 2 and so control 419.
void RoutingPage::routeClicked (int oscillator, int column)
{
    const bool on = routeButton (oscillator, column).getToggleState();
    oneGesture (routeControl (oscillator, slots[column]), on ? 1.0f : 0.0f);
    refreshFromModel();
}

void RoutingPage::noteChosen (juce::ComboBox& menu, Control control)
{
    // With nothing selected the id is 0, which would otherwise be written as note -1.
    const int id = menu.getSelectedId();
    if (id < 1)
        return;
    oneGesture (control, (float) (id - 1) / 127.0f);
    refreshFromModel();
}

void RoutingPage::setRanges (bool splitKeys)
{
    // Low and high notes in turn for oscillators 1 to 3. The split ranges meet at 47 and 48 and at
    // 71 and 72, so each note belongs to exactly one oscillator.
    constexpr int full[6] { 0, 127, 0, 127, 0, 127 };
    constexpr int splitNotes[6] { 0, 47, 48, 71, 72, 127 };
    const auto& notes = splitKeys ? splitNotes : full;

    // Must keep the order of the note tables, as values are matched by position: slot 2 is
    // oscillator 2's low key and gets 48 in the split.
    std::array<Control, 6> controls;
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        controls[(std::size_t) (oscillator - 1) * 2] = lowKeyControl (oscillator);
        controls[(std::size_t) (oscillator - 1) * 2 + 1] = highKeyControl (oscillator);
    }

    // All six gestures stay open until every value is set, so the preset
    // becomes one undo step.
    for (const auto control : controls)
        model.beginControlGesture (control);
    for (std::size_t i = 0; i < controls.size(); ++i)
        model.setNormalizedValue (controls[i], (float) notes[i] / 127.0f);
    for (const auto control : controls)
        model.endControlGesture (control);
    refreshFromModel();
}

// The buttons and menus are set without notification; otherwise a menu's onChange would reach
// noteChosen(), which writes to the model and calls this again.
void RoutingPage::refreshFromModel()
{
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        for (int column = 0; column < 5; ++column)
        {
            const bool on = model.getNormalizedValue (routeControl (oscillator, slots[column])) >= 0.5f;
            routeButton (oscillator, column).setToggleState (on, juce::dontSendNotification);
        }

        const int low = noteOfValue (model.getNormalizedValue (lowKeyControl (oscillator)));
        const int high = noteOfValue (model.getNormalizedValue (highKeyControl (oscillator)));
        keyRange (oscillator).setRange (low, high);
        lowMenu (oscillator).setSelectedId (low + 1, juce::dontSendNotification);
        highMenu (oscillator).setSelectedId (high + 1, juce::dontSendNotification);
    }
}

//==============================================================================
void RoutingPage::resized()
{
    // The canvas bounds stay as they are, so neither the widgets nor the text outlines need a new
    // layout.
    canvas.setTransform (canvasTransformFor (getWidth(), getHeight()));
}

void RoutingPage::paint (juce::Graphics& g)
{
    g.fillAll (dark::ground);
}

// Appends without clearing, so it must run only once; a second call would paint each text twice.
void RoutingPage::buildCanvasTexts()
{
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    auto add = [this] (const juce::String& text, float size, juce::Rectangle<float> area, juce::Justification justification,
                       juce::Colour colour)
    {
        canvasTexts.push_back ({ menuTextPath (text, artworkFont (size, printedFace), area, justification), colour });
    };

    add ("OSCILLATOR FX ROUTING", 18.0f, { 0, 0, 700, 28 }, left, dark::ink);
    add ("OSCILLATOR KEY RANGES", 18.0f, { 0, 218, 670, 28 }, left, dark::ink);
    for (int column = 0; column < 5; ++column)
        add (columnNames[column], 12.0f, { (float) routeColumnX[column], 32, 166, 26 }, centred, dark::ink);
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        const auto name = oscillatorText ("OSC ", oscillator, "");
        add (name, 12.0f, { 0, (float) routeRowY[oscillator - 1], 88, 34 }, left, dark::ink);
        add (name, 12.0f, { 0, (float) keyboardY[oscillator - 1], 88, 34 }, left, dark::ink);
    }
    add ("Drag keys to set the range. C4 = MIDI 60. Overlaps layer oscillators.", 8.5f, { 100, 254, 690, 23 }, left,
         dark::coolGrey);
    add ("LOW", 8.5f, { 806, 256, 86, 22 }, centred, dark::coolGrey);
    add ("HIGH", 8.5f, { 900, 256, 86, 22 }, centred, dark::coolGrey);
    add ("FX use the pedal settings and order. All Notes restores the full keyboard for every oscillator.", 8.5f,
         { 100, 439, 890, 24 }, left, dark::coolGrey);
}

// Runs in the canvas's own paint, before its children are drawn, so widgets lie on top of the
// texts.
void RoutingPage::paintCanvas (juce::Graphics& g)
{
    for (const auto& text : canvasTexts)
    {
        g.setColour (text.colour);
        g.fillPath (text.outline);
    }
}
} // namespace vornith::ui

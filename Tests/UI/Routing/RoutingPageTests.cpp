// The oscillator routing page against a recording model: which control each
// widget edits, the gestures every click, menu choice, preset and key drag
// makes, the canvas scaling, the keyboard's geometry and picture, and a page
// closed in the middle of a drag.

#include "AllocationCounter.h"
#include "MessagePump.h"
#include "RecordingModel.h"
#include "SyntheticMouse.h"

#include "State/Parameters/ParameterTables.h"
#include "UI/Pages/Routing/RoutingPage.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quarmelo::test::RecordingModel;
using vornith::preview::Control;
using vornith::ui::RoutingPage;
using Call = RecordingModel::Call;

// The recorded calls identify a control by its plain index, so expected calls are built from this
// number.
int number (Control control)
{
    return (int) vornith::preview::indexOf (control);
}

std::string controlIdOf (Control control)
{
    return std::string (vornith::preview::controlIds[vornith::preview::indexOf (control)]);
}

struct RoutingPageRig : ::testing::Test
{
    void SetUp() override { page = std::make_unique<RoutingPage> (model); }

    /** The centre of a note's key, low enough to miss the black keys for a white one. */
    juce::Point<float> keyCentre (RoutingPage::KeyRange& keys, int note)
    {
        const auto key = RoutingPage::KeyRange::keyBounds (note, (float) keys.getWidth(), (float) keys.getHeight());
        return { key.getCentreX(), RoutingPage::KeyRange::isBlack (note) ? key.getCentreY() : key.getBottom() - 2.0f };
    }

    // The page works on this model, so the model is declared first and outlives it; a page
    // destroyed mid-drag still has somewhere to send its closing gestures.
    RecordingModel model;
    std::unique_ptr<RoutingPage> page;
};

//==============================================================================
TEST (RoutingPageControls, EveryWidgetEditsTheParameterItIsNamedFor)
{
    // The order of the effect numbers, 0 delay to 4 mod. The page's columns run in a different
    // order, so a column must go through RoutingPage::slots before it is used as an effect number.
    const char* const effects[5] { "delay", "reverb", "sat", "lofi", "mod" };
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        const auto prefix = "osc" + std::to_string (oscillator);
        for (std::size_t effect = 0; effect < 5; ++effect)
            EXPECT_EQ (controlIdOf (RoutingPage::routeControl (oscillator, effect)), prefix + ".fx." + effects[effect]);
        EXPECT_EQ (controlIdOf (RoutingPage::lowKeyControl (oscillator)), prefix + ".key.low");
        EXPECT_EQ (controlIdOf (RoutingPage::highKeyControl (oscillator)), prefix + ".key.high");
    }
}

TEST (RoutingPageControls, NotesAreStoredAsNoteOver127AndReadBackToTheNearest)
{
    // Dividing by 127 is not exact in floating point, so every one of the 128 notes is sent there
    // and back to show that none slips to a neighbour.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (RoutingPage::noteOfValue ((float) note / 127.0f), note);
    // Values outside 0 to 1 are held at the lowest and highest note.
    EXPECT_EQ (RoutingPage::noteOfValue (-0.5f), 0);
    EXPECT_EQ (RoutingPage::noteOfValue (2.0f), 127);
    EXPECT_EQ (RoutingPage::noteOfValue (0.5f / 127.0f), 0);   // 0.5 rounds to the even 0
    EXPECT_EQ (RoutingPage::noteOfValue (1.5f / 127.0f), 2);   // 1.5 rounds to the even 2
}

TEST (RoutingPageControls, NoteNamesPutMiddleCAtC4)
{
    // The octave is the note divided by 12, less one: 60 gives 5 - 1 = 4, and 127 gives 10 - 1 = 9
    // with 7 semitones left over, which is G.
    EXPECT_EQ (RoutingPage::noteName (0), "C-1");
    EXPECT_EQ (RoutingPage::noteName (60), "C4");
    EXPECT_EQ (RoutingPage::noteName (61), "C#4");
    EXPECT_EQ (RoutingPage::noteName (127), "G9");
}

//==============================================================================
TEST_F (RoutingPageRig, TheCanvasIsScaledIntoThePageAndCentred)
{
    struct Case { int w, h; float scale; };
    // The first three follow the width, (w - 48) / 1000: 1344 gives 1.296, 1048 gives 1 and 548
    // gives 0.5. A width of 40 would come out negative, so the scale stops at 0.1.
    for (const auto& c : { Case { 1344, 700, 1.296f }, Case { 1048, 510, 1.0f }, Case { 548, 1000, 0.5f },
                           Case { 40, 30, 0.1f } })
    {
        EXPECT_NEAR (RoutingPage::canvasScaleFor (c.w, c.h), c.scale, 1e-6f) << c.w << " x " << c.h;
    }

    page->setBounds (0, 0, 1344, 700);
    // Maps the canvas back into page coordinates, so scale and offset are checked together. The
    // 1296 wide canvas leaves 48 of 1344, or 24 on each side; its height of 609.12 leaves 45.44
    // above and below.
    const auto shown = page->getLocalArea (&page->getCanvas(), page->getCanvas().getLocalBounds().toFloat());
    EXPECT_NEAR (shown.getWidth(), 1296.0f, 1e-3f);
    EXPECT_NEAR (shown.getHeight(), 470.0f * 1.296f, 1e-3f);
    EXPECT_NEAR (shown.getX(), 24.0f, 1e-3f);
    EXPECT_NEAR (shown.getY(), (700.0f - 470.0f * 1.296f) / 2.0f, 1e-3f);
}

TEST_F (RoutingPageRig, ColumnsReadSatLofiModDelayReverb)
{
    const char* const names[5] { "SAT", "LOFI", "MOD", "DELAY", "REVERB" };
    const std::size_t effects[5] { 2, 3, 4, 0, 1 };
    for (int column = 0; column < 5; ++column)
    {
        // The slots table turns a column into an effect number: column 3, for example, is effect
        // 0, the delay.
        EXPECT_EQ (RoutingPage::slots[column], effects[column]);
        auto& button = page->routeButton (2, column);
        EXPECT_EQ (button.getName(), juce::String ("Oscillator 2 to ") + names[column]);
        EXPECT_EQ (button.getTooltip(), button.getName());
        // Buttons are 166 wide and 178 apart, which leaves gaps of 12; the last one starts at 100
        // + 4 * 178 = 812. These are canvas coordinates, before scaling.
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (100 + 178 * column, 101, 166, 34));
    }
}

TEST_F (RoutingPageRig, ARouteButtonClickIsOneGestureThatTogglesTheRoute)
{
    // Effect 0 is the delay, which sits in column 3; that is why the button below is asked for
    // with a 3.
    const auto delay = number (RoutingPage::routeControl (2, 0));
    model.store (RoutingPage::routeControl (2, 0), 0.0f);
    page->refreshFromModel();
    auto& button = page->routeButton (2, 3);
    ASSERT_FALSE (button.getToggleState());

    button.triggerClick();
    // triggerClick() is asynchronous, so the model has recorded nothing until the queue is pumped.
    quarmelo::test::dispatchPendingMessages();
    // The set must lie between begin and end, and there is just one of each, so that a host
    // recording automation sees the click as a single edit.
    EXPECT_EQ (model.gestureCalls(), (std::vector<Call> { RecordingModel::begin (delay), RecordingModel::set (delay, 1.0f), RecordingModel::end (delay) }));
    EXPECT_TRUE (button.getToggleState());

    // Forgets the first click's calls, so the second is compared on its own.
    model.calls.clear();
    button.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (model.gestureCalls(), (std::vector<Call> { RecordingModel::begin (delay), RecordingModel::set (delay, 0.0f), RecordingModel::end (delay) }));
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (RoutingPageRig, TheRefreshShowsWhatTheModelHolds)
{
    model.store (RoutingPage::routeControl (3, 4), 0.5f);   // on from one half up
    model.store (RoutingPage::routeControl (3, 1), 0.49f);
    model.store (RoutingPage::lowKeyControl (3), 60.0f / 127.0f);
    model.store (RoutingPage::highKeyControl (3), 67.0f / 127.0f);
    page->refreshFromModel();

    // Effect 4 appears in column 2 and effect 1 in column 4, so this also checks the mapping on
    // the way from model to page.
    EXPECT_TRUE (page->routeButton (3, 2).getToggleState());    // MOD
    EXPECT_FALSE (page->routeButton (3, 4).getToggleState());   // REVERB
    EXPECT_EQ (page->keyRange (3).getLow(), 60);
    EXPECT_EQ (page->keyRange (3).getHigh(), 67);
    EXPECT_EQ (page->lowMenu (3).getText(), "C4");
    EXPECT_EQ (page->highMenu (3).getText(), "G4");
    // Showing a value must not write it back. A refresh that moved the widgets with notification
    // would turn up here as an edit nobody made.
    EXPECT_TRUE (model.gestureCalls().empty());
}

TEST_F (RoutingPageRig, ARefreshOfAnUnchangedModelAllocatesNothing)
{
    // The first refresh may still have widgets to update; only the repeats, with nothing changed,
    // have to be free of allocations.
    page->refreshFromModel();
    quarmelo::test::ScopedAllocationCounter counter;
    for (int tick = 0; tick < 30; ++tick)
        page->refreshFromModel();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST_F (RoutingPageRig, NoteMenusListEveryNoteAndWriteTheChosenOne)
{
    auto& menu = page->lowMenu (2);
    EXPECT_EQ (menu.getComponentID(), "routing.osc2.key.low");
    EXPECT_EQ (page->highMenu (2).getComponentID(), "routing.osc2.key.high");
    EXPECT_EQ (menu.getName(), "Oscillator 2 lowest key");
    ASSERT_EQ (menu.getNumItems(), 128);
    EXPECT_EQ (menu.getItemText (0), "C-1");
    // Item ids are the note plus one, because a combo box uses id 0 for no selection.
    EXPECT_EQ (menu.getItemId (0), 1);
    EXPECT_EQ (menu.getItemText (127), "G9");

    // Id 61 is note 60. The synchronous notification runs the page's handler before the call
    // returns, so no messages need pumping.
    menu.setSelectedId (61, juce::sendNotificationSync);
    const auto low = number (RoutingPage::lowKeyControl (2));
    EXPECT_EQ (model.gestureCalls(), (std::vector<Call> { RecordingModel::begin (low), RecordingModel::set (low, 60.0f / 127.0f), RecordingModel::end (low) }));
    // The keyboard follows the menu at once, without waiting for the next refresh.
    EXPECT_EQ (page->keyRange (2).getLow(), 60);
}

TEST_F (RoutingPageRig, OneNoteSplitAndAllNotesSetTheSixKeysInOneGestureEach)
{
    page->splitButton().triggerClick();
    quarmelo::test::dispatchPendingMessages();

    // Lowest and highest key of each oscillator in turn: 0 to 47, 48 to 71 and 72 to 127. The
    // ranges meet without gap or overlap, so every note plays exactly one oscillator.
    const int notes[6] { 0, 47, 48, 71, 72, 127 };
    std::vector<Call> expected;
    // All six gestures open before the first value is set and close after the last, so the changes
    // overlap as one edit instead of arriving as six separate ones.
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
        for (const auto control : { RoutingPage::lowKeyControl (oscillator), RoutingPage::highKeyControl (oscillator) })
            expected.push_back (RecordingModel::begin (number (control)));
    // Even entries are low keys and odd ones high keys, with i / 2 + 1 as the oscillator: i = 3 is
    // the high key of oscillator 2, note 71.
    for (int i = 0; i < 6; ++i)
        expected.push_back (RecordingModel::set (number (i % 2 == 0 ? RoutingPage::lowKeyControl (i / 2 + 1)
                                                          : RoutingPage::highKeyControl (i / 2 + 1)),
                                       (float) notes[i] / 127.0f));
    // The first six entries are the begins, so their targets are read back to end the gestures in
    // the order they were opened.
    for (int i = 0; i < 6; ++i)
        expected.push_back (RecordingModel::end (expected[(std::size_t) i].target));
    EXPECT_EQ (model.gestureCalls(), expected);

    const char* const shown[6] { "C-1", "B2", "C3", "B4", "C5", "G9" };
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        EXPECT_EQ (page->lowMenu (oscillator).getText(), shown[(oscillator - 1) * 2]);
        EXPECT_EQ (page->highMenu (oscillator).getText(), shown[(oscillator - 1) * 2 + 1]);
    }

    page->allNotesButton().triggerClick();
    quarmelo::test::dispatchPendingMessages();
    for (int oscillator = 1; oscillator <= 3; ++oscillator)
    {
        EXPECT_EQ (model.getNormalizedValue (RoutingPage::lowKeyControl (oscillator)), 0.0f);
        EXPECT_EQ (model.getNormalizedValue (RoutingPage::highKeyControl (oscillator)), 1.0f);
        EXPECT_EQ (page->highMenu (oscillator).getText(), "G9");
    }
    // Neither preset may leave a gesture open, as the model would then count that control as still
    // being held.
    EXPECT_EQ (model.openGestures(), 0);
}

//==============================================================================
TEST_F (RoutingPageRig, KeysSpreadTheHundredAndTwentyEightNotesOverSeventyFiveWhiteKeys)
{
    // At this width each white key is exactly 10 wide. There are 75: ten octaves of 7, then the 5
    // from C9 to G9.
    const float w = 750.0f, h = 40.0f;
    EXPECT_EQ (RoutingPage::KeyRange::keyBounds (0, w, h), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 40.0f));
    const auto cSharp = RoutingPage::KeyRange::keyBounds (1, w, h);
    // A black key is centred on the border between its white neighbours, here x 10. It is 0.62 of
    // a white key wide, so it runs from 6.9 to 13.1, and it is 0.62 of the height.
    EXPECT_NEAR (cSharp.getX(), 6.9f, 1e-5f);
    EXPECT_NEAR (cSharp.getWidth(), 6.2f, 1e-5f);
    EXPECT_NEAR (cSharp.getHeight(), 24.8f, 1e-5f);
    EXPECT_EQ (RoutingPage::KeyRange::keyBounds (60, w, h).getX(), 350.0f);   // 35 white notes below C4
    EXPECT_EQ (RoutingPage::KeyRange::keyBounds (127, w, h).getRight(), 750.0f);
}

TEST_F (RoutingPageRig, NoteAtPrefersBlackKeysAndFallsBackToTheWhiteKeyUnderX)
{
    auto& keys = page->keyRange (1);
    ASSERT_EQ (keys.getBounds(), juce::Rectangle<int> (100, 286, 690, 40));
    // One white key is 9.2 wide here. C4 is white key number 35 counted from 0, so it spans 35 * k
    // to 36 * k, and the key of C#4 lies across 36 * k, reaching about 2.9 to either side.
    const float k = 690.0f / 75.0f;
    struct Case { float x, y; int note; };
    for (const auto& c : { Case { 35 * k + 1.0f, 5.0f, 60 },     // C4 beside C#4's key
                           Case { 36 * k - 1.0f, 5.0f, 61 },     // C#4 over the C4/D4 border
                           Case { 36 * k - 1.0f, 35.0f, 60 },    // below the black key: C4
                           Case { 36 * k + 1.0f, 80.0f, 62 },    // below the keyboard: D4 under x
                           Case { -30.0f, 20.0f, 0 },            // left of the keyboard
                           Case { 900.0f, 20.0f, 127 } })        // right of it
    {
        EXPECT_EQ (keys.noteAt ({ c.x, c.y }), c.note) << c.x << ", " << c.y;
    }
}

TEST_F (RoutingPageRig, ADragFromG4DownToC4SelectsSixtyToSixtySevenInOneGesturePair)
{
    auto& keys = page->keyRange (1);
    const auto low = number (RoutingPage::lowKeyControl (1));
    const auto high = number (RoutingPage::highKeyControl (1));
    quarmelo::test::SyntheticMouse mouse (keys);

    const auto g4 = keyCentre (keys, 67);
    mouse.press (g4);
    // dragTo() takes an offset from the press point, not a position, so the start is subtracted.
    // C4 is four white keys to the left.
    mouse.dragTo (keyCentre (keys, 60).x - g4.x, 0.0f);
    mouse.release();

    // The drag began at the upper note, yet low and high come out sorted.
    EXPECT_EQ (keys.getLow(), 60);
    EXPECT_EQ (keys.getHigh(), 67);
    EXPECT_FLOAT_EQ (model.getNormalizedValue (RoutingPage::lowKeyControl (1)), 60.0f / 127.0f);
    EXPECT_FLOAT_EQ (model.getNormalizedValue (RoutingPage::highKeyControl (1)), 67.0f / 127.0f);
    EXPECT_EQ (page->lowMenu (1).getText(), "C4");
    EXPECT_EQ (page->highMenu (1).getText(), "G4");

    const auto calls = model.gestureCalls();
    // Two begins, at least one pair of values and two ends. The number of values in between is
    // left open, since it depends on how many drag steps the mouse makes.
    ASSERT_GE (calls.size(), 6u);
    EXPECT_EQ (calls.front(), RecordingModel::begin (low));
    EXPECT_EQ (calls[1], RecordingModel::begin (high));
    EXPECT_EQ (calls[calls.size() - 2], RecordingModel::end (low));
    EXPECT_EQ (calls.back(), RecordingModel::end (high));
    EXPECT_EQ (model.openGestures(), 0);
}

TEST_F (RoutingPageRig, APressOnOneKeySelectsThatNoteAndDragsPastTheEndsReachTheEdges)
{
    auto& keys = page->keyRange (2);
    quarmelo::test::SyntheticMouse mouse (keys);

    mouse.click (keyCentre (keys, 61));
    EXPECT_EQ (keys.getLow(), 61);
    EXPECT_EQ (keys.getHigh(), 61);

    mouse.press (keyCentre (keys, 61));
    // The press holds note 61 as the fixed end. Dragging far left selects 0 to 61; dragging far
    // right, still measured from the press, turns the range round to 61 to 127.
    mouse.dragTo (-2000.0f, 0.0f);
    EXPECT_EQ (keys.getLow(), 0);
    mouse.dragTo (2000.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (keys.getLow(), 61);
    EXPECT_EQ (keys.getHigh(), 127);
    EXPECT_EQ (model.openGestures(), 0);
}

TEST_F (RoutingPageRig, APageClosedInTheMiddleOfADragEndsItsGestures)
{
    auto& keys = page->keyRange (3);
    quarmelo::test::SyntheticMouse mouse (keys);
    mouse.press (keyCentre (keys, 64));
    // A press opens a gesture for the low key and another for the high key, even before the mouse
    // moves.
    ASSERT_EQ (model.openGestures(), 2);

    // The button is never released, so the mouse-up that normally closes the gestures will not
    // come and the page's destruction has to do it. The keyboard is gone from here on, and the
    // mouse must not be used again.
    page.reset();
    EXPECT_EQ (model.openGestures(), 0);
    EXPECT_EQ (model.gestureCalls().back(), RecordingModel::end (number (RoutingPage::highKeyControl (3))));
}

//==============================================================================
TEST_F (RoutingPageRig, TheKeyboardHighlightsExactlyTheKeysInItsRange)
{
    auto& keys = page->keyRange (1);
    const juce::Colour inRange (0xFFCF9895u), outside (0xFFB9B7AEu);
    // Paints the keyboard into an image of its own for each question, so no window is needed and
    // each answer reflects the range set last.
    auto colourOf = [&keys] (int note)
    {
        juce::Image picture (juce::Image::ARGB, keys.getWidth(), keys.getHeight(), true);
        juce::Graphics g (picture);
        keys.paintEntireComponent (g, false);
        const auto key = RoutingPage::KeyRange::keyBounds (note, (float) keys.getWidth(), (float) keys.getHeight());
        // Just below the black keys and above the octave names.
        return picture.getPixelAt ((int) key.getCentreX(), 25);
    };

    keys.setRange (60, 67);
    EXPECT_EQ (colourOf (60), inRange);
    EXPECT_EQ (colourOf (67), inRange);
    EXPECT_EQ (colourOf (59), outside);
    // Both ends of the range are lit, and so the neighbours outside it are checked. 69 is used
    // because 68 is a black key, and the sampled point lies below those.
    EXPECT_EQ (colourOf (69), outside);

    keys.setRange (70, 60);   // low above high: the oscillator is muted, nothing is highlighted
    // 64 lies between the two bounds, so a keyboard that quietly swapped them would light it. 71
    // is just above the low bound, so it would be lit if only that one were tested.
    EXPECT_EQ (colourOf (64), outside);
    EXPECT_EQ (colourOf (71), outside);
}
} // namespace

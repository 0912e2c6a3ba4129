// Macro name plates, on-screen keys and modulation rings.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ModRing.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;

// Inherits the rig next to the GoogleTest fixture, so the tests use its members directly and each
// test starts with a fresh rig.
struct Performance : ::testing::Test, quarmelo::test::ControlRig
{
};

// Picks the rename calls out of everything recorded, so other calls to the model do not disturb
// the counts.
std::vector<RecordingModel::Call> renames (const RecordingModel& model)
{
    std::vector<RecordingModel::Call> found;
    for (const auto& call : model.calls)
        if (call.kind == RecordingModel::Kind::setMacroName)
            found.push_back (call);
    return found;
}
} // namespace

TEST_F (Performance, MacroCaptionShowsTheModelsNameAndItsIds)
{
    // Set before the caption is built, since the name is expected right after construction. Macros
    // are counted from 0 in code but from 1 in the ids, so macro 1 becomes macro2.
    model.macroNames[1] = "WOBBLE";
    vornith::ui044::MacroSourceCaption caption (environment, 1, 8.0f);
    EXPECT_EQ (caption.getComponentID(), "macro2.source");
    EXPECT_EQ (caption.renameField().getComponentID(), "macro2.rename");
    EXPECT_EQ (caption.getName(), "WOBBLE");
    EXPECT_EQ (caption.getTooltip(), "WOBBLE");
    EXPECT_FALSE (caption.renameField().isVisible());

    vornith::ui::ControlEnvironment bare;
    // Without a model the caption falls back to a numbered name, and index 3 gives MACRO 4.
    vornith::ui044::MacroSourceCaption lonely (bare, 3, 8.0f);
    EXPECT_EQ (lonely.getName(), "MACRO 4");
    lonely.setSize (60, 14);
    SyntheticMouse (lonely).doubleClick ({ 5.0f, 5.0f });
    EXPECT_FALSE (lonely.isRenaming()); // without a model it cannot be renamed
}

TEST_F (Performance, RenameKeepsTwelveCharactersAndReturnStoresIt)
{
    vornith::ui044::MacroSourceCaption caption (environment, 1, 8.0f);
    caption.setSize (60, 14);
    SyntheticMouse (caption).doubleClick ({ 5.0f, 5.0f });
    ASSERT_TRUE (caption.isRenaming());
    EXPECT_TRUE (caption.renameField().isVisible());
    // The field opens with the current name, ready to be changed.
    EXPECT_EQ (caption.renameField().getText(), "MACRO 2");

    // Selecting the text first makes the insertion replace MACRO 2; otherwise the old name would
    // use up part of the twelve characters.
    caption.renameField().selectAll();
    caption.renameField().insertTextAtCaret ("ABCDEFGHIJKLMNOPQRST"); // 20 characters
    EXPECT_EQ (caption.renameField().getText(), "ABCDEFGHIJKL");

    // Passing true stores the text. One rename call must reach the model, with the macro's index
    // and the shortened name.
    caption.finish (true);
    EXPECT_FALSE (caption.isRenaming());
    EXPECT_FALSE (caption.renameField().isVisible());
    ASSERT_EQ (renames (model).size(), 1u);
    EXPECT_EQ (renames (model)[0].target, 1);
    EXPECT_EQ (renames (model)[0].text, "ABCDEFGHIJKL");
    EXPECT_EQ (caption.getName(), "ABCDEFGHIJKL");
}

// Runs two ways of abandoning an edit on one caption and checks at the end that neither of them
// sent a rename.
TEST_F (Performance, EscapeAndAPresetLoadDiscardTheTypedName)
{
    vornith::ui044::MacroSourceCaption caption (environment, 0, 8.0f);
    caption.setSize (60, 14);
    SyntheticMouse mouse (caption);

    mouse.doubleClick ({ 5.0f, 5.0f });
    caption.renameField().setText ("TYPED");
    // Calls the handler directly, as the text editor does for the key, so no keyboard focus is
    // needed.
    caption.renameField().onEscapeKey();
    EXPECT_FALSE (caption.isRenaming());

    mouse.doubleClick ({ 5.0f, 5.0f });
    caption.renameField().setText ("TYPED");
    model.macroNames[0] = "FROM PRESET"; // a preset load renames the macro
    // A refresh during an edit closes the field and takes the model's name. Keeping the field open
    // would let the old text overwrite the loaded name later.
    caption.refreshFromModel();
    EXPECT_FALSE (caption.isRenaming());
    EXPECT_FALSE (caption.renameField().isVisible());
    EXPECT_EQ (caption.getName(), "FROM PRESET");

    // Passing true would store if the field were still open. After the refresh it must have no
    // effect.
    caption.finish (true); // nothing left open to store
    EXPECT_TRUE (renames (model).empty());
}

// The limit is 3 pixels and belongs to the click: 3.0 still counts as one and 3.1 does not, so the
// counter stays at 1.
TEST_F (Performance, AShortDragOnACaptionIsAClickALongerOneIsADrag)
{
    vornith::ui044::MacroSourceCaption caption (environment, 2, 8.0f);
    caption.setSize (60, 14);
    int clicks = 0;
    caption.onClick = [&] { ++clicks; };
    SyntheticMouse mouse (caption);

    mouse.press ({ 10.0f, 7.0f });
    mouse.dragTo (3.0f, 0.0f);
    mouse.release();
    EXPECT_EQ (clicks, 1);

    mouse.press ({ 10.0f, 7.0f });
    mouse.dragTo (3.1f, 0.0f);
    mouse.release();
    EXPECT_EQ (clicks, 1);
}

// A press is good for one note on and one note off, however the pointer moves until the button is
// released.
TEST_F (Performance, AKeySlidOffSendsOneNoteOnAndOneNoteOff)
{
    std::vector<std::pair<int, bool>> events;
    vornith::ui::PianoKey key (&environment, 60, false, false,
                               [&] (std::uint8_t note, bool down) { events.emplace_back (note, down); });
    key.setSize (20, 80);
    SyntheticMouse mouse (key);

    mouse.press ({ 10.0f, 40.0f });
    EXPECT_TRUE (key.isPressed());
    mouse.dragTo (5.0f, 0.0f);
    // Drag distances are measured from the press at x = 10, so this lies at x = 30 on a key 20
    // wide. The note off is sent here, not at the release.
    mouse.dragTo (20.0f, 0.0f); // off the key
    EXPECT_FALSE (key.isPressed());
    mouse.dragTo (0.0f, 0.0f); // back on: no second press
    mouse.release();
    // The pointer leaving after the release must not send another note off.
    key.mouseExit (mouse.event ({ 30.0f, 40.0f }, false));
    EXPECT_EQ (events, (std::vector<std::pair<int, bool>> { { 60, true }, { 60, false } }));

    // The owner's release after a plain press.
    events.clear();
    mouse.press ({ 10.0f, 40.0f });
    // The second call finds nothing pressed and must stay silent, so an owner may release its keys
    // without asking which are down.
    key.releaseIfPressed();
    key.releaseIfPressed();
    EXPECT_EQ (events, (std::vector<std::pair<int, bool>> { { 60, true }, { 60, false } }));
}

TEST_F (Performance, AKeyHeldByMidiLightsWithoutBeingPressed)
{
    // Both the environment and the callback are missing here, and the key must work without
    // either.
    vornith::ui::PianoKey key (nullptr, 64, true, false, {});
    key.setSize (12, 50);
    EXPECT_FALSE (key.isHeld());
    // Being held is kept apart from being pressed, so lighting a key from outside does not make it
    // count as played by the pointer.
    key.setHeld (true);
    EXPECT_TRUE (key.isHeld());
    EXPECT_FALSE (key.isPressed());

    // Without a callback it still follows the pointer.
    SyntheticMouse (key).press ({ 5.0f, 5.0f });
    EXPECT_TRUE (key.isPressed());
}

// A ring must let clicks through, and until it is given data it shows an unassigned state with
// depth 0.
TEST_F (Performance, RingIsNamedAfterItsControlAndTakesNoClicks)
{
    vornith::ui::ModRing ring (&look, RecordingModel::controlOf ("filter.frequency"));
    EXPECT_EQ (ring.getComponentID(), "mod.ring.28");
    // Both start as true, so the call has to change them for the expectations to hold.
    bool clicks = true, childClicks = true;
    ring.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
    EXPECT_EQ (ring.changeKey, -1);
    EXPECT_EQ (ring.colour, juce::Colours::black);
    EXPECT_FALSE (ring.ring.assigned);
    EXPECT_EQ (ring.ring.depth, 0.0f);
}

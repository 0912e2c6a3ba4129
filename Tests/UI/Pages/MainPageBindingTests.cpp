// The synth page's controls against the recording model: every control on the
// page edits its own parameter as one gesture, the keys send their notes to
// the model that got the note-on, and the oscillator menus take one-shot
// drops of one to four audio files only.

#include "MessagePump.h"
#include "PageRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/PianoKey.h"
#include "State/Parameters/ParameterTables.h"
#include "State/Samples/OneShotPreview.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/Panels/OneShotDrop.h"
#include "UI/Panels/OneShotSelector.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
namespace geometry = vornith::ui::r73::geometry;
using quarmelo::test::ControlRig;
using quarmelo::test::PageRig;
using quarmelo::test::RecordingModel;
using Kind = RecordingModel::Kind;

/** Every bound widget the page holds, shown or not. */
std::vector<juce::Component*> boundWidgets (juce::Component& page)
{
    // Looks at direct children only. One-shot selectors and macro captions are left out: edit()
    // has no branch for them, and the binding test compares the ids found here with those of the
    // parameter rows.
    std::vector<juce::Component*> found;
    for (auto* child : page.getChildren())
        if (dynamic_cast<vornith::ui::BoundControl*> (child) != nullptr
            && dynamic_cast<vornith::ui::OneShotSelector*> (child) == nullptr
            && dynamic_cast<vornith::ui044::MacroSourceCaption*> (child) == nullptr)
            found.push_back (child);
    return found;
}

/** The first menu item that is enabled, not ticked and names a choice. */
int firstOtherItem (const vornith::ui::MenuEntries& entries)
{
    // Goes through the entries in order and descends into a submenu before looking at what follows
    // it. A submenu without a match returns 0 and the search goes on; 0 at the top means no choice
    // was found. A ticked entry is skipped because picking it again would not change the value.
    // Ids from polivoksLimitItemId upwards do not count as choices.
    for (const auto& entry : entries)
    {
        if (entry.kind == vornith::ui::MenuEntry::Kind::subMenu)
            if (const int inside = firstOtherItem (entry.children); inside > 0)
                return inside;
        if (entry.kind == vornith::ui::MenuEntry::Kind::item && entry.enabled && ! entry.ticked && entry.id > 0
            && entry.id < vornith::ui::polivoksLimitItemId)
            return entry.id;
    }
    return 0;
}

/** Edits the widget the way a user would: a drag, a menu choice or a click. */
void edit (juce::Component& widget)
{
    quarmelo::test::SyntheticMouse mouse (widget);
    if (auto* selector = dynamic_cast<vornith::ui::ChoiceSelector*> (&widget))
    {
        // No popup is opened: the result is handed to the selector together with the state its
        // entries were built from, as if the user had picked that item.
        const auto state = selector->menuState();
        selector->applyMenuResult (state, firstOtherItem (vornith::ui::selectorMenuEntries (state)));
    }
    else if (dynamic_cast<vornith::ui044::BinaryChoiceButton*> (&widget) != nullptr)
    {
        mouse.click ({ 5.0f, 5.0f });
    }
    else
    {
        // Whatever is neither a selector nor a two-way button is taken to be a value that a drag
        // changes, here 30 pixels upwards.
        mouse.press ({ 10.0f, 10.0f });
        mouse.dragTo (0.0f, -30.0f);
        mouse.release();
    }
}

// Works in two passes: collect the ids the geometry rows promise, then edit each widget and look
// at the calls the model recorded. A gesture is one begin, at least one value for the widget's own
// parameter, and an end, with nothing left open afterwards.
TEST (MainPageBinding, EveryControlOnThePageEditsItsOwnParameterAsOneGesture)
{
    PageRig rig;
    auto& model = rig.rig.model;

    std::set<std::string> expected;
    // A row can hold several controls that share its place, such as those of different banks. Each
    // of them is expected, not just the one that is showing.
    for (const auto& row : geometry::controls)
        for (int i = 0; i < row.count; ++i)
            expected.insert (std::string (vornith::preview::controlIds[row.controls[(std::size_t) i]]));
    for (int i = 0; i < geometry::destinationSpec.count; ++i)
        expected.insert (std::string (vornith::preview::controlIds[geometry::destinationSpec.controls[(std::size_t) i]]));

    std::set<std::string> edited;
    for (auto* widget : boundWidgets (*rig.page))
    {
        const auto id = widget->getComponentID().toStdString();
        SCOPED_TRACE (id);
        const auto control = (int) ControlRig::control (id.c_str());
        // Away from both ends, so any drag moves the value.
        model.store (ControlRig::control (id.c_str()), 0.3f);
        // The widget has to take over the stored 0.3 before it is edited. Clearing the calls
        // afterwards makes front() and back() the first and last call of the edit itself.
        dynamic_cast<vornith::ui::BoundControl*> (widget)->refreshFromModel();
        model.calls.clear();
        edit (*widget);

        ASSERT_FALSE (model.calls.empty()) << "the widget sent nothing";
        EXPECT_EQ (model.openGestures(), 0);
        if (id.find (".wavetable.table") != std::string::npos)
        {
            // A built-in table is asked for by its number.
            EXPECT_EQ (model.calls.front().kind, Kind::requestFactoryWavetable);
            // The fourth character of the id is the oscillator's digit: "osc2.wavetable.table"
            // gives '2' - '1' = lane 1.
            EXPECT_EQ (model.calls.front().target, (int) (id[3] - '1'));
        }
        else
        {
            const bool touched = std::any_of (model.calls.begin(), model.calls.end(), [&] (const auto& call)
                                              { return call.kind == Kind::set && call.target == control; });
            // Other parameters may be written in the same gesture; only the widget's own one is
            // required.
            EXPECT_TRUE (touched) << "no value reached the widget's own parameter";
            EXPECT_EQ (model.calls.front().kind, Kind::begin);
            EXPECT_EQ (model.calls.back().kind, Kind::end);
        }
        edited.insert (id);
    }
    // Comparing whole sets catches both directions: a row without a widget, and a widget that no
    // row names.
    EXPECT_EQ (edited, expected);
}

// The button is known by the id of its first switch, but its third position is stored in a second
// parameter, osc1.filterC. One click goes from F1 to F2, and the next has to write the partner.
TEST (MainPageBinding, FilterTargetButtonsAreMappedUnderBothSwitches)
{
    PageRig rig;
    auto& model = rig.rig.model;
    auto* button = rig.page->findSourceRef ("BU-158");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getComponentID(), "osc1.filter");

    // F1 -> F2 -> F3: the second click moves to the partner switch.
    quarmelo::test::SyntheticMouse mouse (*button);
    mouse.click ({ 5.0f, 5.0f });
    // Lets the button show F2 before the second click; the calls are then cleared so that only
    // that click is examined.
    rig.page->refreshFromModel();
    model.calls.clear();
    mouse.click ({ 5.0f, 5.0f });
    const auto partner = (int) ControlRig::control ("osc1.filterC");
    EXPECT_TRUE (std::any_of (model.calls.begin(), model.calls.end(), [&] (const auto& call)
                              { return call.kind == Kind::set && call.target == partner; }));
}

//==============================================================================
struct MainPageKeys : ::testing::Test
{
    // Knows three keys: 36 gives "PAD-050", 60 gives "PAD-064", and any other note gives
    // "PAD-079", which the tests ask for as 37. Another key needs its own case here first.
    juce::Component& key (int note)
    {
        auto* found = rig.page->findSourceRef ("PAD-" + juce::String (note == 36 ? 50 : note == 60 ? 64 : 79).paddedLeft ('0', 3));
        jassert (found != nullptr);
        return *found;
    }

    // Keeps the note calls in the order they were sent and drops the rest, so the tests can count
    // on and off exactly.
    static std::vector<RecordingModel::Call> notes (const RecordingModel& model)
    {
        std::vector<RecordingModel::Call> found;
        for (const auto& call : model.calls)
            if (call.kind == Kind::noteOn || call.kind == Kind::noteOff)
                found.push_back (call);
        return found;
    }

    PageRig rig;
};

TEST_F (MainPageKeys, APressAndReleaseSendNoteOnAndOff)
{
    quarmelo::test::SyntheticMouse mouse (key (60));
    mouse.press ({ 10.0f, 150.0f });
    mouse.release();
    const auto sent = notes (rig.rig.model);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].kind, Kind::noteOn);
    EXPECT_EQ (sent[0].target, 60);
    EXPECT_NEAR (sent[0].value, 0.82f, 1e-6f);
    EXPECT_EQ (sent[1].kind, Kind::noteOff);
    EXPECT_EQ (sent[1].target, 60);
}

// The model is exchanged while the key is down. A release that asked the environment for the
// current model would send the note-off to the replacement and leave the note sounding in the
// first one.
TEST_F (MainPageKeys, ANoteOffGoesToTheModelThatGotTheNoteOnAfterTheModelWasReplaced)
{
    RecordingModel replacement;
    quarmelo::test::SyntheticMouse mouse (key (60));
    mouse.press ({ 10.0f, 150.0f });
    rig.rig.environment.model = &replacement;
    mouse.release();

    const auto first = notes (rig.rig.model);
    ASSERT_EQ (first.size(), 2u);
    EXPECT_EQ (first[1].kind, Kind::noteOff);
    EXPECT_EQ (first[1].target, 60);
    EXPECT_TRUE (notes (replacement).empty());
}

TEST_F (MainPageKeys, HidingClosingOrDisablingThePageReleasesHeldKeys)
{
    // Three ways to lose the page while a key is down. Each must send exactly one note-off without
    // any mouse release.
    const std::function<void (vornith::ui::r73::MainPage&)> closers[] {
        [] (auto& page) { page.setVisible (false); },
        [] (auto& page) { page.setEnabled (false); },
        [] (auto& page) { page.releaseHeldNotes(); },
    };
    for (const auto& close : closers)
    {
        // The closer before this one may have left the page hidden or disabled, and the key could
        // then not be pressed.
        rig.page->setVisible (true);
        rig.page->setEnabled (true);
        rig.rig.model.calls.clear();
        quarmelo::test::SyntheticMouse (key (36)).press ({ 10.0f, 150.0f });
        close (*rig.page);
        const auto sent = notes (rig.rig.model);
        ASSERT_EQ (sent.size(), 2u);
        EXPECT_EQ (sent[1].kind, Kind::noteOff);
        EXPECT_EQ (sent[1].target, 36);
    }

    // Destroying the page is the fourth way, and it comes last because no key can be looked up
    // afterwards. The note-off has to be sent while the page is being torn down, so the model must
    // outlive it.
    rig.rig.model.calls.clear();
    quarmelo::test::SyntheticMouse (key (37)).press ({ 5.0f, 50.0f });
    rig.page.reset();
    const auto sent = notes (rig.rig.model);
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[1].kind, Kind::noteOff);
}

// The held note is set in the model directly, with no press. The light therefore follows what the
// model says at a refresh, and notes from other sources show as well.
TEST_F (MainPageKeys, KeysLightWhileTheirNoteSounds)
{
    auto* pianoKey = dynamic_cast<vornith::ui::PianoKey*> (&key (60));
    ASSERT_NE (pianoKey, nullptr);
    rig.rig.model.heldNotes[60] = true;
    rig.page->refreshFromModel();
    EXPECT_TRUE (pianoKey->isHeld());
    rig.rig.model.heldNotes[60] = false;
    rig.page->refreshFromModel();
    EXPECT_FALSE (pianoKey->isHeld());
}

//==============================================================================
struct OneShotDrops : ::testing::Test
{
    OneShotDrops()
    {
        // A name of its own: parallel test processes could both find the
        // same name free.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("quarmelo-page-drops-" + juce::Uuid().toString());
        folder.createDirectory();
        // One file for each spelling and type under test, including an upper-case extension. The
        // text inside is no audio, so a check that opened the files would fail here.
        for (const auto* name : { "a.wav", "b.WAV", "c.aiff", "d.flac", "e.aif", "f.mp3" })
            folder.getChildFile (name).replaceWithText ("not audio; only the name is checked here");
        folder.getChildFile ("sub").createDirectory();
    }
    ~OneShotDrops() override { folder.deleteRecursively(); }

    // Builds full paths without looking at the disk, so a name that does not exist can be passed
    // on purpose.
    juce::StringArray paths (std::initializer_list<const char*> names) const
    {
        juce::StringArray list;
        for (const auto* name : names)
            list.add (folder.getChildFile (name).getFullPathName());
        return list;
    }

    juce::File folder;
};

// One bad entry refuses the whole drop, as with a.wav next to f.mp3. Four files are the most that
// pass: the five-file case holds only names that are accepted in smaller drops. A folder, a
// missing file, an empty list and a relative path are refused too.
TEST_F (OneShotDrops, OnlyOneToFourExistingAudioFilesAreADrop)
{
    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };
    const Case cases[] {
        { paths ({ "a.wav" }), true },
        { paths ({ "a.wav", "b.WAV" }), true },
        { paths ({ "a.wav", "c.aiff", "d.flac", "e.aif" }), true },
        { paths ({ "a.wav", "b.WAV", "c.aiff", "d.flac", "e.aif" }), false },
        { paths ({ "f.mp3" }), false },
        { paths ({ "a.wav", "f.mp3" }), false },
        { paths ({ "sub" }), false },
        { paths ({ "missing.wav" }), false },
        { {}, false },
        { { "relative/a.wav" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vornith::ui::isOneShotDrop (c.files), c.accepted) << c.files.joinIntoString (", ");
}

// Two files must reach the model as a single request that keeps their order, together with the
// default playback values. The second number of each pair is the lane, counted from 0.
TEST_F (OneShotDrops, TheOscillatorMenusHandTheirLaneOneDropOfAllFiles)
{
    PageRig rig;
    auto& model = rig.rig.model;
    const std::pair<const char*, int> menus[] { { "MENU-012", 0 }, { "MENU-013", 1 }, { "MENU-014", 2 } };

    for (const auto& [code, lane] : menus)
    {
        SCOPED_TRACE (code);
        auto* menu = dynamic_cast<juce::FileDragAndDropTarget*> (rig.page->findSourceRef (code));
        ASSERT_NE (menu, nullptr);

        const auto two = paths ({ "a.wav", "b.WAV" });
        ASSERT_TRUE (menu->isInterestedInFileDrag (two));
        model.calls.clear();
        menu->filesDropped (two, 5, 5);
        ASSERT_EQ (model.calls.size(), 1u);
        const auto& call = model.calls[0];
        EXPECT_EQ (call.kind, Kind::requestOneShotFiles);
        EXPECT_EQ (call.target, lane);
        EXPECT_EQ (call.paths, (std::vector<std::string> { two[0].toStdString(), two[1].toStdString() }));
        EXPECT_EQ (call.playback, (std::vector<double> { 0.0, 1.0, 0.0, 1.0, 0.0, 0.0, 0.0 }));

        for (const auto& refused : { paths ({ "a.wav", "b.WAV", "c.aiff", "d.flac", "e.aif" }), paths ({ "sub" }), paths ({ "f.mp3" }) })
        {
            EXPECT_FALSE (menu->isInterestedInFileDrag (refused)) << refused.joinIntoString (", ");
            model.calls.clear();
            // Called although the menu has just refused the drag, so filesDropped must check the
            // files itself and not rely on having been asked first.
            menu->filesDropped (refused, 5, 5);
            EXPECT_TRUE (model.calls.empty()) << "a refused drop was sent";
        }
    }
}

// A single file uses a request of its own, requestOneShotFile, instead of the one for several
// files. Lanes run from 0 to 2, so 3 and -1 lie just outside on either side; they and a null model
// must end without a call.
TEST_F (OneShotDrops, OneFileBecomesTheLanesSampleAndNoModelOrLaneTakesNothing)
{
    RecordingModel model;
    vornith::ui::loadOneShotDrop (&model, 2, paths ({ "c.aiff" }), vornith::ui::defaultOneShotPlayback());
    ASSERT_EQ (model.calls.size(), 1u);
    EXPECT_EQ (model.calls[0].kind, Kind::requestOneShotFile);
    EXPECT_EQ (model.calls[0].target, 2);
    EXPECT_EQ (model.calls[0].paths, (std::vector<std::string> { paths ({ "c.aiff" })[0].toStdString() }));

    model.calls.clear();
    vornith::ui::loadOneShotDrop (&model, 3, paths ({ "a.wav" }), vornith::ui::defaultOneShotPlayback());
    vornith::ui::loadOneShotDrop (&model, -1, paths ({ "a.wav" }), vornith::ui::defaultOneShotPlayback());
    vornith::ui::loadOneShotDrop (nullptr, 0, paths ({ "a.wav" }), vornith::ui::defaultOneShotPlayback());
    EXPECT_TRUE (model.calls.empty());
}

TEST_F (OneShotDrops, TheOneShotButtonTakesTheSameDropsAndNamesTheSample)
{
    PageRig rig;
    auto& model = rig.rig.model;
    // Switching the one-shot on puts another component behind the same code: MENU-013 now finds
    // the one-shot button, not the oscillator menu. It has to be looked up after the refresh.
    model.store (ControlRig::control ("osc2.oneshot.enabled"), 1.0f);
    rig.page->refreshFromModel();

    auto* button = dynamic_cast<vornith::ui::OneShotSelector*> (rig.page->findSourceRef ("MENU-013"));
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getComponentID(), "osc2.oneshot.file");
    EXPECT_EQ (button->getButtonText(), "LOAD ONE-SHOT");
    EXPECT_TRUE (button->isInterestedInFileDrag (paths ({ "a.wav", "d.flac" })));
    EXPECT_FALSE (button->isInterestedInFileDrag (paths ({ "f.mp3" })));

    auto preview = std::make_shared<vornith::preview::OneShotPreview>();
    preview->hasSample = true;
    preview->name = "Kick 07";
    preview->durationSeconds = 1.5;
    // Index 1 is the lane of osc2. The button takes up the new preview at the next refresh, and
    // the tooltip writes 1.5 seconds with two decimals.
    model.oneShotPreviews[1] = preview;
    rig.page->refreshFromModel();
    EXPECT_EQ (button->getButtonText(), "Kick 07");
    EXPECT_TRUE (button->getTooltip().endsWith ("Kick 07 (1.50 s)"));

    // The root control is found under its own code and has a text of its own, not the sample's
    // name.
    auto* root = dynamic_cast<vornith::ui::OneShotSelector*> (rig.page->findSourceRef ("VAL-042"));
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getButtonText(), "EDIT C4");
}
} // namespace

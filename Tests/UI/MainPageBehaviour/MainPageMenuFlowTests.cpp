// The synth page's menus as the user meets them: a button opens a menu, an
// item is chosen, and the page edits the model or tells its owner.

#include "MainPageRig.h"

namespace
{
using quarmelo::test::MainPageRig;
using quarmelo::test::MenuCatcher;
using quarmelo::test::RecordingModel;
using vornith::ui::findMenuEntry;
using vornith::ui::MenuEntry;
using vornith::ui::r73::MainPage;

// The place the glide tests read through shownAt, which gives the id of the control on show there:
// "voice.glide" in linked mode, or one oscillator's glide such as "osc2.glide".
constexpr const char* glideKnob = "r34-ee935e54ec3cf356bb61d7d7";

// Recorded calls name a control by number, so ids written in the tests are translated here before
// a comparison.
int controlNumber (const char* id)
{
    return (int) vornith::preview::indexOf (RecordingModel::controlOf (id));
}

// The exact trace one edit must leave in the model: begin, set, end on the same control. The tests
// compare whole lists, so an extra, missing or reordered call fails just as a wrong value does.
std::vector<RecordingModel::Call> oneGesture (const char* id, float value)
{
    const auto c = controlNumber (id);
    return { RecordingModel::begin (c), RecordingModel::set (c, value), RecordingModel::end (c) };
}

// Item 2 has two effects when the menu belongs to an oscillator: it writes mode 1 as one gesture,
// and it moves the glide bank to that oscillator. Both are checked, the second through the control
// shown at the glide place.
TEST (MainPageGlideMenu, PerOscillatorFromAnOscillatorSwitchesModeAndSelectsItsGlide)
{
    MainPageRig rig;
    MenuCatcher menus;
    rig.store ("voice.glide.mode", 0.0f);
    rig.page->refreshFromModel();

    MainPageRig::click (rig.ref ("BU-030"));
    auto& menu = menus.last();
    EXPECT_EQ (menu.entries.front().text, "OSCILLATOR 2");
    // findMenuEntry gives null for an id that is not in the menu, so this must stop the test
    // before the next line dereferences it.
    ASSERT_NE (findMenuEntry (menu.entries, 3), nullptr);
    EXPECT_FALSE (findMenuEntry (menu.entries, 3)->enabled) << "greyed out in linked mode";

    // Drops what was recorded up to here, so the comparison below sees the effect of the choice
    // alone.
    rig.model.calls.clear();
    menu.choose (2);
    EXPECT_EQ (rig.model.calls, oneGesture ("voice.glide.mode", 1.0f));
    EXPECT_EQ (rig.shownAt (glideKnob), "osc2.glide");
}

// The voice button belongs to no oscillator, so switching to per oscillator has no bank to follow
// and the first one, osc1.glide, stays selected. The test then turns poly glide on and returns to
// linked mode.
TEST (MainPageGlideMenu, PerOscillatorFromTheVoiceKeepsTheSelectedBank)
{
    MainPageRig rig;
    MenuCatcher menus;
    rig.store ("voice.glide.mode", 0.0f);
    rig.page->refreshFromModel();

    MainPageRig::click (rig.ref ("BU-032"));
    EXPECT_EQ (menus.last().entries.front().text, "VOICE");
    menus.last().choose (2);
    EXPECT_EQ (rig.shownAt (glideKnob), "osc1.glide");

    // A choice uses up its menu, so the button is clicked again and last() then means the newest
    // menu.
    MainPageRig::click (rig.ref ("BU-032"));
    rig.model.calls.clear();
    // Item 11 is poly glide "On". The single gesture expected also shows that the glide mode is
    // not written again.
    menus.last().choose (11);
    EXPECT_EQ (rig.model.calls, oneGesture ("voice.poly.glide", 1.0f));

    MainPageRig::click (rig.ref ("BU-032"));
    rig.model.calls.clear();
    menus.last().choose (1);
    EXPECT_EQ (rig.model.calls, oneGesture ("voice.glide.mode", 0.0f));
    EXPECT_EQ (rig.shownAt (glideKnob), "voice.glide");
}

// Item 3 selects the oscillator's glide bank. It is judged by the mode at the moment of choosing,
// not by the mode in which the menu was opened.
TEST (MainPageGlideMenu, SelectOscillatorActsOnlyInPerOscillatorModeWhenChosen)
{
    MainPageRig rig;
    MenuCatcher menus;
    rig.store ("voice.glide.mode", 1.0f);
    rig.page->refreshFromModel();

    MainPageRig::click (rig.ref ("BU-031"));
    EXPECT_TRUE (findMenuEntry (menus.last().entries, 3)->enabled);
    menus.last().choose (3);
    EXPECT_EQ (rig.shownAt (glideKnob), "osc3.glide");

    // Opened per oscillator, chosen after the mode went back to linked.
    MainPageRig::click (rig.ref ("BU-030"));
    // No refresh is called between this store and the choice, so the stale menu still lists item 3
    // as enabled and the choice itself has to consult the current mode.
    rig.store ("voice.glide.mode", 0.0f);
    menus.last().choose (3);
    // Linked mode shows voice.glide whatever the bank is, so the mode goes back to per oscillator
    // to make the bank visible. The menu was oscillator 2's: had the choice gone through, this
    // would show osc2.glide.
    rig.store ("voice.glide.mode", 1.0f);
    rig.page->refreshFromModel();
    EXPECT_EQ (rig.shownAt (glideKnob), "osc3.glide") << "the bank did not move";
}

// The page is disabled after the menu has opened, so the refusal has to come from the handling of
// the result. On an enabled page item 11 would write poly glide.
TEST (MainPageGlideMenu, ADisabledPageIgnoresTheChoice)
{
    MainPageRig rig;
    MenuCatcher menus;
    MainPageRig::click (rig.ref ("BU-032"));
    rig.page->setEnabled (false);
    rig.model.calls.clear();
    menus.last().choose (11);
    EXPECT_TRUE (rig.model.calls.empty());
}

// Results may arrive after the page is destroyed. Three kinds of menu are left open to check that
// none of their callbacks reaches the model or the owner then.
TEST (MainPageMenus, AMenuStillOpenWhenThePageClosesDoesNothing)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    MainPageRig::click (rig.ref ("BU-032"));
    MainPageRig::click (rig.ref ("MENU-170"));
    MainPageRig::click (rig.ref ("BU-035"));
    // The choices below index shown[0] to shown[2], so the test must stop here if a menu did not
    // open.
    ASSERT_EQ (menus.shown.size(), 3u);

    rig.page.reset();
    rig.model.calls.clear();
    // On a living page these items would have had effects: glide mode 1, arpeggiator mode 2 and
    // envelope bank 2.
    menus.shown[0].choose (2);
    menus.shown[1].choose (3);
    menus.shown[2].choose (3);
    EXPECT_TRUE (rig.model.calls.empty());
    EXPECT_TRUE (rig.arpeggiatorSettings.empty());
    EXPECT_TRUE (rig.envelopeBanks.empty());
}

//==============================================================================
using Settings = std::vector<std::pair<juce::String, int>>;

TEST (MainPageArpeggiatorMenus, ChosenItemsGoToTheOwner)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    rig.page->setArpeggiatorState ({});

    // Item ids start at 1 while modes and rates start at 0, so mode item 5 sends 4 and rate item 4
    // sends 3. Octaves are sent as the count itself, and items 100 and 101 stand for sync on and
    // off.
    const std::tuple<const char*, int, std::pair<juce::String, int>> cases[] = {
        { "MENU-170", 5, { "mode", 4 } },   { "MENU-172", 3, { "octaves", 3 } },
        { "MENU-171", 101, { "sync", 0 } }, { "MENU-171", 100, { "sync", 1 } },
        { "MENU-171", 4, { "rate", 3 } },
    };
    for (const auto& [code, item, expected] : cases)
    {
        // Cleared for each case, so comparing with a one-element list also proves that nothing
        // else was sent.
        rig.arpeggiatorSettings.clear();
        MainPageRig::click (rig.ref (code));
        menus.last().choose (item);
        EXPECT_EQ (rig.arpeggiatorSettings, Settings { expected }) << code << " item " << item;
    }

    rig.arpeggiatorSettings.clear();
    MainPageRig::click (rig.ref ("MENU-170"));
    // JUCE popup menus report 0 when they close without a choice.
    menus.last().choose (0);
    EXPECT_TRUE (rig.arpeggiatorSettings.empty()) << "a dismissed menu sends nothing";
}

// Ticks use the same mapping backwards: mode 3 ticks item 4, four octaves tick item 4, and rate
// index 6 ticks item 7. Sync is left at its default, which must be on for item 100 to be ticked.
TEST (MainPageArpeggiatorMenus, MenusTickTheStateShown)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    MainPage::ArpeggiatorState state;
    state.mode = 3;
    state.octaves = 4;
    state.rateIndex = 6;
    rig.page->setArpeggiatorState (state);

    MainPageRig::click (rig.ref ("MENU-170"));
    EXPECT_TRUE (findMenuEntry (menus.last().entries, 4)->ticked);
    MainPageRig::click (rig.ref ("MENU-172"));
    EXPECT_TRUE (findMenuEntry (menus.last().entries, 4)->ticked);
    MainPageRig::click (rig.ref ("MENU-171"));
    EXPECT_TRUE (findMenuEntry (menus.last().entries, 7)->ticked);
    EXPECT_TRUE (findMenuEntry (menus.last().entries, 100)->ticked);
}

// Both buttons send the opposite of the state shown: enabled is true and gives 0, latch is false
// by default and gives 1.
TEST (MainPageArpeggiatorMenus, OnAndLatchSendWithoutAMenu)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    MainPage::ArpeggiatorState state;
    state.enabled = true;
    rig.page->setArpeggiatorState (state);

    MainPageRig::click (rig.ref ("BU-323"));
    MainPageRig::click (rig.ref ("BU-324"));
    EXPECT_EQ (rig.arpeggiatorSettings, (Settings { { "enabled", 0 }, { "latch", 1 } }));
    EXPECT_TRUE (menus.shown.empty());
}

TEST (MainPageArpeggiatorMenus, WhileOneNoteIsActiveOnlyOnActsAndTurnsItOn)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    MainPage::ArpeggiatorState state;
    state.enabled = true;
    state.oneNoteActive = true;
    rig.page->setArpeggiatorState (state);

    // The locked buttons are disabled; their actions refuse as well when
    // reached some other way (a skin's projected click, a stale menu).
    for (const auto* code : { "BU-324", "MENU-170", "MENU-171", "MENU-172" })
        rig.button (code).onClick();
    EXPECT_TRUE (menus.shown.empty());
    EXPECT_TRUE (rig.arpeggiatorSettings.empty());

    // The pushed state says enabled, yet the click sends 1 and not 0, because the arpeggiator
    // counts as off while One Note holds it.
    MainPageRig::click (rig.ref ("BU-323"));
    EXPECT_EQ (rig.arpeggiatorSettings, (Settings { { "enabled", 1 } }));
}

// The menu opens while the arpeggiator is free, and the lock arrives before the answer. Item 2
// would otherwise send two octaves.
TEST (MainPageArpeggiatorMenus, OneNoteTakingOverWhileAMenuIsOpenCancelsTheChoice)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    rig.page->setArpeggiatorState ({});
    MainPageRig::click (rig.ref ("MENU-172"));

    MainPage::ArpeggiatorState locked;
    locked.oneNoteActive = true;
    rig.page->setArpeggiatorState (locked);
    menus.last().choose (2);
    EXPECT_TRUE (rig.arpeggiatorSettings.empty());
}

// The rig is left unwired. Calling onClick directly bypasses the disabled buttons, so this tests
// the check inside the actions.
TEST (MainPageArpeggiatorMenus, NothingOpensWithoutAnOwner)
{
    MainPageRig rig;
    MenuCatcher menus;
    rig.button ("MENU-170").onClick();
    rig.button ("BU-323").onClick();
    EXPECT_TRUE (menus.shown.empty());
}

//==============================================================================
TEST (MainPageEnvelopeMenus, ItemsSelectTheirBank)
{
    MainPageRig rig;
    rig.wireEverything();
    MenuCatcher menus;
    // A space and the UTF-8 bytes of U+25BE, the small down-pointing triangle that ends the menu
    // buttons' captions.
    const auto mark = juce::String::fromUTF8 (" \xe2\x96\xbe");

    MainPageRig::click (rig.ref ("BU-035"));
    ASSERT_EQ (menus.last().entries.size(), 3u);
    // Item ids are the bank plus one: item 3 selects bank 2, and item 6 below selects bank 5.
    menus.last().choose (3);
    EXPECT_EQ (rig.envelopeBanks, (std::vector<int> { 2 }));
    EXPECT_EQ (rig.page->selectedEnvelopeBank(), 2);
    EXPECT_EQ (rig.button ("BU-035").getButtonText(), "FILTER ENV 2" + mark);

    MainPageRig::click (rig.ref ("BU-036"));
    ASSERT_EQ (menus.last().entries.size(), 2u);
    menus.last().choose (6);
    EXPECT_EQ (rig.page->selectedEnvelopeBank(), 5);
    EXPECT_EQ (rig.button ("BU-036").getButtonText(), "MOD 2" + mark);

    MainPageRig::click (rig.ref ("BU-036"));
    EXPECT_TRUE (findMenuEntry (menus.last().entries, 6)->ticked);
    // Choosing the ticked item must not notify the owner again, so the list still ends with the 5
    // from the first choice.
    menus.last().choose (6);
    EXPECT_EQ (rig.envelopeBanks, (std::vector<int> { 2, 5 })) << "the current bank again calls nothing";

    MainPageRig::click (rig.ref ("BU-034"));
    EXPECT_EQ (rig.page->selectedEnvelopeBank(), 0) << "AMP selects without a menu";
}
} // namespace

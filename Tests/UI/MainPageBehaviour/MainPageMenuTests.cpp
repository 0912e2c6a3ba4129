// The main page's menus as item lists, and what each chosen item asks for.

#include "UI/Pages/Main/MainPageMenuItems.h"
#include "UI/Pages/Main/MainPageTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using vornith::ui::findMenuEntry;
using vornith::ui::MenuEntries;
using vornith::ui::MenuEntry;
using namespace vornith::ui::r73;

// Throws for a missing id, so the test fails with the id in its message instead of dereferencing
// null. The reference points into `entries`, which must outlive it.
const MenuEntry& entryWithId (const MenuEntries& entries, int id)
{
    const auto* found = findMenuEntry (entries, id);
    if (found == nullptr)
        throw std::runtime_error ("no menu item " + std::to_string (id));
    return *found;
}

// Searches the top level only and needs both the kind and the text to match, so a header or plain
// item with the same text is passed over. Returns null if there is none; otherwise the pointer is
// valid as long as `entries` is.
const MenuEntry* subMenuNamed (const MenuEntries& entries, const char* name)
{
    for (const auto& e : entries)
        if (e.kind == MenuEntry::Kind::subMenu && e.text == name)
            return &e;
    return nullptr;
}

// Oscillators are counted from 0. The voice button gives -1, and so does a code that has no glide
// menu.
TEST (GlideMenu, ButtonsStandForTheirOscillatorOrTheVoice)
{
    EXPECT_EQ (glideMenuOscillator ("BU-029"), 0);
    EXPECT_EQ (glideMenuOscillator ("BU-030"), 1);
    EXPECT_EQ (glideMenuOscillator ("BU-031"), 2);
    EXPECT_EQ (glideMenuOscillator ("BU-032"), -1);
    EXPECT_EQ (glideMenuOscillator ("MENU-215"), -1);
}

TEST (GlideMenu, VoiceMenuOffersModeAndPolyGlide)
{
    // The values are the oscillator (-1 for the voice), whether glide is per oscillator, whether
    // poly glide is on, and the selected bank.
    const auto entries = glideMenuEntries ({ -1, true, false, 1 });
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[0].kind, MenuEntry::Kind::sectionHeader);
    EXPECT_EQ (entries[0].text, "VOICE");

    const auto* mode = subMenuNamed (entries, "Glide mode");
    const auto* poly = subMenuNamed (entries, "Poly glide");
    // Both pointers must be known to be set before the children are read below.
    ASSERT_NE (mode, nullptr);
    ASSERT_NE (poly, nullptr);
    EXPECT_EQ (mode->children.size(), 2u);

    // The items sit inside the two submenus, so finding them by id from the top also shows that
    // findMenuEntry looks into children.
    EXPECT_EQ (entryWithId (entries, 1).text, "Linked");
    EXPECT_FALSE (entryWithId (entries, 1).ticked);
    EXPECT_EQ (entryWithId (entries, 2).text, "Per oscillator");
    EXPECT_TRUE (entryWithId (entries, 2).ticked);
    EXPECT_EQ (entryWithId (entries, 10).text, "Off");
    EXPECT_TRUE (entryWithId (entries, 10).ticked);
    EXPECT_EQ (entryWithId (entries, 11).text, "On");
    EXPECT_FALSE (entryWithId (entries, 11).ticked);
    EXPECT_EQ (findMenuEntry (entries, 3), nullptr) << "no oscillator to select";
}

// One state of oscillator 2's menu, and how its "Select OSC 2 glide" item must look in that state.
struct SelectItemCase
{
    bool perOscillator;
    // Counted from 0, so 1 is the bank of the oscillator under test.
    int selectedBank;
    bool enabled;
    bool ticked;
};

TEST (GlideMenu, OscillatorMenuSelectsItsGlideOnlyPerOscillator)
{
    // The first row has the matching bank but linked mode, and the item must be neither enabled
    // nor ticked. In per oscillator mode it is enabled, and the tick depends on the bank: 1
    // matches, 0 does not.
    const SelectItemCase cases[] = {
        { false, 1, false, false }, // linked: greyed out
        { true, 1, true, true },
        { true, 0, true, false },
    };
    for (const auto& c : cases)
    {
        const auto entries = glideMenuEntries ({ 1, c.perOscillator, true, c.selectedBank });
        EXPECT_EQ (entries[0].text, "OSCILLATOR 2");
        // Poly glide belongs to the voice menu alone.
        EXPECT_EQ (subMenuNamed (entries, "Poly glide"), nullptr);
        const auto& select = entryWithId (entries, 3);
        EXPECT_EQ (select.text, "Select OSC 2 glide");
        EXPECT_EQ (select.enabled, c.enabled) << c.perOscillator << " " << c.selectedBank;
        EXPECT_EQ (select.ticked, c.ticked) << c.perOscillator << " " << c.selectedBank;
        // "Linked" carries the tick exactly when the mode is not per oscillator.
        EXPECT_EQ (entryWithId (entries, 1).ticked, ! c.perOscillator);
    }
}

// One chosen item and the changes it must ask for.
struct GlideOutcomeCase
{
    int oscillator;
    // The id of the chosen item, or 0 for a dismissed menu.
    int result;
    // The mode when the result arrives, which may differ from the mode in which the menu was
    // built.
    bool perOscillatorNow;
    // In order: the new glide mode, the new poly glide value and the bank to select. An empty part
    // means that this setting is left alone.
    GlideMenuOutcome expected;
};

TEST (GlideMenu, ChoicesAskForModePolyGlideAndBank)
{
    // Item 2 shows the difference the origin makes: from oscillator 1 (the second) it asks for
    // mode 1 and bank 1, from the voice (-1) for mode 1 only. Item 3 asks for a bank in per
    // oscillator mode and for nothing once linked. Unknown ids such as 99 are treated like a
    // dismissal.
    const GlideOutcomeCase cases[] = {
        { 1, 2, false, { 1.0f, {}, 1 } },   // per oscillator from OSCILLATOR 2 selects its glide
        { -1, 2, false, { 1.0f, {}, {} } }, // from the voice the bank stays
        { 2, 1, true, { 0.0f, {}, {} } },
        { 2, 3, true, { {}, {}, 2 } },
        { 2, 3, false, { {}, {}, {} } },    // linked by the time it was chosen
        { -1, 10, false, { {}, 0.0f, {} } },
        { -1, 11, false, { {}, 1.0f, {} } },
        { 0, 0, true, {} },                 // dismissed
        { 0, 99, true, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (glideMenuOutcome (c.oscillator, c.result, c.perOscillatorNow), c.expected)
            << "oscillator " << c.oscillator << ", item " << c.result;
}

TEST (ArpeggiatorMenus, RateMenuListsRatesOnlyWithTempoSync)
{
    const auto synced = arpeggiatorRateMenuEntries (true, 5);
    // Two mode items, a separator and eight rates make 11 entries. The rates therefore start at
    // index 3, which is the offset used in the loop.
    ASSERT_EQ (synced.size(), 11u);
    EXPECT_EQ (synced[0].id, 100);
    EXPECT_EQ (synced[0].text, "Tempo sync");
    EXPECT_TRUE (synced[0].ticked);
    EXPECT_EQ (synced[1].id, 101);
    EXPECT_EQ (synced[1].text, "Free rate");
    EXPECT_FALSE (synced[1].ticked);
    EXPECT_EQ (synced[2].kind, MenuEntry::Kind::separator);
    const char* rates[] = { "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T", "1/32T" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (synced[(size_t) i + 3].id, i + 1);
        EXPECT_EQ (synced[(size_t) i + 3].text, rates[i]);
        // The rate index counts from 0 and the ids from 1, so index 5 ticks the item with id 6,
        // "1/8T".
        EXPECT_EQ (synced[(size_t) i + 3].ticked, i == 5);
    }

    // The same rate index is passed, but in free mode the list of rates is gone and the tick moves
    // to "Free rate".
    const auto free = arpeggiatorRateMenuEntries (false, 5);
    ASSERT_EQ (free.size(), 3u);
    EXPECT_FALSE (free[0].ticked);
    EXPECT_TRUE (free[1].ticked);
}

// The two menus count differently. Mode 4 is an index and ticks the fifth entry, with id 5;
// octaves 2 is a count and ticks the second entry, with id 2.
TEST (ArpeggiatorMenus, ModeAndOctaveMenusTickTheCurrentChoice)
{
    const auto modes = arpeggiatorModeMenuEntries (4);
    const char* names[] = { "Up", "Down", "Up / Down", "Random", "As Played" };
    ASSERT_EQ (modes.size(), 5u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (modes[(size_t) i].id, i + 1);
        EXPECT_EQ (modes[(size_t) i].text, names[i]);
        EXPECT_EQ (modes[(size_t) i].ticked, i == 4);
    }

    const auto octaves = arpeggiatorOctaveMenuEntries (2);
    const char* counts[] = { "1 octave", "2 octaves", "3 octaves", "4 octaves" };
    ASSERT_EQ (octaves.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (octaves[(size_t) i].id, i + 1);
        EXPECT_EQ (octaves[(size_t) i].text, counts[i]);
        EXPECT_EQ (octaves[(size_t) i].ticked, i == 1);
    }
}

// A menu button's code with the item chosen from it, and the setting that results.
struct SettingCase
{
    const char* code;
    int result;
    // Empty when there is nothing to send to the owner.
    std::optional<ArpeggiatorSetting> expected;
};

TEST (ArpeggiatorMenus, ChosenItemsBecomeSettings)
{
    // Both ends of the ranges are covered. Rate item 8 is the last and gives index 7, while 9
    // gives nothing; 0 and -1 give nothing either. BU-323 toggles without a menu, so even a
    // positive result means nothing for it.
    const SettingCase cases[] = {
        { "MENU-171", 100, ArpeggiatorSetting { "sync", 1 } },
        { "MENU-171", 101, ArpeggiatorSetting { "sync", 0 } },
        { "MENU-171", 1, ArpeggiatorSetting { "rate", 0 } },
        { "MENU-171", 8, ArpeggiatorSetting { "rate", 7 } },
        { "MENU-171", 9, std::nullopt },
        { "MENU-170", 1, ArpeggiatorSetting { "mode", 0 } },
        { "MENU-170", 5, ArpeggiatorSetting { "mode", 4 } },
        { "MENU-172", 1, ArpeggiatorSetting { "octaves", 1 } },
        { "MENU-172", 4, ArpeggiatorSetting { "octaves", 4 } },
        { "MENU-170", 0, std::nullopt },
        { "MENU-172", -1, std::nullopt },
        { "BU-323", 1, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (arpeggiatorMenuSetting (c.code, c.result), c.expected) << c.code << " item " << c.result;
}

// A button code, the arpeggiator state before the click and the setting the click must send.
struct ToggleCase
{
    const char* code;
    bool enabled;
    bool latch;
    // Makes "enabled" count as off for BU-323 and blocks BU-324 altogether.
    bool oneNoteActive;
    std::optional<ArpeggiatorSetting> expected;
};

TEST (ArpeggiatorMenus, OnAndLatchToggleWithoutAMenu)
{
    // Normally the new value is the inverse of the current one. With One Note active, enabled =
    // true still gives 1, and latch gives nothing. A menu button's code is no toggle and gives
    // nothing.
    const ToggleCase cases[] = {
        { "BU-323", false, false, false, ArpeggiatorSetting { "enabled", 1 } },
        { "BU-323", true, false, false, ArpeggiatorSetting { "enabled", 0 } },
        { "BU-323", true, false, true, ArpeggiatorSetting { "enabled", 1 } }, // One Note on: always turns it on
        { "BU-324", false, false, false, ArpeggiatorSetting { "latch", 1 } },
        { "BU-324", false, true, false, ArpeggiatorSetting { "latch", 0 } },
        { "BU-324", false, false, true, std::nullopt },
        { "MENU-170", false, false, false, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (arpeggiatorToggleSetting (c.code, c.enabled, c.latch, c.oneNoteActive), c.expected)
            << c.code << " " << c.enabled << c.latch << c.oneNoteActive;
}

// The ids in one menu have gaps because filter and modulation banks are interleaved: the filter
// menu holds banks 1, 2 and 4, the modulation menu 3 and 5.
TEST (EnvelopeMenus, ItemIdIsTheBankPlusOne)
{
    const auto filter = envelopeMenuEntries (false, 4);
    ASSERT_EQ (filter.size(), 3u);
    EXPECT_EQ (filter[0].id, 2);
    EXPECT_EQ (filter[0].text, "FILTER ENV 1");
    EXPECT_EQ (filter[1].id, 3);
    EXPECT_EQ (filter[1].text, "FILTER ENV 2");
    EXPECT_EQ (filter[2].id, 5);
    EXPECT_EQ (filter[2].text, "FILTER ENV 3");
    EXPECT_FALSE (filter[0].ticked);
    EXPECT_TRUE (filter[2].ticked);

    const auto modulation = envelopeMenuEntries (true, 3);
    ASSERT_EQ (modulation.size(), 2u);
    EXPECT_EQ (modulation[0].id, 4);
    EXPECT_EQ (modulation[0].text, "ENV 1");
    EXPECT_TRUE (modulation[0].ticked);
    EXPECT_EQ (modulation[1].id, 6);
    EXPECT_EQ (modulation[1].text, "ENV 2");
    EXPECT_FALSE (modulation[1].ticked);

    // Banks run from 0 to 5, so results 1 to 6 are valid and anything outside gives -1. Result 1
    // maps to bank 0 although neither menu offers it.
    for (const auto& [result, bank] : { std::pair { 1, 0 }, { 6, 5 }, { 0, -1 }, { 7, -1 }, { -4, -1 } })
        EXPECT_EQ (envelopeMenuBank (result), bank) << result;
}

// A presenter replaces the real popup for the length of its scope, and the innermost one wins.
// When it ends, the one before it takes over again.
TEST (MenuPresenter, StandsInForPopupMenusWhileItLivesAndNests)
{
    std::vector<int> outer, inner;
    // Starts at -1, so that a callback that never ran is told apart from the 0 of a dismissed
    // menu.
    int result = -1;
    const MenuEntries entries { MenuEntry::item (7, "Seven") };
    {
        vornith::ui::ScopedMenuPresenter first ([&] (const MenuEntries& e, const juce::PopupMenu::Options&,
                                                     vornith::ui::MenuResultCallback done)
                                                { outer.push_back (e.front().id); done (e.front().id); });
        {
            vornith::ui::ScopedMenuPresenter second ([&] (const MenuEntries& e, const juce::PopupMenu::Options&,
                                                          vornith::ui::MenuResultCallback done)
                                                     { inner.push_back (e.front().id); done (0); });
            vornith::ui::showMenuEntriesAsync (entries, nullptr, {}, [&] (int r) { result = r; });
            // The inner presenter answers 0; a 7 here would mean that the outer one was asked.
            EXPECT_EQ (result, 0);
        }
        vornith::ui::showMenuEntriesAsync (entries, nullptr, {}, [&] (int r) { result = r; });
        EXPECT_EQ (result, 7);
    }
    // One entry in each list shows that a menu goes to a single presenter and is not passed on to
    // the outer one as well.
    EXPECT_EQ (outer, (std::vector<int> { 7 }));
    EXPECT_EQ (inner, (std::vector<int> { 7 }));
}

struct TextCase
{
    juce::String actual;
    juce::String expected;
};

TEST (MainPageTexts, ArpeggiatorEnvelopeAndOneNoteTexts)
{
    // Built from code points, so the expected texts do not depend on the source file's encoding:
    // U+25BE is the small triangle and U+2014 the long dash.
    const auto mark = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x25BE);
    const auto dash = juce::String::charToString ((juce::juce_wchar) 0x2014);
    // Indices outside the range are clamped: mode 7 gives the last name, "AS PLAYED", and -3 the
    // first. Rates show two decimals below 10 Hz and one from there on, so 9.994 reads "9.99 Hz"
    // and 12.25 reads "12.2 Hz". An envelope button names its own banks and falls back to a
    // default for another group's: bank 5 gives "FILTER" on the filter button but "MOD 2" on the
    // modulation button.
    const TextCase cases[] = {
        { arpeggiatorModeName (0), "UP" },
        { arpeggiatorModeName (2), "UP / DOWN" },
        { arpeggiatorModeName (7), "AS PLAYED" },
        { arpeggiatorModeName (-3), "UP" },
        { arpeggiatorRateName (9), "1/32T" },
        { arpeggiatorRateName (2), "1/16" },
        { arpeggiatorRateName (-1), "1/4" },
        { freeRateText (9.994f), "9.99 Hz" },
        { freeRateText (8.0f), "8.00 Hz" },
        { freeRateText (0.1f), "0.10 Hz" },
        { freeRateText (12.25f), "12.2 Hz" },
        { freeRateText (40.0f), "40.0 Hz" },
        { filterEnvelopeButtonText (0), "FILTER" + mark },
        { filterEnvelopeButtonText (2), "FILTER ENV 2" + mark },
        { filterEnvelopeButtonText (4), "FILTER ENV 3" + mark },
        { filterEnvelopeButtonText (5), "FILTER" + mark },
        { modulationEnvelopeButtonText (5), "MOD 2" + mark },
        { modulationEnvelopeButtonText (3), "MOD 1" + mark },
        { modulationEnvelopeButtonText (0), "MOD 1" + mark },
        { oneNoteHeaderText ("C MINOR"), "ONE NOTE ENGINE - C MINOR" },
        { moodButtonText ("DARK"), "MOOD " + dash + " DARK" + mark },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.actual, c.expected);
}
} // namespace

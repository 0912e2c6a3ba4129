// The synth page's layout rows: sizes, the rows other parts of the system
// look up, the invariants the page relies on and control numbers that name
// real controls.

#include "State/Parameters/ParameterTables.h"
#include "UI/Pages/Main/MainPageGeometry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
namespace geometry = vornith::ui::r73::geometry;

// Turns a control number into its parameter id. The number is an index into controlIds, and one
// past the end gives "(none)", so a bad row shows up as a readable mismatch and not as a read out
// of bounds.
std::string idOf (std::uint16_t control)
{
    return control < vornith::preview::controlIds.size() ? std::string (vornith::preview::controlIds[control]) : "(none)";
}

// Reads the first `count` slots in bank order and leaves out the unused ones, so the result can be
// compared with a plain list of ids.
std::vector<std::string> idsOf (const geometry::ControlRow& row)
{
    std::vector<std::string> ids;
    for (int i = 0; i < row.count; ++i)
        ids.push_back (idOf (row.controls[(std::size_t) i]));
    return ids;
}

bool sameFrame (geometry::Frame a, geometry::Frame b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The tests below use fixed indexes, and these sizes keep them in range: 73 controls end at row
// 72, 79 paint rows at 78, 31 special rows at 30 and 49 keys at 48. Adding or removing a row means
// updating the count here and checking the indexes that follow.
TEST (MainPageTables, HoldTheirRowCounts)
{
    EXPECT_EQ (geometry::controls.size(), 73u);
    EXPECT_EQ (geometry::paint.size(), 79u);
    EXPECT_EQ (geometry::navigation.size(), 9u);
    EXPECT_EQ (geometry::special.size(), 31u);
    EXPECT_EQ (geometry::keys.size(), 49u);
    EXPECT_EQ (geometry::destinationSpec.count, 3);
}

// The expected content of one control row. `row` is its position in geometry::controls, so moving
// a row fails the test even if its content is unchanged.
struct ControlRowCase
{
    std::size_t row;
    const char* sourceId;
    const char* sourceRef;
    geometry::Frame frame;
    int widgetKind;
    int bankKind;
    int oscIndex;
    std::vector<std::string> controls;
    const char* label;
};

// Pins position, identity, frame and bank order together. The order of `controls` matters: in row
// 22 the first id belongs to bank 0 (amp.attack) and the last to bank 5 (aux2.env.attack).
TEST (MainPageTables, ControlRowsOthersLookUp)
{
    const std::vector<ControlRowCase> cases {
        { 0, "r34-c64b6d7d51182529276faaf6", "MENU-012", { 108, 216, 114, 24 }, 1, 1, 0, { "osc1.type", "osc1.wavetable.table" }, "" },
        { 12, "r34-22910a8516c16a0ae80f94a1", "MENU-014", { 368, 216, 114, 24 }, 1, 1, 2, { "osc3.type", "osc3.wavetable.table" }, "" },
        { 19, "r34-ee935e54ec3cf356bb61d7d7", "KN-075", { 518, 275, 40, 40 }, 0, 4, 0,
          { "voice.glide", "osc1.glide", "osc2.glide", "osc3.glide" }, "" },
        { 22, "r34-6e6e03a5e1ae80d7e86e4fa8", "KN-087", { 956, 416, 40, 40 }, 0, 2, 0,
          { "amp.attack", "filter.env.attack", "filter2.env.attack", "aux.env.attack", "filter3.env.attack", "aux2.env.attack" }, "" },
        { 29, "r34-e17c810f18e1cb3f365e443b", "MENU-017", { 1312, 456, 108, 24 }, 1, 3, 0,
          { "lfo1.division", "lfo2.division", "lfo3.division" }, "" },
        { 35, "r34-306aeb9b8633f330cc56731f", "MENU-126", { 595, 94, 99, 26 }, 1, 0, 0, { "filter.mode" }, "" },
        { 48, "r38-6206987ed3cfbab6fc0c47b2", "BU-158", { 202, 162, 20, 20 }, 5, 0, 0, { "osc1.filter" }, "" },
        { 53, "r38-040d94d71a609a5856ea3dfb", "VAL-037", { 108, 342, 114, 24 }, 4, 0, 0, { "osc1.wavetable.position" }, "POSITION" },
        { 72, "r60-6-glide-mode", "MENU-215", { 502, 216, 72, 24 }, 1, 0, 0, { "voice.glide.mode" }, "" },
    };

    for (const auto& expected : cases)
    {
        const auto& row = geometry::controls[expected.row];
        SCOPED_TRACE ("row " + std::to_string (expected.row));
        EXPECT_STREQ (row.sourceId, expected.sourceId);
        EXPECT_STREQ (row.sourceRef, expected.sourceRef);
        EXPECT_TRUE (sameFrame (row.frame, expected.frame));
        EXPECT_EQ (row.widgetKind, expected.widgetKind);
        EXPECT_EQ (row.bankKind, expected.bankKind);
        EXPECT_EQ (row.oscIndex, expected.oscIndex);
        EXPECT_EQ (idsOf (row), expected.controls);
        EXPECT_STREQ (row.label, expected.label);
    }

    // The destination selector is kept outside geometry::controls, so the loop above does not
    // reach it and its fields are compared by hand. Its kinds, 1 and 3, match those of the LFO
    // division selector in row 29.
    const auto& destination = geometry::destinationSpec;
    EXPECT_STREQ (destination.sourceId, "r74-lfo-destination");
    EXPECT_STREQ (destination.sourceRef, "R74-LFO-DESTINATION");
    EXPECT_TRUE (sameFrame (destination.frame, { 1244, 396, 128, 24 }));
    EXPECT_EQ (destination.widgetKind, 1);
    EXPECT_EQ (destination.bankKind, 3);
    EXPECT_EQ (idsOf (destination), (std::vector<std::string> { "lfo1.dest", "lfo2.dest", "lfo3.dest" }));
    EXPECT_STREQ (destination.label, "DESTINATION");
}

TEST (MainPageTables, EveryControlSlotNamesAControlAndUnusedSlotsHoldNone)
{
    // The assertions return from this lambda alone, so one bad row does not keep the later rows
    // from being checked.
    auto check = [] (const geometry::ControlRow& row)
    {
        SCOPED_TRACE (row.sourceRef);
        ASSERT_GE (row.count, 1);
        ASSERT_LE (row.count, 6);
        // Walks all six slots, not just the used ones. MENU-017 has a count of 3: slots 0 to 2
        // must hold real control numbers and slots 3 to 5 must hold noControl.
        for (int i = 0; i < 6; ++i)
        {
            if (i < row.count)
                EXPECT_LT (row.controls[(std::size_t) i], vornith::preview::controlIds.size());
            else
                EXPECT_EQ (row.controls[(std::size_t) i], geometry::noControl);
        }
    };
    for (const auto& row : geometry::controls)
        check (row);
    check (geometry::destinationSpec);
}

TEST (MainPageTables, NoControlAppearsInTwoRowsAndSourceRowsHoldTypeThenTable)
{
    // The set is shared by all rows, and insert reports false for a number it already holds. That
    // catches a control repeated within a row as well as one placed in two rows.
    std::set<std::uint16_t> seen;
    for (const auto& row : geometry::controls)
    {
        for (int i = 0; i < row.count; ++i)
            EXPECT_TRUE (seen.insert (row.controls[(std::size_t) i]).second) << idOf (row.controls[(std::size_t) i]);

        // oscIndex counts from zero while the parameter ids count from one: row 12 has index 2 and
        // must hold osc3.type and then osc3.wavetable.table. Swapping the two would still pass the
        // duplicate check, so the order is compared here.
        if (row.bankKind == geometry::oscillatorSource)
        {
            const auto osc = "osc" + std::to_string (row.oscIndex + 1);
            EXPECT_EQ (idsOf (row), (std::vector<std::string> { osc + ".type", osc + ".wavetable.table" }));
        }
        // A label in the table is reserved for value fields, such as POSITION on VAL-037; other
        // widgets must leave it empty.
        if (row.widgetKind != geometry::valueField)
            EXPECT_STREQ (row.label, "") << row.sourceRef;
    }
}

TEST (MainPageTables, ElementCodesAgreeWithWidgetsAndBanksHoldTheirFamilies)
{
    // Derives the widget kind from the letters before the number in the source reference. rfind
    // with position 0 tests for a prefix, as it can match nowhere but at the start. An unknown
    // prefix gives -1, so a new family of codes has to be added here before its rows can pass.
    auto kindFor = [] (const std::string& code)
    {
        if (code.rfind ("KN-", 0) == 0) return (int) geometry::rotaryKnob;
        if (code.rfind ("MENU-", 0) == 0 || code.rfind ("TAB-", 0) == 0) return (int) geometry::choiceSelector;
        if (code.rfind ("VAL-", 0) == 0) return (int) geometry::valueField;
        if (code.rfind ("BU-", 0) == 0) return (int) geometry::filterTarget;
        return -1;
    };
    // Listed in bank order, so the position in this list is the envelope bank number.
    const std::vector<std::string> envelopes { "amp.", "filter.env.", "filter2.env.", "aux.env.", "filter3.env.", "aux2.env." };

    for (const auto& row : geometry::controls)
    {
        SCOPED_TRACE (row.sourceRef);
        EXPECT_EQ (row.widgetKind, kindFor (row.sourceRef));
        const auto ids = idsOf (row);
        switch (row.bankKind)
        {
            case geometry::envelopeBank:
                // The size is asserted first because the loop indexes `envelopes` with positions
                // taken from `ids`.
                ASSERT_EQ (ids.size(), envelopes.size());
                for (std::size_t i = 0; i < ids.size(); ++i)
                    EXPECT_EQ (ids[i].substr (0, envelopes[i].size()), envelopes[i]);
                // The prefixes are right by now; this compares what follows the last dot. Beside
                // amp.attack, filter.env.attack passes with ".attack", while filter.env.decay
                // would fail, so switching banks never changes which stage a knob edits.
                for (const auto& id : ids)
                    EXPECT_EQ (id.substr (id.rfind ('.')), ids[0].substr (ids[0].rfind ('.')));
                break;
            case geometry::lfoBank:
                ASSERT_EQ (ids.size(), 3u);
                // substr (4) drops "lfo1" from the first id and leaves the rest, for example
                // ".division". The second id must then be lfo2.division and the third
                // lfo3.division. The first pass also proves that the first id really starts with
                // "lfo1".
                for (std::size_t i = 0; i < 3; ++i)
                    EXPECT_EQ (ids[i], "lfo" + std::to_string (i + 1) + ids[0].substr (4));
                break;
            case geometry::glideBank:
                EXPECT_EQ (ids, (std::vector<std::string> { "voice.glide", "osc1.glide", "osc2.glide", "osc3.glide" }));
                break;
            case geometry::singleControl:
                EXPECT_EQ (row.count, 1);
                break;
            // Oscillator source rows end up here; their ids are compared in the duplicate test
            // above.
            default:
                break;
        }
    }
}

TEST (MainPageTables, NavigationAndSpecialRowsOthersLookUp)
{
    struct NodeCase
    {
        // A reference into the table, so the case compares the row itself and copies nothing.
        const geometry::Node& node;
        const char* sourceRef;
        geometry::Frame frame;
        const char* text;
        const char* role;
    };
    const std::vector<NodeCase> cases {
        { geometry::navigation[0], "BU-029", { 178, 162, 20, 20 }, "\xe2\x98\xb0", "ART-004" },
        { geometry::navigation[6], "BU-304", { 526, 10, 156, 32 }, "SYNTH", "ART-003" },
        { geometry::navigation[7], "BU-305", { 690, 10, 156, 32 }, "FX", "ART-005" },
        { geometry::navigation[8], "BU-306", { 854, 10, 156, 32 }, "MOD MATRIX", "ART-008" },
        { geometry::special[11], "VAL-002", { 158, 545, 342, 25 }, "", "preset-display" },
        { geometry::special[12], "BU-040", { 126, 546, 24, 22 }, "\xe2\x97\x80", "preset-previous" },
        { geometry::special[13], "BU-041", { 508, 546, 24, 22 }, "\xe2\x96\xb6", "preset-next" },
        { geometry::special[16], "MENU-018", { 976, 570, 190, 24 }, "MOOD \xe2\x80\x94 DARK", "r32-one-note-mood" },
        { geometry::special[25], "BU-300", { 1368, 552, 40, 40 }, "", "one-note-dice" },
        { geometry::special[30], "BU-324", { 1030, 146, 72, 24 }, "LATCH", "arpeggiator" },
    };
    for (const auto& expected : cases)
    {
        SCOPED_TRACE (expected.sourceRef);
        EXPECT_STREQ (expected.node.sourceRef, expected.sourceRef);
        EXPECT_TRUE (sameFrame (expected.node.frame, expected.frame));
        // Compares the captions byte for byte, so the symbols must be stored in the table as the
        // same UTF-8 sequences as the escapes above.
        EXPECT_STREQ (expected.node.text, expected.text);
        EXPECT_STREQ (expected.node.role, expected.role);
    }
}

TEST (MainPageTables, PaintRowsAreCentredAndTheMacroCaptionRowsSitUnderTheKnobs)
{
    for (const auto& row : geometry::paint)
        EXPECT_EQ (row.centred, 1) << row.sourceRef;

    // The first row is the large panel that spans the page. Its fill, stroke, corner radius and
    // line width are pinned along with its frame.
    const auto& first = geometry::paint[0];
    EXPECT_STREQ (first.sourceRef, "PN-025");
    EXPECT_TRUE (sameFrame (first.frame, { 92, 60, 1348, 791 }));
    EXPECT_EQ (first.fill, 0xFFFFFFFFu);
    EXPECT_EQ (first.stroke, 0xFF181818u);
    EXPECT_FLOAT_EQ (first.radius, 6.0f);
    EXPECT_FLOAT_EQ (first.width, 2.0f);

    const auto& last = geometry::paint[78];
    EXPECT_STREQ (last.sourceRef, "TXT-493");
    EXPECT_STREQ (last.text, "RATE");
    EXPECT_FLOAT_EQ (last.size, 8.0f);

    // These two captions share y 591 and the size 74 by 15, three rows and 276 units apart.
    // Pinning both indexes notices a row inserted before or between them.
    EXPECT_STREQ (geometry::paint[52].sourceRef, "TXT-126");
    EXPECT_TRUE (sameFrame (geometry::paint[52].frame, { 586, 591, 74, 15 }));
    EXPECT_STREQ (geometry::paint[55].sourceRef, "TXT-129");
    EXPECT_TRUE (sameFrame (geometry::paint[55].frame, { 862, 591, 74, 15 }));
}

// The range runs from note 36 to 84, four octaves and one closing note. That makes 4 * 7 + 1 = 29
// white keys at indexes 0 to 28 and 4 * 5 = 20 black keys at 29 to 48.
TEST (MainPageTables, KeysAreWhitesThenBlacksEachRising)
{
    const auto& keys = geometry::keys;
    EXPECT_STREQ (keys[0].sourceRef, "PAD-050");
    EXPECT_TRUE (sameFrame (keys[0].frame, { 230, 621, 42, 200 }));
    EXPECT_EQ (keys[0].note, 36);
    EXPECT_EQ (keys[28].note, 84);
    EXPECT_EQ (keys[28].frame.x, 1391);

    static const std::set<int> blackPitchClasses { 1, 3, 6, 8, 10 };
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        SCOPED_TRACE (keys[i].sourceRef);
        const bool black = i >= 29;
        EXPECT_EQ (keys[i].black, black ? 1 : 0);
        // Checks the colour against the pitch as well as the position: 37 % 12 is 1 and belongs to
        // a black key, while 36 % 12 is 0 and belongs to a white one.
        EXPECT_EQ (blackPitchClasses.count (keys[i].note % 12) == 1, black);
        EXPECT_EQ (keys[i].frame.y, 621);
        EXPECT_EQ (keys[i].frame.h, black ? 120 : 200);
        // Index 0 has no key before it, and index 29 starts the black keys again at 37 after the
        // last white key, 84. Both are left out of the rising check.
        if (i != 0 && i != 29)
            EXPECT_GT (keys[i].note, keys[i - 1].note);
    }
    // With both ends fixed, strictly rising notes leave no room for a gap: there are exactly 20
    // black notes from 37 to 82, one for each black row.
    EXPECT_EQ (keys[29].note, 37);
    EXPECT_EQ (keys[48].note, 82);
}
} // namespace

// The SHAPE menu as data and what each of its items asks for.

#include "UI/Panels/LfoShapeMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace vornith::ui044;
using vornith::ui::MenuEntry;
using AnswerKind = ShapeMenuAnswer::Kind;

// The order matters: the item for index i has id i + 1, so SINE is 1 and RANDOM is 6. The list's
// size is also what shapeMenuAnswer() gets as the number of choices.
const juce::StringArray waveforms { "SINE", "TRIANGLE", "SAW DOWN", "SAW UP", "SQUARE", "RANDOM" };

// Checks a submenu whose item ids run on without gaps from firstId, with each item enabled and
// neither the submenu nor its items ticked.
void expectItems (const MenuEntry& subMenu, const char* name, int firstId, const std::vector<std::string>& texts)
{
    SCOPED_TRACE (name);
    EXPECT_EQ (subMenu.kind, MenuEntry::Kind::subMenu);
    EXPECT_EQ (subMenu.text, name);
    EXPECT_FALSE (subMenu.ticked);
    // Must be an ASSERT, because the loop indexes children by the expected texts and would read
    // past the end of a shorter list.
    ASSERT_EQ (subMenu.children.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ (subMenu.children[i].kind, MenuEntry::Kind::item);
        EXPECT_EQ (subMenu.children[i].id, firstId + (int) i);
        EXPECT_EQ (subMenu.children[i].text, juce::String (texts[i]));
        EXPECT_TRUE (subMenu.children[i].enabled);
        EXPECT_FALSE (subMenu.children[i].ticked);
    }
}

TEST (LfoShapeMenu, ListsTheWaveformsTheFactoryShapesAndTheFileItems)
{
    const auto entries = shapeMenuEntries (waveforms);
    ASSERT_EQ (entries.size(), 9u);
    expectItems (entries[0], "Original shapes", 1, { "SINE", "TRIANGLE", "SAW DOWN", "SAW UP", "SQUARE", "RANDOM" });
    // Factory ids are 100 plus the shape index and run on across the groups: Basic takes 100 to
    // 105, Steps 106 to 109, Ramps 110 and 111, Wobble 112 to 114 and Dubstep 115 to 117. A shape
    // inserted in one group shifts the ids of those after it.
    expectItems (entries[1], "Basic", 100, { "Sine", "Triangle", "Saw Down", "Ramp Up", "Square", "Pulse 25%" });
    expectItems (entries[2], "Steps", 106, { "Stairs Up 8", "Stairs Down 8", "Octave Alternator", "Syncopated Steps" });
    expectItems (entries[3], "Ramps", 110, { "Sharp Ramps", "Triplet Ramps" });
    expectItems (entries[4], "Wobble", 112, { "Soft Wobble", "Double Wub", "Triplet Wub" });
    expectItems (entries[5], "Dubstep", 115, { "Growl Gate", "Dubstep Bounce", "Half-Time Wub" });
    EXPECT_EQ (entries[6].kind, MenuEntry::Kind::separator);
    EXPECT_EQ (entries[7].id, 501);
    // The escaped bytes are the UTF-8 form of the ellipsis character, so the text has to go
    // through fromUTF8; a plain juce::String literal is meant for ASCII.
    EXPECT_EQ (entries[7].text, juce::String::fromUTF8 ("Load User Shape\xe2\x80\xa6"));
    EXPECT_EQ (entries[8].id, 502);
    EXPECT_EQ (entries[8].text, juce::String::fromUTF8 ("Save Shape\xe2\x80\xa6"));
    EXPECT_FALSE (entries[7].ticked || entries[8].ticked);
}

TEST (LfoShapeMenu, WithoutWaveformNamesTheOriginalShapesAreEmpty)
{
    const auto entries = shapeMenuEntries ({});
    ASSERT_FALSE (entries.empty());
    EXPECT_EQ (entries[0].kind, MenuEntry::Kind::subMenu);
    EXPECT_EQ (entries[0].text, "Original shapes");
    EXPECT_TRUE (entries[0].children.empty());
}

TEST (LfoShapeMenu, EachItemAsksForItsAction)
{
    struct Case { int id; AnswerKind kind; int waveform; float normalised; std::size_t factory; };
    // The ids sit on both sides of each range's ends: 6 is the last waveform and 7 is nothing, 117
    // the last factory shape and 118 nothing. Id 3 means index 2, and 2 / (6 - 1) gives 0.4.
    // Factory index 0 also stands in answers of other kinds, so kind has to be read first.
    const Case cases[] = {
        { 0, AnswerKind::none, -1, 0.0f, 0 },
        { 1, AnswerKind::waveform, 0, 0.0f, 0 },
        { 3, AnswerKind::waveform, 2, 0.4f, 0 },
        { 6, AnswerKind::waveform, 5, 1.0f, 0 },
        { 7, AnswerKind::none, -1, 0.0f, 0 },
        { 99, AnswerKind::none, -1, 0.0f, 0 },
        { 100, AnswerKind::factoryShape, -1, 0.0f, 0 },
        { 111, AnswerKind::factoryShape, -1, 0.0f, 11 },
        { 117, AnswerKind::factoryShape, -1, 0.0f, 17 },
        { 118, AnswerKind::none, -1, 0.0f, 0 },
        { 501, AnswerKind::loadFile, -1, 0.0f, 0 },
        { 502, AnswerKind::saveFile, -1, 0.0f, 0 },
        { 503, AnswerKind::none, -1, 0.0f, 0 },
        { -1, AnswerKind::none, -1, 0.0f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto answer = shapeMenuAnswer (c.id, waveforms.size());
        EXPECT_EQ (answer.kind, c.kind);
        EXPECT_EQ (answer.waveform, c.waveform);
        EXPECT_FLOAT_EQ (answer.waveformNormalised, c.normalised);
        EXPECT_EQ (answer.factoryIndex, c.factory);
    }
}

TEST (LfoShapeMenu, AWaveformIsSetToItsOwnChoiceWhateverTheNumberOfChoices)
{
    // The value is index / (choices - 1): item 4 of 4 gives 3 / 3 = 1, and item 2 of 3 gives 1 / 2
    // = 0.5.
    EXPECT_FLOAT_EQ (shapeMenuAnswer (4, 4).waveformNormalised, 1.0f);
    EXPECT_FLOAT_EQ (shapeMenuAnswer (2, 3).waveformNormalised, 0.5f);
    EXPECT_EQ (shapeMenuAnswer (1, 1).kind, AnswerKind::waveform);
    // With a single choice the same formula would be 0 / 0, so the expected answer is a plain 0.
    EXPECT_FLOAT_EQ (shapeMenuAnswer (1, 1).waveformNormalised, 0.0f);
}
} // namespace

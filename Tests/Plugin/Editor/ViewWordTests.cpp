// How the editor reads and rewrites the processor's view word.

#include "Plugin/Editor/ViewWordRules.h"

#include "ViewRecords.h"

#include <gtest/gtest.h>

namespace
{
namespace viewword = vornith::plugin::viewword;
using vornith::state::ViewState;

using quarmelo::test::wordOf;

// Tests the rules that turn the packed view word into a view and decide when a new word must be
// stored. Each rule takes the current word and returns either a replacement or nothing, and
// nothing means there is no change to store or the request is refused. Expected words are packed
// from view records through wordOf, while the invalid ones are put together bit by bit, since a
// record with such fields cannot be packed. An invalid word is treated as the default view, and a
// rule that changes it starts from there.
ViewState view (int page, int envelope, int lfo, int width, bool pattern = true, bool sound = false)
{
    return quarmelo::test::viewOf (page, envelope, lfo, width, pattern, sound);
}

// The shift binds tighter than the or, so this is 128 + 96 = 224. Bank 3 is one past the highest
// LFO bank, 2. The 128 sets a dice flag, which leaves the bank as the only fault in the word.
constexpr std::uint32_t lfoBank3 = 128u | 3u << 5;
// One past the highest envelope bank, 5, again with a dice flag set so that only the bank is
// wrong.
constexpr std::uint32_t envelopeBank6 = 128u | 6u << 2;
constexpr std::uint32_t width500 = 128u | 500u << 9;
// Page 1 and width 1200 with both dice flags clear, a combination the rules refuse.
constexpr std::uint32_t noDiceFlag = 1u | 1200u << 9;

TEST (ViewWord, InvalidWordsRestoreTheMainPageAtThePreferredWidth)
{
    for (auto word : { lfoBank3, envelopeBank6, width500, noDiceFlag })
    {
        EXPECT_FALSE (viewword::isValid (word)) << word;
        const auto restored = viewword::restoredView (word);
        EXPECT_EQ (restored.page, 0) << word;
        EXPECT_EQ (restored.editorWidth, 0) << word;

        // The first store writes a valid word with the pattern dice on.
        const auto stored = viewword::afterLayout (word, 0, 1210, 679, 1210);
        ASSERT_TRUE (stored.has_value()) << word;
        const auto written = ViewState::fromViewWord (*stored);
        EXPECT_TRUE (viewword::isValid (*stored));
        EXPECT_TRUE (written.randomizePattern);
        EXPECT_FALSE (written.randomizeSound);
        // The window is at the preferred width of 1210 and the view had no width of its own, so it
        // stays 0, meaning unset.
        EXPECT_EQ (written.editorWidth, 0);
    }
}

TEST (ViewWord, ASettledStoreAtThePreferredWidthKeepsAnUnsetWidth)
{
    const auto word = wordOf (view (0, 2, 1, 0));
    // The arguments after the word are the open page, the window's width and height, and the
    // preferred width. Page and width both match what the word already implies, so there is
    // nothing to store.
    EXPECT_FALSE (viewword::afterLayout (word, 0, 1210, 679, 1210).has_value());

    // A user who prefers 1512 and resizes this project to 1210 keeps 1210.
    const auto kept = viewword::afterLayout (word, 0, 1210, 679, 1512);
    ASSERT_TRUE (kept.has_value());
    EXPECT_EQ (ViewState::fromViewWord (*kept).editorWidth, 1210);

    // A stored width is replaced by any settled width, the preferred one too.
    const auto stored = wordOf (view (0, 2, 1, 1512));
    const auto back = viewword::afterLayout (stored, 0, 1210, 679, 1210);
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (ViewState::fromViewWord (*back).editorWidth, 1210);
}

TEST (ViewWord, AnOffAspectWindowNeverChangesTheStoredWidth)
{
    const auto word = wordOf (view (0, 0, 0, 1512, true, true));
    EXPECT_FALSE (viewword::afterLayout (word, 0, 1400, 900, 1210).has_value());
    // This window does have the right shape, 700 / 393 being about 1.78 like 1210 / 679, so here
    // it is the small size that keeps the width from being stored.
    EXPECT_FALSE (viewword::afterLayout (word, 0, 700, 393, 1210).has_value());

    // The page still follows.
    const auto paged = viewword::afterLayout (word, 3, 1400, 900, 1210);
    ASSERT_TRUE (paged.has_value());
    // Page 3 is stored while the width stays 1512, although the window is 1400 wide.
    EXPECT_EQ (*paged, wordOf (view (3, 0, 0, 1512, true, true)));
}

TEST (ViewWord, ASettledResizeStoresTheWidthAndKeepsTheOtherFields)
{
    const auto word = wordOf (view (0, 5, 2, 0, false, true));
    const auto stored = viewword::afterLayout (word, 0, 1512, 848, 1210);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (*stored, wordOf (view (0, 5, 2, 1512, false, true)));
    // Feeding the result back with the same window gives nothing, so repeated layouts do not keep
    // rewriting the word.
    EXPECT_FALSE (viewword::afterLayout (*stored, 0, 1512, 848, 1210).has_value());
}

TEST (ViewWord, BanksAreWrittenOnlyWhenTheyChange)
{
    const auto word = wordOf (view (1, 0, 0, 1512, true, true));
    const auto banks = viewword::withBanks (word, 2, 1);
    ASSERT_TRUE (banks.has_value());
    EXPECT_EQ (*banks, wordOf (view (1, 2, 1, 1512, true, true)));
    EXPECT_FALSE (viewword::withBanks (*banks, 2, 1).has_value());

    // On an invalid word: the default view with the banks, or nothing for 0, 0.
    EXPECT_EQ (viewword::withBanks (width500, 0, 2).value_or (0), wordOf (view (0, 0, 2, 0)));
    EXPECT_FALSE (viewword::withBanks (width500, 0, 0).has_value());

    // Out of range: nothing.
    EXPECT_FALSE (viewword::withBanks (word, 6, 0).has_value());
    EXPECT_FALSE (viewword::withBanks (word, 0, 3).has_value());
    EXPECT_FALSE (viewword::withBanks (word, -1, 0).has_value());
}

TEST (ViewWord, BothDiceOptionsOffAreRefused)
{
    const auto word = wordOf (view (0, 1, 1, 0, true, false));
    EXPECT_FALSE (viewword::withDiceOptions (word, false, false).has_value());
    EXPECT_EQ (viewword::withDiceOptions (word, false, true).value_or (0), wordOf (view (0, 1, 1, 0, false, true)));
    // Nothing comes back here for another reason than above: these options are already the ones in
    // the word.
    EXPECT_FALSE (viewword::withDiceOptions (word, true, false).has_value());
    EXPECT_EQ (viewword::withDiceOptions (lfoBank3, true, true).value_or (0), wordOf (view (0, 0, 0, 0, true, true)));
}

TEST (ViewWord, BitsNoFieldUsesAreIgnoredByEveryRule)
{
    // The word is written only from a record, so these bits are clear when it
    // is written; reading ignores them, and so does every rule.
    const auto word = wordOf (view (2, 4, 1, 1512, false, true));
    // The width starts at bit 9 and the fields end at bit 20. The strays are the lowest unused
    // bit, the highest one, and all of bits 21 to 31 together.
    for (const std::uint32_t stray : { 1u << 21, 1u << 31, 0xFFE00000u })
    {
        const auto withStray = word | stray;
        EXPECT_TRUE (viewword::isValid (withStray)) << stray;
        EXPECT_EQ (viewword::restoredView (withStray), view (2, 4, 1, 1512, false, true)) << stray;
        EXPECT_FALSE (viewword::afterLayout (withStray, 2, 1512, 848, 1210).has_value()) << stray;
        EXPECT_FALSE (viewword::withBanks (withStray, 4, 1).has_value()) << stray;
        EXPECT_FALSE (viewword::withDiceOptions (withStray, false, true).has_value()) << stray;
        // The calls up to here ask for values the word already holds. A rule that compared whole
        // words instead of fields would see the stray bits as a change and return a word.
        EXPECT_FALSE (viewword::withEditorWidth (withStray, 1512).has_value()) << stray;

        // A change writes the fields alone.
        EXPECT_EQ (viewword::withBanks (withStray, 0, 2).value_or (0), wordOf (view (2, 0, 2, 1512, false, true)))
            << stray;
        EXPECT_EQ (viewword::afterLayout (withStray, 0, 1512, 848, 1210).value_or (0),
                   wordOf (view (0, 4, 1, 1512, false, true)))
            << stray;

        // Stray bits never make an invalid view valid.
        for (const auto invalid : { lfoBank3, envelopeBank6, width500, noDiceFlag })
        {
            EXPECT_FALSE (viewword::isValid (invalid | stray)) << invalid << " " << stray;
            // The fallback must be exactly the default view, with nothing carried over from the
            // fields that were valid.
            EXPECT_EQ (viewword::restoredView (invalid | stray), ViewState {}) << invalid << " " << stray;
        }
    }
}
} // namespace

// The settings word, the JSON text and the conversions between them.

#include "Midi/Arpeggiator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using vornith::midi::Arpeggiator;
using Settings = Arpeggiator::Settings;

// Checks that the arpeggiator's settings mean the same in three forms: the Settings struct, the
// packed word and the JSON text. pack and unpack are compared with words worked out by hand,
// saveState with exact strings, and decode and readState with texts they must take or refuse. A
// refused text must leave the caller's variable untouched, whereas wordForPreset answers the same
// failure with the default word 160. The tables run under SCOPED_TRACE, so a failure names its
// row. The string below is both the expected default text and the base of the padded cases.
const juce::String defaultText =
    R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2})";

// Labels a failing combination. std::to_string takes the bools as integers, so the defaults read
// "enabled 0 latch 0 mode 0 rate 2 octaves 2".
std::string describe (const Settings& s)
{
    return "enabled " + std::to_string (s.enabled) + " latch " + std::to_string (s.latch) + " mode "
         + std::to_string (s.mode) + " rate " + std::to_string (s.rate) + " octaves " + std::to_string (s.octaves);
}

TEST (ArpeggiatorSettings, DefaultsAreWord160EverywhereTheyStart)
{
    auto arp = std::make_unique<Arpeggiator>();
    // The default is reached by separate routes: a new object's atomic, the constant, and packing
    // a default Settings. 160 is rate 2 in bits 4-6 (32) plus two octaves, stored as 1, in bits
    // 7-8 (128).
    EXPECT_EQ (arp->packedSettings.load(), 160u);
    EXPECT_EQ (Arpeggiator::defaultSettingsWord, 160u);
    EXPECT_EQ (Arpeggiator::pack (Settings {}), 160u);
    // The parentheses around the Settings value are needed: the preprocessor does not treat braces
    // as grouping, so the commas would otherwise split it into extra macro arguments.
    EXPECT_EQ (Arpeggiator::unpack (160u), (Settings { false, false, 0, 2, 2 }));

    // A reset forgets keys and clock but never the player's settings.
    arp->packedSettings.store (1011u);
    arp->prepare (48000.0);
    arp->reset();
    EXPECT_EQ (arp->packedSettings.load(), 1011u);
}

struct WordCase
{
    Settings settings;
    unsigned int word;
};

TEST (ArpeggiatorSettings, PackAndUnpackFollowTheBitLayout)
{
    // Octaves are stored less one, so a single octave adds nothing and rows with one octave show
    // the other fields alone. Mode 4 does not fit in bits 2-3 and has bit 9 instead. The second
    // row adds up as 1 + 2 + 112 (rate 7) + 384 (four octaves) + 512 (mode 4) = 1011.
    const WordCase cases[] = {
        { { false, false, 0, 2, 2 }, 160u },                        // default
        { { true, true, 4, 7, 4 }, 1011u },                         // "AS PLAYED" in bit 9, 0x3F3
        { { true, false, 0, 0, 1 }, 1u },                           // enabled only
        { { false, true, 0, 0, 1 }, 2u },                           // latch only
        { { false, false, 3, 0, 1 }, 12u },                         // "RANDOM" in bits 2-3
        { { false, false, 4, 0, 1 }, 512u },                        // "AS PLAYED": bits 2-3 stay 0
        { { false, false, 0, 5, 1 }, 80u },                         // "1/8T" in bits 4-6
        { { false, false, 0, 0, 4 }, 384u },                        // four octaves in bits 7-8
        { { false, true, 3, 5, 3 }, 2u + 12u + 80u + 256u },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (describe (c.settings));
        EXPECT_EQ (Arpeggiator::pack (c.settings), c.word);
        // Both directions are checked against the literal word; a plain round trip would also pass
        // if pack and unpack shared the same wrong layout.
        EXPECT_EQ (Arpeggiator::unpack (c.word), c.settings);
        // Bits 10 to 31 carry nothing.
        EXPECT_EQ (Arpeggiator::unpack (c.word | 0xFFFFFC00u), c.settings);
    }
}

TEST (ArpeggiatorSettings, TextHasTheFixedMembersInOrderOnOneLine)
{
    // Compares whole strings, so member order, spacing and lower-case booleans are all fixed here.
    // Changing how the text is written breaks this test even if decode still reads it.
    EXPECT_EQ (Arpeggiator::saveState (Settings {}), defaultText);
    EXPECT_EQ (Arpeggiator::saveState ({ true, true, 4, 7, 4 }),
               R"({"version": 1, "enabled": true, "latch": true, "mode": 4, "rate": 7, "octaves": 4})");
}

TEST (ArpeggiatorSettings, EveryValidCombinationSurvivesTheText)
{
    // Counts the innermost passes. The 2 x 2 x 5 x 8 x 4 valid values give the 640 expected at the
    // end, so a loop bound narrowed by mistake cannot quietly reduce the coverage.
    int combinations = 0;

    for (int enabled = 0; enabled < 2; ++enabled)
        for (int latch = 0; latch < 2; ++latch)
            for (int mode = 0; mode <= 4; ++mode)
                for (int rate = 0; rate <= 7; ++rate)
                    for (int octaves = 1; octaves <= 4; ++octaves)
                    {
                        const Settings settings { enabled == 1, latch == 1, mode, rate, octaves };
                        SCOPED_TRACE (describe (settings));
                        const auto text = Arpeggiator::saveState (settings);

                        // Ties the writer to the reader's limit: no valid settings may produce a
                        // text longer than the maximum or one that breaks over lines.
                        EXPECT_LE (text.length(), Arpeggiator::maximumTextLength);
                        EXPECT_FALSE (text.containsAnyOf ("\r\n\t"));

                        // The start value has bits set above bit 9, which no packed word has, so a
                        // decode that returned true without writing would fail the comparison
                        // below.
                        unsigned int word = 0xDEADBEEFu;
                        ASSERT_TRUE (Arpeggiator::decode (text, word)) << text;
                        EXPECT_EQ (word, Arpeggiator::pack (settings));
                        EXPECT_EQ (Arpeggiator::unpack (word), settings);

                        Settings read { true, true, 1, 1, 1 };
                        // readState is the struct counterpart of decode and must agree with it on
                        // each text. ASSERT stops the test at the first refusal, before an
                        // unwritten result is compared.
                        ASSERT_TRUE (Arpeggiator::readState (text, read));
                        EXPECT_EQ (read, settings);

                        // The word's own text gives the same word again.
                        EXPECT_EQ (Arpeggiator::saveState (Arpeggiator::unpack (word)), text);
                        ++combinations;
                    }

    EXPECT_EQ (combinations, 640);
}

struct TextCase
{
    const char* name;
    juce::String text;
};

// Appends spaces up to the given length, which must not be below the text's own. The default text
// has 84 characters, so 512 adds 428 spaces and 513 adds 429; the pair tests both sides of the
// length limit with JSON that is otherwise valid.
juce::String padTo (const juce::String& text, int length)
{
    return text + juce::String::repeatedString (" ", length - text.length());
}

TEST (ArpeggiatorSettings, AcceptsAnyMemberOrderAndJsonWhiteSpace)
{
    const TextCase cases[] = {
        { "written form", defaultText },
        { "other order", R"({"octaves": 2, "rate": 2, "mode": 0, "latch": false, "enabled": false, "version": 1})" },
        { "spread over lines", "{\n  \"version\": 1,\n  \"enabled\": false,\n  \"latch\": false,\n"
                               "  \"mode\": 0,\n  \"rate\": 2,\n  \"octaves\": 2\n}" },
        { "compact", R"({"version":1,"enabled":false,"latch":false,"mode":0,"rate":2,"octaves":2})" },
        { "padded to exactly 512 characters", padTo (defaultText, 512) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts at 0 rather than 160, so the check below proves that decode wrote the word.
        unsigned int word = 0;
        EXPECT_TRUE (Arpeggiator::decode (c.text, word));
        EXPECT_EQ (word, 160u);
    }
}

TEST (ArpeggiatorSettings, RejectsBadTextsAndLeavesTheOutputsAlone)
{
    // Most rows spoil one thing in an otherwise valid text. Numbers must be written as integers,
    // so 1.0, 2.0 and 2e0 fail although their values would fit. 4294967298 is 2^32 + 2 and would
    // become the valid rate 2 if cut to 32 bits; 18446744073709551617 is 2^64 + 1 and would become
    // version 1 in 64 bits. In the repeated-member rows the last mode is valid, so a parser that
    // merely keeps the last value would let them through.
    const TextCase cases[] = {
        { "over 512 characters", padTo (defaultText, 513) },
        { "empty", "" },
        { "not JSON", "arpeggiator on" },
        { "cut short", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2,)" },
        { "an array", R"([1, false, false, 0, 2, 2])" },
        { "null", "null" },
        { "version 2", R"({"version": 2, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "version 1.0", R"({"version": 1.0, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "version as text", R"({"version": "1", "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "enabled 1", R"({"version": 1, "enabled": 1, "latch": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "latch as text", R"({"version": 1, "enabled": false, "latch": "true", "mode": 0, "rate": 2, "octaves": 2})" },
        { "latch null", R"({"version": 1, "enabled": false, "latch": null, "mode": 0, "rate": 2, "octaves": 2})" },
        { "mode 2.0", R"({"version": 1, "enabled": false, "latch": false, "mode": 2.0, "rate": 2, "octaves": 2})" },
        { "mode 2e0", R"({"version": 1, "enabled": false, "latch": false, "mode": 2e0, "rate": 2, "octaves": 2})" },
        { "mode true", R"({"version": 1, "enabled": false, "latch": false, "mode": true, "rate": 2, "octaves": 2})" },
        { "mode 5", R"({"version": 1, "enabled": false, "latch": false, "mode": 5, "rate": 2, "octaves": 2})" },
        { "mode -1", R"({"version": 1, "enabled": false, "latch": false, "mode": -1, "rate": 2, "octaves": 2})" },
        { "rate 8", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 8, "octaves": 2})" },
        { "rate beyond 32 bits", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 4294967298, "octaves": 2})" },
        { "rate as object", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": {"a": 1}, "octaves": 2})" },
        { "octaves 0", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 0})" },
        { "octaves 5", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 5})" },
        { "octaves 2.5", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2.5})" },
        { "version that wraps to 1 in 64 bits",
          R"({"version": 18446744073709551617, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "missing octaves", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2})" },
        { "missing version", R"({"enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "wrong name", R"({"version": 1, "enabled": false, "latched": false, "mode": 0, "rate": 2, "octaves": 2})" },
        { "seventh member", R"({"version": 1, "enabled": false, "latch": false, "mode": 0, "rate": 2, "octaves": 2, "swing": 0})" },
        { "repeated member", R"({"version": 1, "enabled": false, "latch": false, "mode": 9, "rate": 2, "octaves": 2, "mode": 0})" },
        { "repeated member with valid values",
          R"({"version": 1, "enabled": false, "latch": false, "mode": 3, "rate": 2, "octaves": 2, "mode": 0})" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        unsigned int word = 0xDEADBEEFu;
        EXPECT_FALSE (Arpeggiator::decode (c.text, word));
        // Catches a decode that stores fields as it goes and fails later: the output may change
        // only once the whole text has passed.
        EXPECT_EQ (word, 0xDEADBEEFu);

        // Valid settings that differ from the default in each field, so neither a partial write
        // nor a fallback to defaults inside readState could go unnoticed.
        Settings settings { true, true, 3, 5, 3 };
        EXPECT_FALSE (Arpeggiator::readState (c.text, settings));
        EXPECT_EQ (settings, (Settings { true, true, 3, 5, 3 }));
    }
}

TEST (ArpeggiatorSettings, APresetNeverInheritsThePreviousPatchsArpeggiator)
{
    // The preset loader takes the word from the preset's own text; a missing,
    // empty or broken text means the default arpeggiator, not whatever the
    // previous patch left in the word.
    const TextCase defaults[] = {
        { "empty", "" },
        { "broken", R"({"version": 1, "enabled": true, "latch": true, "mode": 7, "rate": 2, "octaves": 2})" },
        { "not JSON", "on" },
    };

    for (const auto& c : defaults)
    {
        SCOPED_TRACE (c.name);
        // The broken row has enabled and latch set and only its mode out of range. Expecting 160
        // shows that the text is dropped as a whole, with no valid field kept.
        EXPECT_EQ (Arpeggiator::wordForPreset (c.text), 160u);
    }

    // The other side of the rule: a valid text must come through unchanged. These settings differ
    // from the default in each field, so a needless fallback would show.
    EXPECT_EQ (Arpeggiator::wordForPreset (Arpeggiator::saveState ({ true, true, 4, 7, 4 })), 1011u);
    EXPECT_EQ (Arpeggiator::wordForPreset (Arpeggiator::saveState ({ true, false, 1, 3, 1 })),
               Arpeggiator::pack ({ true, false, 1, 3, 1 }));
}
} // namespace

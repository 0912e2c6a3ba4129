// The arpeggiator settings the main page changes, one field at a time.

#include "Plugin/Editor/ArpeggiatorWordEdit.h"

#include <gtest/gtest.h>

namespace
{
namespace arp = vornith::plugin::arpeggiatorword;

// Tests the editing of one named field inside the packed settings word. The function with returns
// the new word, or an empty optional for an unknown key or a value out of range; apply does the
// same on a shared atomic and reports success as a bool. Bits outside the edited field must
// survive, even bit 12, which belongs to no field.
TEST (ArpeggiatorWord, EachKeyReplacesItsFieldAndKeepsTheOthers)
{
    // Enabled, latch, mode 3 (bits 2-3), rate 5, 3 octaves, and a foreign bit 12.
    const std::uint32_t word = 1u | 2u | 3u << 2 | 5u << 4 | 2u << 7 | 1u << 12;
    struct Case { const char* key; int value; std::uint32_t expected; };
    // Octaves are stored less one, so 1 clears bits 7-8 and 4 sets both. An empty result becomes
    // 0xFFFFFFFF, which matches no expected word.
    for (const auto& c : { Case { "enabled", 0, word & ~1u },
                           Case { "latch", 0, word & ~2u },
                           Case { "mode", 4, (word & ~0xCu) | 0x200u },
                           Case { "mode", 1, (word & ~0xCu) | 1u << 2 },
                           Case { "rate", 0, word & ~0x70u },
                           Case { "rate", 7, word | 0x70u },
                           Case { "octaves", 1, word & ~0x180u },
                           Case { "octaves", 4, word | 0x180u } })
        EXPECT_EQ (arp::with (word, c.key, c.value).value_or (0xFFFFFFFFu), c.expected) << c.key << " " << c.value;
}

TEST (ArpeggiatorWord, OutOfRangeValuesAndUnknownKeysChangeNothing)
{
    const std::uint32_t word = 0xA0u;
    struct Case { const char* key; int value; };
    for (const auto& c : { Case { "mode", 5 }, Case { "mode", -1 }, Case { "rate", 8 }, Case { "octaves", 0 },
                           Case { "octaves", 5 }, Case { "tempo", 1 }, Case { "sync", 1 } })
    {
        EXPECT_FALSE (arp::with (word, c.key, c.value).has_value()) << c.key << " " << c.value;
        // A fresh atomic for each case, so one wrong write cannot affect the next.
        std::atomic<std::uint32_t> shared { word };
        EXPECT_FALSE (arp::apply (shared, c.key, c.value));
        EXPECT_EQ (shared.load(), word);
    }
}

TEST (ArpeggiatorWord, AModeLeavingAsPlayedClearsItsBit)
{
    std::atomic<std::uint32_t> shared { 0xA0u };
    ASSERT_TRUE (arp::apply (shared, "mode", 4));
    // The mask 0x20C covers both homes of the mode, bits 2-3 and bit 9. Were bit 9 left set, the
    // later change to mode 2 would read 0x208 instead of 8.
    EXPECT_EQ (shared.load() & 0x20Cu, 0x200u);
    ASSERT_TRUE (arp::apply (shared, "mode", 2));
    EXPECT_EQ (shared.load() & 0x20Cu, 2u << 2);
}
} // namespace

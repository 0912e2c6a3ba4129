/*
 * Checks UTF-8 one sequence at a time. isWellFormedUtf8 steps over ASCII bytes itself, hands each
 * other lead byte to wellFormedUtf8SequenceLength and moves on by the length returned, until the
 * terminator or the first 0.
 */
#include "Text/Utf8Check.h"

namespace vornith::text
{
namespace
{
bool isContinuation (unsigned char c) noexcept { return (c & 0xC0) == 0x80; }
} // namespace

int wellFormedUtf8SequenceLength (const unsigned char* p) noexcept
{
    const auto lead = p[0];
    int length = 0;
    unsigned int lowest = 0;

    if (lead >= 0xC2 && lead <= 0xDF)      { length = 2; lowest = 0x80; }
    else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; lowest = 0x800; }
    else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; lowest = 0x10000; }
    else
        return 0;

    // Keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    unsigned int value = lead & (0x7Fu >> length);

    for (int i = 1; i < length; ++i)
    {
        if (! isContinuation (p[i])) // also stops at the terminator
            return 0;

        value = (value << 6) | (p[i] & 0x3Fu);
    }

    // E0 80 80 gives 0, below 0x800, and F4 90 80 80 gives 0x110000, so both return 0.
    return value >= lowest && value <= 0x10FFFF ? length : 0;
}

bool isWellFormedUtf8 (const juce::String& text) noexcept
{
    for (auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *p != 0;)
    {
        if (*p < 0x80)
        {
            ++p;
            continue;
        }

        const auto length = wellFormedUtf8SequenceLength (p);

        if (length == 0)
            return false;

        p += length;
    }

    return true;
}
} // namespace vornith::text

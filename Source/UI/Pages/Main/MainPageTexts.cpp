/*
 * Supplies the texts of the page's buttons. Fixed texts sit in function-local tables built on
 * first use and are returned by reference, while texts that depend on a live value are composed on
 * each call, so callers on the refresh path compare the value first.
 */
#include "UI/Pages/Main/MainPageTexts.h"

#include <array>

namespace vornith::ui::r73
{
namespace
{
// The fixed texts are made once, so the page's 30 Hz refresh hands out
// shared copies instead of building strings.
template <size_t n>
std::array<juce::String, n> textsOf (const std::array<const char*, n>& names, const juce::String& suffix = {})
{
    std::array<juce::String, n> texts;
    for (size_t i = 0; i < n; ++i)
        texts[i] = juce::String::fromUTF8 (names[i]) + suffix;
    return texts;
}

template <size_t n>
const juce::String& clampedEntry (const std::array<juce::String, n>& texts, int index)
{
    // An index outside the table gives the nearest end: with five texts, -1 reads entry 0 and 9
    // reads entry 4.
    return texts[(size_t) juce::jlimit (0, (int) n - 1, index)];
}

juce::String emDash()
{
    return juce::String::charToString ((juce::juce_wchar) 0x2014);
}
} // namespace

const juce::String& dropDownMark()
{
    static const juce::String mark = " " + juce::String::charToString ((juce::juce_wchar) 0x25BE);
    return mark;
}

const juce::String& arpeggiatorModeName (int mode)
{
    static const auto names = textsOf<5> ({ "UP", "DOWN", "UP / DOWN", "RANDOM", "AS PLAYED" });
    return clampedEntry (names, mode);
}

const juce::String& arpeggiatorRateName (int rateIndex)
{
    static const auto names = textsOf<8> ({ "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T", "1/32T" });
    return clampedEntry (names, rateIndex);
}

juce::String freeRateText (float hz)
{
    // The decimals follow the unrounded value: 2.5 gives "2.50 Hz", 12.34 gives "12.3 Hz" and
    // 9.996 still gives "10.00 Hz".
    return juce::String (hz, hz < 10.0f ? 2 : 1) + " Hz";
}

const juce::String& filterEnvelopeButtonText (int bank)
{
    // Indexed by envelope bank. Banks 0, 3 and 5 belong to the other two buttons, so they show the
    // plain name; bank 4 is the third filter envelope.
    static const auto texts = textsOf<6> (
        { "FILTER", "FILTER ENV 1", "FILTER ENV 2", "FILTER", "FILTER ENV 3", "FILTER" }, dropDownMark());
    return clampedEntry (texts, bank);
}

const juce::String& modulationEnvelopeButtonText (int bank)
{
    static const auto texts = textsOf<2> ({ "MOD 1", "MOD 2" }, dropDownMark());
    return texts[bank == 5 ? 1 : 0];
}

juce::String lfoShapeButtonText (bool editable, const std::string& choiceName)
{
    if (editable)
        return "CUSTOM" + dropDownMark();
    // An empty name, as when there is no model to ask, falls back to "SHAPE".
    const auto name = juce::String::fromUTF8 (choiceName.c_str());
    return (name.isEmpty() ? juce::String ("SHAPE") : name) + dropDownMark();
}

juce::String oneNoteHeaderText (const juce::String& key)
{
    return "ONE NOTE ENGINE - " + key;
}

juce::String moodButtonText (const juce::String& mood)
{
    return "MOOD " + emDash() + " " + mood + dropDownMark();
}
} // namespace vornith::ui::r73

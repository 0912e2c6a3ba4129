#include "UI/Pages/Main/MainPageTexts.h"

#include <array>

namespace vornith::ui::r73
{
namespace
{
const std::array<const char*, 5> modeNames { "UP", "DOWN", "UP / DOWN", "RANDOM", "AS PLAYED" };
const std::array<const char*, 8> rateNames { "1/4", "1/8", "1/16", "1/32", "1/4T", "1/8T", "1/16T", "1/32T" };
const std::array<const char*, 6> filterBaseNames { "FILTER",       "FILTER ENV 1", "FILTER ENV 2",
                                                   "FILTER",       "FILTER ENV 3", "FILTER" };

template <size_t n>
const char* clampedEntry (const std::array<const char*, n>& names, int index)
{
    return names[(size_t) juce::jlimit (0, (int) n - 1, index)];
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

juce::String arpeggiatorModeName (int mode)
{
    return clampedEntry (modeNames, mode);
}

juce::String arpeggiatorRateName (int rateIndex)
{
    return clampedEntry (rateNames, rateIndex);
}

juce::String freeRateText (float hz)
{
    return juce::String (hz, hz < 10.0f ? 2 : 1) + " Hz";
}

juce::String filterEnvelopeButtonText (int bank)
{
    return juce::String (clampedEntry (filterBaseNames, bank)) + dropDownMark();
}

juce::String modulationEnvelopeButtonText (int bank)
{
    return juce::String (bank == 5 ? "MOD 2" : "MOD 1") + dropDownMark();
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

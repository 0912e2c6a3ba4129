// The arpeggiator settings in their three forms: the record, the packed word
// the audio thread reads, and the JSON text kept in host states, presets and
// the remembered preset selection.

#include "Midi/Arpeggiator.h"

#include "Text/OutsideJson.h"

namespace vornith::midi
{
namespace
{
// The text's members, in the order they are written.
constexpr const char* versionMember = "version";
constexpr const char* enabledMember = "enabled";
constexpr const char* latchMember = "latch";
constexpr const char* modeMember = "mode";
constexpr const char* rateMember = "rate";
constexpr const char* octavesMember = "octaves";
constexpr int memberCount = 6;
constexpr int textVersion = 1;

/** A JSON integer: written without fraction or exponent and fitting 32 bits
    (the reader makes 1.0 a double and larger numbers 64-bit). */
bool readInteger (const juce::var& value, int& result)
{
    if (! value.isInt())
        return false;

    result = (int) value;
    return true;
}

bool readInteger (const juce::NamedValueSet& members, const char* name, int low, int high, int& result)
{
    const auto* value = members.getVarPointer (juce::Identifier (name));
    return value != nullptr && readInteger (*value, result) && result >= low && result <= high;
}

bool readBoolean (const juce::NamedValueSet& members, const char* name, bool& result)
{
    const auto* value = members.getVarPointer (juce::Identifier (name));

    if (value == nullptr || ! value->isBool())
        return false;

    result = (bool) *value;
    return true;
}

/** The JSON reader keeps only the last of two members with the same name, so
    a repeated member would hide inside six distinct ones. A valid text has
    no colon outside its six name separators (all values are numbers or
    booleans), so the colons count the members the text really holds. */
bool holdsExactlySixMembers (const juce::String& text)
{
    return text.retainCharacters (":").length() == memberCount;
}

/** The JSON reader accumulates digits in 64 bits without an overflow check,
    so a number of twenty digits could wrap round to a small valid value.
    No value of a valid text has more than ten digits. */
bool hasOverlongNumber (const juce::String& text)
{
    int run = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        run = juce::CharacterFunctions::isDigit (*p) ? run + 1 : 0;
        if (run > 10)
            return true;
    }

    return false;
}
} // namespace

Arpeggiator::Settings Arpeggiator::unpack (unsigned int word) noexcept
{
    Settings settings;
    settings.enabled = (word & 1u) != 0;
    settings.latch = (word & 2u) != 0;
    settings.mode = ((word & 0x200u) != 0 ? 4 : 0) + (int) ((word >> 2) & 3u);
    settings.rate = (int) ((word >> 4) & 7u);
    settings.octaves = (int) ((word >> 7) & 3u) + 1;
    return settings;
}

unsigned int Arpeggiator::pack (const Settings& settings) noexcept
{
    // Mode 4 ("AS PLAYED") has its own bit 9; its bits 2-3 are 0.
    const auto mode = (unsigned int) settings.mode;
    return (settings.enabled ? 1u : 0u)
         | (settings.latch ? 2u : 0u)
         | (mode & 3u) << 2
         | ((unsigned int) settings.rate & 7u) << 4
         | ((unsigned int) (settings.octaves - 1) & 3u) << 7
         | (mode & 4u) << 7;
}

juce::String Arpeggiator::saveState (const Settings& settings)
{
    juce::DynamicObject::Ptr object (new juce::DynamicObject());
    object->setProperty (versionMember, textVersion);
    object->setProperty (enabledMember, settings.enabled);
    object->setProperty (latchMember, settings.latch);
    object->setProperty (modeMember, settings.mode);
    object->setProperty (rateMember, settings.rate);
    object->setProperty (octavesMember, settings.octaves);
    return juce::JSON::toString (juce::var (object.get()), true);
}

bool Arpeggiator::decode (const juce::String& text, unsigned int& word)
{
    if (text.length() > maximumTextLength)
        return false;

    try
    {
        if (hasOverlongNumber (text))
            return false;

        const auto parsed = text::parseOutsideJson (text);
        auto* object = parsed.getDynamicObject();
        if (object == nullptr)
            return false;

        const auto& members = object->getProperties();
        if (members.size() != memberCount)
            return false;

        int version = 0;
        Settings settings;

        const bool valid = readInteger (members, versionMember, textVersion, textVersion, version)
                        && readBoolean (members, enabledMember, settings.enabled)
                        && readBoolean (members, latchMember, settings.latch)
                        && readInteger (members, modeMember, 0, 4, settings.mode)
                        && readInteger (members, rateMember, 0, 7, settings.rate)
                        && readInteger (members, octavesMember, 1, 4, settings.octaves)
                        && holdsExactlySixMembers (text);

        if (! valid)
            return false;

        word = pack (settings);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool Arpeggiator::readState (const juce::String& text, Settings& settings)
{
    unsigned int word = 0;

    if (! decode (text, word))
        return false;

    settings = unpack (word);
    return true;
}

unsigned int Arpeggiator::wordForPreset (const juce::String& text)
{
    unsigned int word = defaultSettingsWord;
    return decode (text, word) ? word : defaultSettingsWord;
}
} // namespace vornith::midi

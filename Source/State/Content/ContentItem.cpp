/*
 * Validates item text and builds the keys that tell items apart; the digest in each key makes
 * changed bytes under an unchanged ID a different item.
 */
#include "State/Content/ContentItem.h"

namespace vornith::state::content
{
bool validIdentity (const juce::String& text)
{
    // The character set has no slash, and the rule on the first character also excludes '.' and
    // '..'.
    return text.isNotEmpty() && text.length() <= 128 && ! text.startsWithChar ('.')
        && text.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-");
}

bool validName (const juce::String& text)
{
    return text.isNotEmpty() && text == text.trim() && text.length() <= 160 && ! text.containsAnyOf ("\r\n");
}


juce::String key (const Item& item)
{
    return item.id + "@" + item.sha256;
}

juce::String selectionKey (const Item& item)
{
    return juce::String (item.kind) + ":" + key (item);
}
} // namespace vornith::state::content

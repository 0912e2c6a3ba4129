/*
 * Resolves paths through the system's realpath and compares resolved paths as text to tell whether
 * one lies below another.
 */
#include "UI/Skin/CanonicalPath.h"

#include <cstdlib>
#include <memory>

namespace vornith::skin::native
{
std::optional<juce::String> canonicalPath (const juce::File& file)
{
    if (file == juce::File())
        return std::nullopt;

    const std::unique_ptr<char, decltype (&std::free)> resolved (
        ::realpath (file.getFullPathName().toRawUTF8(), nullptr), &std::free);

    if (resolved == nullptr)
        return std::nullopt;

    return juce::String::fromUTF8 (resolved.get());
}

bool canonicallyInside (const juce::String& inner, const juce::String& outer)
{
    // The closing slash keeps /a/skins from counting as inside /a/skin.
    const auto prefix = outer.endsWithChar ('/') ? outer : outer + "/";
    return inner.length() > prefix.length() && inner.startsWith (prefix);
}
} // namespace vornith::skin::native

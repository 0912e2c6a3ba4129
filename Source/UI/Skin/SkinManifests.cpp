#include "UI/Skin/SkinManifests.h"

#include "UI/Skin/SkinFileReads.h"

namespace vornith::skin::native
{
namespace
{
constexpr juce::int64 maximumCandidateBytes = 4 * 1024 * 1024;

struct CandidateRule
{
    juce::StringArray schemas;
    juce::int64 minimumBytes;
};

/** An id of the skin's own: its identifier, or the identifier, "-" and
    anything (a proof or a variant of the same skin). */
bool belongsToSkin (const juce::String& id, const juce::String& identifier)
{
    return id == identifier || id.startsWith (identifier + "-");
}

bool acceptable (const juce::File& candidate, const juce::String& identifier, bool proofAllowed,
                 const CandidateRule& rule)
{
    try
    {
        const auto bytes = readWholeSkinFile (candidate, rule.minimumBytes, maximumCandidateBytes);

        if (! bytes.has_value())
            return false;

        const auto manifest = parseSkinJson (*bytes);
        const auto proofOnly = manifest["proofOnly"];

        return rule.schemas.contains (manifest["schema"].toString()) && proofOnly.isBool()
            && belongsToSkin (manifest["id"].toString(), identifier) && (proofAllowed || ! static_cast<bool> (proofOnly));
    }
    catch (...)
    {
        return false;
    }
}
} // namespace

juce::File availableSkinManifest (const juce::File& root, SkinId skin, bool proofAllowed)
{
    const CandidateRule rule { { "quarmelo-native-skin-package/v1" }, 0 };
    const auto identifier = skinIdentifier (skin);
    const auto folder = root.getChildFile (identifier);

    for (const auto* name : { "skin.json", "skin-proof.json" })
    {
        const auto candidate = folder.getChildFile (name);

        if (acceptable (candidate, identifier, proofAllowed, rule))
            return candidate;

        if (! proofAllowed)
            break;
    }

    return {};
}

juce::File availableEffectsSkinManifest (const juce::File& root, SkinId skin, bool proofAllowed)
{
    const CandidateRule rule { { "quarmelo-native-effects-skin/v1", "quarmelo-native-effects-skin/v2",
                                 "quarmelo-native-effects-skin/v3" },
                               1 };
    const auto identifier = skinIdentifier (skin);
    const auto candidate = root.getChildFile (identifier).getChildFile ("effects/effects.json");
    return acceptable (candidate, identifier, proofAllowed, rule) ? candidate : juce::File();
}
} // namespace vornith::skin::native

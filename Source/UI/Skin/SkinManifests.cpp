#include "UI/Skin/SkinManifests.h"

#include "State/Files/UnchangedFileAnswers.h"
#include "UI/Skin/SkinFileReads.h"

#include <optional>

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

/** The few keys a quick look reads from a candidate manifest, with its size. */
struct ManifestKeys
{
    juce::int64 bytes = 0;
    juce::String schema;
    juce::String id;
    std::optional<bool> proofOnly;
};

/** The keys of a readable candidate; none for a file that cannot be read or
    parsed. Never throws. */
std::optional<ManifestKeys> readManifestKeys (const juce::File& candidate)
{
    try
    {
        const auto bytes = readWholeSkinFile (candidate, 0, maximumCandidateBytes);

        if (! bytes.has_value())
            return std::nullopt;

        const auto manifest = parseSkinJson (*bytes);
        const auto proofOnly = manifest["proofOnly"];
        return ManifestKeys { static_cast<juce::int64> (bytes->getSize()), manifest["schema"].toString(),
                              manifest["id"].toString(),
                              proofOnly.isBool() ? std::optional<bool> (static_cast<bool> (proofOnly)) : std::nullopt };
    }
    catch (...)
    {
        return std::nullopt;
    }
}

/** Every editor open looks at the six built-in manifests of its skin root,
    each hundreds of kilobytes of JSON, so their keys are kept while the
    files are unchanged: six manifests for each of a few roots. */
std::optional<ManifestKeys> manifestKeys (const juce::File& candidate)
{
    static state::UnchangedFileAnswers<std::optional<ManifestKeys>> answers (24);

    try
    {
        return answers.answerFor (candidate, readManifestKeys);
    }
    catch (...)
    {
        return std::nullopt;
    }
}

bool acceptable (const juce::File& candidate, const juce::String& identifier, bool proofAllowed,
                 const CandidateRule& rule)
{
    const auto keys = manifestKeys (candidate);

    return keys.has_value() && keys->bytes >= rule.minimumBytes && rule.schemas.contains (keys->schema)
        && keys->proofOnly.has_value() && belongsToSkin (keys->id, identifier) && (proofAllowed || ! *keys->proofOnly);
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

/*
 * Builds the text key that tells two skin loads apart, and the test by which a running job learns
 * that a newer generation has replaced it.
 */
#include "UI/SkinReload/SkinReloadRequest.h"

namespace vornith::skin
{
juce::String SkinReloadResult::loadKey() const
{
    return skinLoadKey (resolvedSkinId, manifest, manifestSha256, validationKey);
}

juce::String skinLoadKey (const juce::String& resolvedSkinId, const juce::String& manifest,
                          const juce::String& manifestSha256, const juce::String& validationKey)
{
    return resolvedSkinId + "\n" + manifest + "\n" + manifestSha256 + "\n" + validationKey;
}

std::function<bool()> skinReloadCancelTest (SkinGenerationToken token, std::uint64_t generation)
{
    return [token = std::move (token), generation]
    {
        // A job without a token counts as cancelled, not as current.
        return token == nullptr || token->load() != generation;
    };
}
} // namespace vornith::skin

#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace vornith::skin::native
{
/** What a version 3 effects skin keeps of its composite source manifest: the
    record of which rendered scene every composite part (the chassis, each
    pedal) came from, so each part can be proved against the scene it
    claims. */
struct EffectsCompositeSource
{
    static constexpr juce::int64 largestManifestBytes = 256 * 1024;
    static constexpr int mostConstituents = 128;
    static constexpr int mostParts = 26;
    static constexpr int longestId = 96;

    /** The manifest's SHA-256 as the descriptor names it (lower case). */
    juce::String sha256;
    /** Part id to the SHA-256 of the scene the part was rendered from. */
    std::map<juce::String, juce::String> sceneByPart;

    /** Reads the descriptor's "compositeSource" reference and the manifest it
        names below `descriptorFolder`. The manifest must stay inside that
        folder even through links. Throws std::runtime_error with the
        sentence the user is shown. */
    static EffectsCompositeSource read (const juce::var& reference, const juce::File& descriptorFolder);
};

/** 1 to 96 characters of letters, digits, "-", "_" and ".". */
bool isCompositeId (const juce::var& value);
} // namespace vornith::skin::native

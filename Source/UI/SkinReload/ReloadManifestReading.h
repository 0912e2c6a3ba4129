#pragma once

#include <juce_core/juce_core.h>

namespace vornith::skin
{
/** The manifest checks a reload makes before a session may load the art:
    the file, its size, the descriptor's identity, proof and schema, and on
    the built-in main page the measured projection beside it. Every refusal
    is a std::runtime_error with the sentence the editor shows. */
struct ReloadManifestReading
{
    static constexpr juce::int64 maximumManifestBytes = 4194304;
    static constexpr juce::int64 maximumProjectionBytes = 8388608;

    struct Checks
    {
        /** Expected identity ("id" equal or prefixed with it and "-");
            empty for an expansion, whose identity validation proved. */
        juce::String builtInSkinId;
        bool proofAllowed = false;
        bool effectsPage = false;
    };

    struct Manifest
    {
        juce::var descriptor;
        juce::String sha256;
    };

    /** Reads and checks the manifest; the digest is of the very bytes that
        were checked. */
    static Manifest read (const juce::File& manifest, const Checks& checks);

    /** The built-in main page's projection file beside the manifest, named
        by "projectionFile", else "sourceProjection", else "projection.json"
        (which "projection-proof.json" replaces when proofs are admitted and
        it is missing). */
    static juce::File projectionFileFor (const juce::File& manifest, const juce::var& descriptor, bool proofAllowed);

    /** A JSON object file of at most 8 MiB. Throws "Measured projection
        missing or oversized" or "Invalid measured projection". */
    static juce::var readProjection (const juce::File& file);
};
} // namespace vornith::skin

#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace quarmelo::test
{
/** Writes a small expansion skin folder at test time: the three entry-point
    manifests (finished artwork unless told otherwise), a few artwork files,
    and a "package.json" listing them all with sizes and digests. */
class SkinFixture
{
public:
    explicit SkinFixture (juce::String id = "expansion.test-skin", juce::String name = "Test Skin");

    /** Adds or replaces a listed file. */
    SkinFixture& withFile (const juce::String& path, const juce::String& content);
    /** Marks both manifests as proof artwork. */
    SkinFixture& asProof();

    /** The descriptor object listing every file. */
    juce::var descriptor() const;

    /** Writes the files and the descriptor into the folder; returns it. */
    juce::File writeTo (const juce::File& folder) const;

    static juce::String sha256 (const juce::String& content);

    juce::String id, name;
    int version = 2;
    /** Written as "minimumProductVersion" when not empty. */
    juce::String minimumProductVersion;
    std::map<juce::String, juce::String> files;
};
} // namespace quarmelo::test

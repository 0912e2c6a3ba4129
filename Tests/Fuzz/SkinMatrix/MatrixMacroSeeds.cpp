/*
 * Builds seed manifests by letting a writer produce a full manifest, changing at most one thing,
 * and shrinking it to text with placeholders. Digests and unaltered frame lists stay symbolic
 * here; the fuzz harness expands them before loading. An edited list no longer matches the
 * standard one, so it stays spelled out and keeps its fault.
 */
#include "MatrixMacroSeeds.h"

#include "MatrixMacroWriter.h"

namespace quarmelo::test
{
namespace
{
juce::var writtenManifest (const MatrixMacroWriter& writer, const juce::String& digest)
{
    return writer.manifest ([&digest] (int, int) { return std::pair<juce::String, juce::String> ("frame.png", digest); });
}

/** Each control whose frames are the standard list gets the placeholder. */
void abbreviateStandardFrames (const juce::var& manifest)
{
    // Built with the placeholder digest, as in manifestText; with another digest no list would
    // match and nothing would be shortened.
    const auto standard = juce::JSON::toString (standardMatrixFrames (matrixFrameDigest), true);

    if (auto* controls = manifest["controls"].getArray())
        for (auto& control : *controls)
            if (auto* object = control.getDynamicObject();
                object != nullptr && juce::JSON::toString (object->getProperty ("frames"), true) == standard)
                object->setProperty ("frames", "@FRAMES@");
}

juce::MemoryBlock manifestText (const std::function<void (MatrixMacroWriter&)>& change = {})
{
    MatrixMacroWriter writer;

    if (change)
        change (writer);

    // The change must already be set on the writer, because the manifest is produced here.
    const auto manifest = writtenManifest (writer, matrixFrameDigest);
    abbreviateStandardFrames (manifest);
    const auto text = juce::JSON::toString (manifest, true);
    // The byte count leaves out the terminating zero, so the seed is JSON text alone.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

void editFirstFrame (MatrixMacroWriter& writer, const juce::Identifier& key, const juce::var& value)
{
    // Captured by copy: the edit runs after this function has returned.
    writer.editManifest = [=] (juce::DynamicObject& m) { manifestFrame (m, 0, 0).setProperty (key, value); };
}
} // namespace

juce::var standardMatrixFrames (const juce::String& digest)
{
    return writtenManifest (MatrixMacroWriter(), digest)["controls"][0]["frames"];
}

juce::MemoryBlock matrixFramePng()
{
    return MatrixMacroWriter::solidPng (16, 16, juce::Colour (0xee8040c0));
}

quarmelo::fuzz::SeedCorpus matrixMacroSeeds()
{
    // In "position-off", frame 0 belongs at 0/128 = 0, so 0.001 is a hundred times the harness's
    // 1e-5 tolerance.
    return {
        { "sound", manifestText() },
        { "proof", manifestText ([] (MatrixMacroWriter& w) { w.proofOnly = true; }) },
        { "three-controls",
          manifestText ([] (MatrixMacroWriter& w)
                        { w.editManifest = [] (juce::DynamicObject& m) { m.getProperty ("controls").getArray()->remove (3); }; }) },
        { "duplicate-index",
          manifestText ([] (MatrixMacroWriter& w)
                        { w.editManifest = [] (juce::DynamicObject& m) { manifestControl (m, 3).setProperty ("index", 0); }; }) },
        { "position-off", manifestText ([] (MatrixMacroWriter& w) { editFirstFrame (w, "value", 0.001); }) },
        { "parent-path", manifestText ([] (MatrixMacroWriter& w) { editFirstFrame (w, "path", "../frame.png"); }) },
        { "missing-frame", manifestText ([] (MatrixMacroWriter& w) { editFirstFrame (w, "path", "none.png"); }) },
    };
}
} // namespace quarmelo::test

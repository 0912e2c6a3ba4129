/*
 * Builds the starting inputs for the glass optics, keyboard and display plane fuzz targets, and
 * the fixed files that the harnesses put beside them. Manifests and files come from the same
 * fixture writers, so a sound seed fits the files on disk. Where a digest belongs, the seeds hold
 * a placeholder that the harness replaces at run time. The faulty seeds mostly take a sound input
 * and change one thing, so that each aims at a single rule.
 */
#include "SkinPackageSeeds.h"

#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"

#include <cstring>
#include <limits>

namespace quarmelo::test
{
namespace
{
juce::MemoryBlock textBytes (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::var reference (const juce::String& path, const char* digest)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("path", path);
    object->setProperty ("sha256", digest);
    return object;
}

juce::var opticsObject (double linearMax, int size, juce::var planeBounds)
{
    auto lut = reference ("lut.png", opticsLutDigest);
    lut.getDynamicObject()->setProperty ("size", size);
    lut.getDynamicObject()->setProperty ("linearMax", linearMax);
    lut.getDynamicObject()->setProperty ("shaperStrength", 16);

    auto* plane = new juce::DynamicObject();
    plane->setProperty ("id", "display.main");
    plane->setProperty ("bounds", planeBounds);
    plane->setProperty ("mask", reference ("mask.png", opticsMaskDigest));
    // Both entries name the same map, so every sample counts twice: 0.25 in the map adds up to
    // 0.5.
    plane->setProperty ("reflection", reference ("map.f32", opticsMapDigest));
    plane->setProperty ("transmission", reference ("map.f32", opticsMapDigest));

    auto* optics = new juce::DynamicObject();
    optics->setProperty ("schema", "quarmelo-linear-glass/v1");
    optics->setProperty ("lut", lut);
    optics->setProperty ("planes", juce::Array<juce::var> { juce::var (plane) });
    return optics;
}

// The harness splits the input at its first zero byte, so the text must come first. The floats may
// hold zero bytes of their own, as 0.25f does, without moving the split.
juce::MemoryBlock opticsSeed (const juce::var& optics, const std::vector<float>& map)
{
    auto bytes = textBytes (juce::JSON::toString (optics, true));
    const char zero = 0;
    bytes.append (&zero, 1);
    const auto mapBytes = floatBytes (map);
    bytes.append (mapBytes.getData(), mapBytes.getSize());
    return bytes;
}

// Takes the manifest out of the fixture writer through its editManifest hook, which fills in the
// shared picture path and the placeholders.
juce::var keyboardManifest (const std::function<void (juce::DynamicObject&)>& edit = {})
{
    KeyboardWriter writer;
    juce::var manifest;
    writer.editManifest = [&] (juce::DynamicObject& m)
    {
        for (const auto& frame : *m.getProperty ("frames").getArray())
        {
            frame.getDynamicObject()->setProperty ("path", "frames/frame.png");
            frame.getDynamicObject()->setProperty ("sha256", keyboardFrameDigest);
        }

        m.getProperty ("qualification").getDynamicObject()->setProperty ("sha256", keyboardQualificationDigest);

        // Comes after the shared values are in, so a seed can overwrite them, as "traversal" does
        // with one frame's path.
        if (edit)
            edit (m);

        // The var takes a share in the object, which keeps it alive once the writer is done with
        // it.
        manifest = juce::var (&m);
    };

    // Written only to build the object; the harness writes its own files.
    const auto scratch = juce::File::createTempFile ("keyboard-seed");
    writer.writeTo (scratch);
    scratch.deleteRecursively();
    // The round trip through text gives the caller a separate tree, detached from the object the
    // writer worked on.
    return juce::JSON::parse (juce::JSON::toString (manifest));
}

void addDoubles (juce::MemoryBlock& bytes, std::initializer_list<double> values)
{
    for (const auto value : values)
        bytes.append (&value, sizeof (value));
}

// Callers must pass exactly eight corner values, which makes 8 x 8 + 4 + 4 = 72 bytes in the
// machine's own byte order.
juce::MemoryBlock planeSeed (std::initializer_list<double> corners, std::int32_t width, std::int32_t height)
{
    juce::MemoryBlock bytes;
    addDoubles (bytes, corners);
    bytes.append (&width, sizeof (width));
    bytes.append (&height, sizeof (height));
    return bytes;
}
} // namespace

juce::MemoryBlock opticsLutPng()
{
    return pngBytes (GlassOpticsWriter::standard().lut, false);
}

juce::MemoryBlock opticsMaskPng()
{
    return pngBytes (GlassOpticsWriter::standard().planes[0].mask, true);
}

juce::MemoryBlock keyboardFramePng()
{
    return pngBytes (KeyboardWriter().frames[0], false);
}

juce::MemoryBlock keyboardQualificationJson()
{
    KeyboardWriter writer;
    auto* qualification = new juce::DynamicObject();
    const juce::var value (qualification);
    qualification->setProperty ("schema", "quarmelo-keyboard-context-qualification/v1");
    qualification->setProperty ("status", "PASS");
    // These values come from a default writer, the same starting point keyboardManifest uses, so
    // that file and manifest describe one keyboard.
    qualification->setProperty ("canvas", juce::Array<juce::var> { writer.canvas.x, writer.canvas.y });
    qualification->setProperty ("bounds", juce::Array<juce::var> { writer.bounds.getX(), writer.bounds.getY(),
                                                                   writer.bounds.getWidth(), writer.bounds.getHeight() });
    qualification->setProperty ("sourceSceneSha256", writer.sourceSceneSha256);
    return textBytes (juce::JSON::toString (value));
}

SkinPackageSeeds glassOpticsSeeds()
{
    const juce::var bounds = juce::Array<juce::var> { 4, 6, 12, 8 };
    // Three floats for each pixel of the 12 x 8 plane make 288, or 1152 bytes; "short-map" below
    // has 287, or 1148 bytes.
    const std::vector<float> sound (12 * 8 * 3, 0.25f);
    auto negative = sound;
    negative[5] = -0.5f;
    auto large = sound;
    large[9] = 0.6f; // 0.6 + 0.6 passes a linear maximum of 1

    // The size of 91 is only claimed, since the table on disk keeps its 3 texels. The plane placed
    // at x = 60 ends at 60 + 12 = 72. "not-json" has no zero byte and so no map.
    return {
        { "sound", opticsSeed (opticsObject (1.0, 3, bounds), sound) },
        { "negative-sample", opticsSeed (opticsObject (1.0, 3, bounds), negative) },
        { "outside-domain", opticsSeed (opticsObject (1.0, 3, bounds), large) },
        { "short-map", opticsSeed (opticsObject (1.0, 3, bounds), std::vector<float> (12 * 8 * 3 - 1, 0.25f)) },
        { "lut-size-91", opticsSeed (opticsObject (1.0, 91, bounds), sound) },
        { "plane-outside", opticsSeed (opticsObject (1.0, 3, juce::Array<juce::var> { 60, 6, 12, 8 }), sound) },
        { "not-json", textBytes ("{\"schema\": [[[[") },
    };
}

SkinPackageSeeds keyboardArtSeeds()
{
    const auto text = [] (const juce::var& manifest) { return textBytes (juce::JSON::toString (manifest, true)); };

    // Each call to keyboardManifest builds a new tree, so one seed's edit does not reach the next.
    // Indices count from 0: the fifth frame gets mask 3, and the fourth strip is removed. "deep"
    // opens 4000 arrays and closes none, which strains a recursive parser.
    return {
        { "sound", text (keyboardManifest()) },
        { "failed-qualification",
          text (keyboardManifest ([] (juce::DynamicObject& m)
                                  { m.getProperty ("qualification").getDynamicObject()->setProperty ("status", "FAIL"); })) },
        { "duplicate-mask",
          text (keyboardManifest ([] (juce::DynamicObject& m)
                                  { m.getProperty ("frames")[4].getDynamicObject()->setProperty ("mask", 3); })) },
        { "short-strips",
          text (keyboardManifest ([] (juce::DynamicObject& m) { m.getProperty ("strips").getArray()->remove (3); })) },
        { "traversal",
          text (keyboardManifest ([] (juce::DynamicObject& m)
                                  { m.getProperty ("frames")[7].getDynamicObject()->setProperty ("path", "../frames/frame.png"); })) },
        { "deep", textBytes (juce::String::repeatedString ("[", 4000)) },
    };
}

SkinPackageSeeds displayPlaneSeeds()
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // Corners are listed in order around the shape. Both long edges of the parallelogram run by
    // (100, 20), while the trapezoid is 120 wide at y = 10 and 180 at y = 90. In "crossed" the
    // edge from (90, 12) to (12, 55) cuts the one from (85, 60) to (10, 10), and "collinear" has
    // its first three corners on y = 10.
    return {
        { "parallelogram", planeSeed ({ 20, 10, 120, 30, 140, 90, 40, 70 }, 200, 100) },
        { "trapezoid", planeSeed ({ 40, 10, 160, 10, 190, 90, 10, 90 }, 200, 100) },
        { "crossed", planeSeed ({ 10, 10, 90, 12, 12, 55, 85, 60 }, 200, 100) },
        { "collinear", planeSeed ({ 10, 10, 50, 10, 90, 10, 10, 90 }, 200, 100) },
        { "not-a-number", planeSeed ({ nan, 10, 90, 12, 85, 60, 12, 55 }, 200, 100) },
        { "whole-canvas", planeSeed ({ 0, 0, 8192, 0, 8192, 8192, 0, 8192 }, 8192, 8192) },
    };
}
} // namespace quarmelo::test

/*
 * Generates a large skin in the temporary folder. The art package, glass planes and keyboard are
 * written before skin.json, because the manifest quotes what writing each of them returns; its own
 * digest is taken last. Rotary pictures are tied to their controls only by asset id, so the ids
 * made in the constructor and in rotary must match. Callers share one instance, whose destructor
 * deletes the folder.
 */
#include "BuiltInSizedSkin.h"

#include "ArtPackageWriter.h"
#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"

#include <unistd.h>

namespace quarmelo::bench
{
namespace
{
using namespace quarmelo::test;

// A var shares its DynamicObject by reference count, so the property lands in the caller's object
// despite the const reference. The var must already hold a DynamicObject, as the pointer is used
// unchecked.
void set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

juce::var asset (const juce::String& id)
{
    juce::var reference (new juce::DynamicObject());
    set (reference, "assetId", id);
    return reference;
}

juce::var rotary (int index)
{
    // Twenty to a row, 150 apart: index 39 lands at x = 16 + 19 * 150 = 2866, y = 600, and ends at
    // 2978, inside the canvas width of 3072.
    const auto x = 16 + (index % 20) * 150, y = 200 + (index / 20) * 400;
    juce::Array<juce::var> frames;

    for (int f = 0; f < builtInFramesPerRotary; ++f)
    {
        auto frame = asset ("knob" + juce::String (index) + "." + juce::String (f));
        // Dividing by one less than the count makes the last frame exactly 1: frame 64 of 129
        // gives 0.5, frame 128 gives 1.
        set (frame, "value", (double) f / (builtInFramesPerRotary - 1));
        frames.add (frame);
    }

    juce::var control (new juce::DynamicObject());
    set (control, "id", "knob" + juce::String (index));
    set (control, "bounds", juce::Array<juce::var> { x, y, builtInFrameSide, builtInFrameSide });
    set (control, "parameterIds", juce::Array<juce::var>());
    set (control, "frames", frames);
    return control;
}

/** Six screens of 320 x 120 along the top, clear of the rotaries. */
GlassOpticsWriter glassPlanes()
{
    auto optics = GlassOpticsWriter::standard();
    optics.planes.clear();

    for (int p = 0; p < 6; ++p)
        optics.withPlane ("screen" + juce::String (p), { 40 + p * 480, 40, 320, 120 });

    return optics;
}

/** 32 pictures of 2688 x 290 below the rotaries, 16 strips of five keys. */
juce::var keyboard (const juce::File& folder)
{
    KeyboardWriter writer;
    writer.canvas = { 3072, 1744 };
    writer.bounds = { 192, 1400, 2688, 290 };
    writer.firstNote = 21;
    writer.lastNote = 100;
    writer.strips.clear();

    // Opaque noise: harder to decode than photographs of keys.
    for (size_t mask = 0; mask < writer.frames.size(); ++mask)
        writer.frames[mask] = { writer.bounds.getWidth(), writer.bounds.getHeight(), (std::uint32_t) (900000 + mask) };

    // Sixteen strips of 168 fill the width of 2688 exactly, and five notes each cover 21 to 100,
    // the last strip starting at 96. A change to the bounds or the note range must be carried over
    // here.
    for (int k = 0; k < 16; ++k)
        writer.strips.push_back ({ k * 168, 168, 21 + 5 * k });

    const auto written = writer.writeTo (folder, "keys/");
    juce::var reference (new juce::DynamicObject());
    set (reference, "path", written.manifestPath);
    set (reference, "sha256", written.sha256);
    return reference;
}
} // namespace

// The process id in the name keeps programs running at the same time out of each other's folder.
BuiltInSizedSkin::BuiltInSizedSkin()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("quarmelo-bench-skin-" + juce::String ((int) ::getpid()))),
      manifestFile (folder.getChildFile ("skin.json"))
{
    folder.createDirectory();
    ArtPackageWriter writer;
    writer.addAsset ("background", writer.addPicture ({ 3072, 1744, 1 }));
    juce::Array<juce::var> controls;

    for (int r = 0; r < builtInRotaries; ++r)
    {
        // The third number runs from r * 1000 + 2 to r * 1000 + 130, so it differs for each frame
        // and stays clear of the background's 1 and the keyboard's 900000 and up.
        for (int f = 0; f < builtInFramesPerRotary; ++f)
            writer.addAsset ("knob" + juce::String (r) + "." + juce::String (f),
                             writer.addPicture ({ builtInFrameSide, builtInFrameSide, (std::uint32_t) (r * 1000 + f + 2) }));

        controls.add (rotary (r));
    }

    juce::var art (new juce::DynamicObject());
    set (art, "path", "art.qoblirn");
    set (art, "sha256", writer.layout().writeTo (folder.getChildFile ("art.qoblirn")));

    juce::var manifest (new juce::DynamicObject());
    set (manifest, "optics", glassPlanes().writeTo (folder, "glass/"));
    set (manifest, "keyboard", keyboard (folder));
    set (manifest, "schema", "quarmelo-native-skin-package/v1");
    set (manifest, "id", "bench-skin");
    set (manifest, "sourceSceneSha256", juce::String::repeatedString ("b", 64));
    set (manifest, "proofOnly", false);
    set (manifest, "canvas", juce::Array<juce::var> { 3072, 1744 });
    set (manifest, "artPackage", art);
    set (manifest, "background", asset ("background"));
    set (manifest, "controls", controls);
    set (manifest, "displays", juce::Array<juce::var>());

    const auto text = juce::JSON::toString (manifest, true);
    manifestFile.replaceWithText (text, false, false, nullptr);
    juce::MemoryBlock bytes;
    // Hashing the bytes read back ties the digest to the file as stored, not to the string in
    // memory.
    manifestFile.loadFileAsData (bytes);
    sha256 = sha256Hex (bytes);
}

BuiltInSizedSkin::~BuiltInSizedSkin()
{
    folder.deleteRecursively();
}

const BuiltInSizedSkin& builtInSizedSkin()
{
    static const BuiltInSizedSkin written;
    return written;
}
} // namespace quarmelo::bench

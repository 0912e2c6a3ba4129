/*
 * Builds a small skin on disk and then derives editable copies of it in memory. The root
 * constructor writes the picture files first and puts their digests into "skin.json", then adds
 * the projection and the effects page. An expansion reads that whole folder into its `files` map,
 * and edits work on the map, passing changed digests on to the JSON files that name them. The
 * descriptor is computed from the map when asked for, so writing the expansion out needs no
 * separate refresh after an edit.
 */
#include "GeneratedSkinRoot.h"

#include "EffectsSkinWriter.h"
#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"

namespace quarmelo::test
{
namespace
{
juce::var numberList (std::initializer_list<int> values)
{
    juce::Array<juce::var> list;

    for (const auto value : values)
        list.add (value);

    return list;
}

juce::var rectangleOf (juce::Rectangle<int> r)
{
    return numberList ({ r.getX(), r.getY(), r.getWidth(), r.getHeight() });
}

// The picture is encoded without an alpha channel. The returned object holds the path and the
// digest of those PNG bytes, and callers may add further keys to it.
juce::var pngReference (const juce::File& folder, const juce::String& path, const RgbaPicture& picture)
{
    return writeReferencedFile (folder, path, pngBytes (picture, false));
}

// Shared by the frame pictures, the control in "skin.json" and the projection, so size and
// position agree in all three places.
const juce::Rectangle<int> rotaryBounds { 44, 30, 8, 8 };

juce::var rotary (const juce::File& folder)
{
    juce::Array<juce::var> frames;
    const double values[] { 0.0, 0.5, 1.0 };

    for (int i = 0; i < 3; ++i)
    {
        auto frame = pngReference (folder, "frames/cutoff-" + juce::String (i) + ".png",
                                   { rotaryBounds.getWidth(), rotaryBounds.getHeight(), (std::uint32_t) (100 + i) });
        // The value joins the reference after the file is written. The digest covers the PNG bytes
        // alone, so this extra key does not affect it.
        setKey (frame, "value", values[i]);
        frames.add (frame);
    }

    auto control = jsonObject();
    setKey (control, "id", "cutoff");
    setKey (control, "ref", "KN-cutoff");
    setKey (control, "bounds", rectangleOf (rotaryBounds));
    setKey (control, "parameterIds", juce::Array<juce::var> { "filter.frequency" });
    setKey (control, "frames", frames);
    return control;
}

juce::var display()
{
    // Corners run clockwise from the top left with y pointing down: (30, 4), (60, 6), (58, 26),
    // (32, 24). The sides are slightly slanted, so this is no plain rectangle, and all corners lie
    // inside the 64 x 48 canvas.
    juce::Array<juce::var> quad { numberList ({ 30, 4 }), numberList ({ 60, 6 }), numberList ({ 58, 26 }),
                                  numberList ({ 32, 24 }) };
    auto object = jsonObject();
    setKey (object, "id", "screen");
    setKey (object, "quad", quad);
    return object;
}

juce::var keyboard (const juce::File& folder)
{
    KeyboardWriter writer;
    writer.canvas = { 64, 48 };
    // The writer painted its 32 pictures at 20 x 6 when it was constructed. Only the position
    // moves here; another width or height would leave the pictures at the old size unless they
    // were painted again.
    writer.bounds = { 2, 38, 20, 6 };
    const auto written = writer.writeTo (folder, "keyboard/");
    auto reference = jsonObject();
    // This path already includes "keyboard/", so it resolves from the folder of "skin.json".
    setKey (reference, "path", written.manifestPath);
    setKey (reference, "sha256", written.sha256);
    return reference;
}

void writeMainPage (const juce::File& folder)
{
    auto manifest = jsonObject();
    setKey (manifest, "schema", "quarmelo-native-skin-package/v1");
    setKey (manifest, "id", "silver-console");
    setKey (manifest, "sourceSceneSha256", juce::String::repeatedString ("a", 64));
    setKey (manifest, "proofOnly", false);
    setKey (manifest, "canvas", numberList ({ 64, 48 }));
    setKey (manifest, "background", pngReference (folder, "art/background.png", { 64, 48, 1 }));
    setKey (manifest, "controls", juce::Array<juce::var> { rotary (folder) });
    setKey (manifest, "requiredControlIds", juce::Array<juce::var> { "cutoff" });
    setKey (manifest, "displays", juce::Array<juce::var> { display() });
    setKey (manifest, "optics", GlassOpticsWriter::standard().writeTo (folder));
    setKey (manifest, "keyboard", keyboard (folder));
    setKey (manifest, "projectionFile", "projection.json");
    // Written after every file it references, because each digest in it comes from bytes already
    // produced.
    folder.getChildFile ("skin.json").replaceWithText (juce::JSON::toString (manifest, true));
}

void writeProjection (const juce::File& folder)
{
    auto framing = jsonObject();
    setKey (framing, "crop", numberList ({ 0, 0, 64, 48 }));
    auto control = jsonObject();
    setKey (control, "id", "cutoff");
    // The frame repeats the bounds given to the same control id in "skin.json", here 44, 30, 8, 8.
    setKey (control, "frame", rectangleOf (rotaryBounds));
    auto projection = jsonObject();
    setKey (projection, "framing", framing);
    setKey (projection, "controls", juce::Array<juce::var> { control });
    folder.getChildFile ("projection.json").replaceWithText (juce::JSON::toString (projection, true));
}

juce::String digestOf (const juce::MemoryBlock& bytes)
{
    return sha256Hex (bytes);
}
} // namespace

// The folder is created before anything is written into it. The main page, the projection and the
// effects page then go to separate paths below it.
GeneratedSkinRoot::GeneratedSkinRoot (const juce::File& skinRoot)
    : root (skinRoot)
{
    const auto folder = silverConsole();
    folder.createDirectory();
    writeMainPage (folder);
    writeProjection (folder);

    EffectsSkinOptions options;
    options.version = 2;
    options.baselines = EffectsBaselines::pngFiles;
    EffectsSkinWriter effects (folder.getChildFile ("effects"), options);
    effects.write();
}

//==============================================================================
GeneratedExpansion::GeneratedExpansion (const GeneratedSkinRoot& root, juce::String skinId, juce::String skinName)
    : id (std::move (skinId)), name (std::move (skinName))
{
    const auto source = root.silverConsole();

    // Takes a recursive snapshot of the bytes, keyed by path with "silver-console/" in front.
    // Later edits change only this copy, so one root can serve several expansions.
    for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);
        files["silver-console/" + entry.getFile().getRelativePathFrom (source)] = bytes;
    }

    // Its own photograph of the page, so the artwork is not the built-in one.
    replaceFile ("silver-console/art/background.png", pngBytes (RgbaPicture (64, 48, 77), false));
}

// The path must already be in `files`, since at() throws otherwise. The whole value is serialised
// again, so even an edit that changes nothing can alter the bytes through formatting, and with
// them the digest. Passing the result to replaceFile keeps the references to it up to date.
GeneratedExpansion& GeneratedExpansion::editJson (const juce::String& path, const std::function<void (juce::var&)>& edit)
{
    auto value = juce::JSON::parse (files.at (path).toString());
    edit (value);
    const auto text = juce::JSON::toString (value, true);
    return replaceFile (path, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// Works upwards by recursion. Replacing a keyboard frame changes its digest in "keyboard.json";
// that gives the manifest a new digest, which is then replaced in "skin.json". It ends when no
// other JSON file contains the old digest.
GeneratedExpansion& GeneratedExpansion::replaceFile (const juce::String& path, const juce::MemoryBlock& bytes)
{
    const auto found = files.find (path);
    // The old digest has to be taken before the assignment below overwrites the bytes.
    const auto oldDigest = found != files.end() ? digestOf (found->second) : juce::String();
    files[path] = bytes;
    const auto newDigest = digestOf (bytes);

    // A new path has no old digest to look for, and unchanged bytes leave existing references
    // valid.
    if (oldDigest.isEmpty() || newDigest == oldDigest)
        return *this;

    // The nested calls assign only to keys that already exist, so they insert nothing and this
    // iteration over the map stays valid.
    for (const auto& [otherPath, otherBytes] : files)
    {
        const auto otherText = otherBytes.toString();

        // References are found by digest text rather than by parsing the JSON, so the key that
        // holds the digest does not matter.
        if (otherPath != path && otherPath.endsWith (".json") && otherText.contains (oldDigest))
        {
            const auto relinked = otherText.replace (oldDigest, newDigest);
            replaceFile (otherPath, juce::MemoryBlock (relinked.toRawUTF8(), relinked.getNumBytesAsUTF8()));
        }
    }

    return *this;
}

GeneratedExpansion& GeneratedExpansion::asProof()
{
    for (const auto* manifest : { "silver-console/skin.json", "silver-console/effects/effects.json" })
        editJson (manifest, [] (juce::var& value) { setKey (value, "proofOnly", true); });

    return *this;
}

juce::var GeneratedExpansion::descriptor() const
{
    juce::Array<juce::var> rows;

    // The map is sorted by path, so the rows come out in the same order whatever the order of the
    // edits.
    for (const auto& [path, bytes] : files)
    {
        auto row = jsonObject();
        setKey (row, "path", path);
        // The cast picks a 64-bit integer type that juce::var can hold, which size_t does not
        // select by itself.
        setKey (row, "bytes", (juce::int64) bytes.getSize());
        setKey (row, "sha256", digestOf (bytes));
        rows.add (row);
    }

    auto object = jsonObject();
    setKey (object, "schema", "quarmelo-expansion-skin/v" + juce::String (schema));
    setKey (object, "id", id);
    setKey (object, "name", name);
    setKey (object, "layout", "silver-console-v1");

    // Zero or a negative version leaves the key out altogether.
    if (version > 0)
        setKey (object, "version", version);

    setKey (object, "main", "silver-console/skin.json");
    setKey (object, "projection", "silver-console/projection.json");
    setKey (object, "effects", "silver-console/effects/effects.json");
    setKey (object, "files", rows);

    // Runs after all keys are set, so it can change or remove any of them without touching
    // `files`.
    if (editDescriptor)
        editDescriptor (*object.getDynamicObject());

    return object;
}

juce::File GeneratedExpansion::writeTo (const juce::File& folder) const
{
    for (const auto& [path, bytes] : files)
    {
        const auto file = folder.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    // "package.json" is not an entry of `files`, so it never lists itself. Its sizes and digests
    // come from the same map that was just written out.
    folder.getChildFile ("package.json").replaceWithText (descriptorText());
    return folder;
}

juce::File GeneratedExpansion::writeAsBankSkin (const juce::File& userFolder, const juce::String& bank) const
{
    return writeTo (userFolder.getChildFile (bank).getChildFile (".quarmelo-skin"));
}
} // namespace quarmelo::test

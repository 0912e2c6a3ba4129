/*
 * Writes a set of knob frames for each macro and the manifest that lists them. manifest() walks
 * over macros and frames and asks a callback for each path and digest; writeTo supplies a callback
 * that also writes the frame, so files and listing come from one pass. The last two functions let
 * an edit callback reach into the nested objects.
 */
#include "MatrixMacroWriter.h"

#include "PngWriter.h"

#include <stdexcept>

namespace quarmelo::test
{
// The position in this array is the macro index written beside the id, so reordering the entries
// gives the controls other ids.
const std::array<const char*, MatrixMacroWriter::macroCount> MatrixMacroWriter::sourceIds {
    "r34-77211c33999c38278c4d33ad",
    "r34-527b442406e07bff96e4074b",
    "r34-c112e069d490bd116015d902",
    "r34-530bd88457c338bd7b4ba962",
};

namespace
{
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (bytes.getData(), bytes.getSize()))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}
} // namespace

// Three digits keep the names in numeric order: macro 2, frame 7 is "macro-2/frame-007.png".
juce::String MatrixMacroWriter::framePath (int index, int k)
{
    return "macro-" + juce::String (index) + "/frame-" + juce::String (k).paddedLeft ('0', 3) + ".png";
}

juce::File WrittenMatrixMacros::frame (int index, int k) const
{
    return manifest.getParentDirectory().getChildFile (MatrixMacroWriter::framePath (index, k));
}

// With k from 0 to 128 and index from 0 to 3 no channel overflows. Red alone tells the frames of a
// macro apart, and green (40, 90, 140, 190) tells the macros apart.
juce::Colour MatrixMacroWriter::frameColour (int index, int k)
{
    return juce::Colour ((std::uint8_t) k, (std::uint8_t) (40 + 50 * index), (std::uint8_t) (255 - k));
}

juce::MemoryBlock MatrixMacroWriter::solidPng (int width, int height, juce::Colour colour, bool withAlpha)
{
    const auto picture = RgbaPicture::filled (width, height, colour.getRed(), colour.getGreen(), colour.getBlue(),
                                              colour.getAlpha());
    return PngParts::of (picture, withAlpha).bytes();
}

WrittenMatrixMacros MatrixMacroWriter::writeTo (const juce::File& folder) const
{
    const auto matrixFolder = folder.getChildFile ("matrix");
    const auto listing = manifest ([&] (int index, int k)
    {
        // An unset callback and one that returns no bytes both lead to the default picture, so a
        // caller need only handle the frames it wants to change.
        auto bytes = picture ? picture (index, k) : juce::MemoryBlock();

        if (bytes.isEmpty())
            bytes = solidPng (frameEdge, frameEdge, frameColour (index, k));

        writeBytes (matrixFolder.getChildFile (framePath (index, k)), bytes);
        return std::pair { framePath (index, k), sha256Hex (bytes) };
    });

    const auto text = juce::JSON::toString (listing);
    const auto manifestFile = matrixFolder.getChildFile ("macros.json");
    // The listing goes to disk after all the frames it names.
    writeBytes (manifestFile, { text.toRawUTF8(), text.getNumBytesAsUTF8() });
    return { manifestFile };
}

// Calls `entry` once per frame, 4 * 129 = 516 times, in order of macro and then k. It writes
// nothing itself, so a caller can list frames that are stored elsewhere.
juce::var MatrixMacroWriter::manifest (const std::function<std::pair<juce::String, juce::String> (int, int)>& entry) const
{
    juce::Array<juce::var> controls;

    for (int index = 0; index < macroCount; ++index)
    {
        juce::Array<juce::var> frames;

        for (int k = 0; k < framesPerMacro; ++k)
        {
            const auto [path, sha256] = entry (index, k);
            auto* frame = new juce::DynamicObject();
            // The 129 frames span 128 equal steps with both ends included: k = 0 gives 0.0, k = 64
            // gives 0.5 and k = 128 gives 1.0.
            frame->setProperty ("value", k / 128.0);
            frame->setProperty ("path", path);
            frame->setProperty ("sha256", sha256);
            frames.add (juce::var (frame));
        }

        auto* control = new juce::DynamicObject();
        control->setProperty ("index", index);
        control->setProperty ("sourceId", sourceIds[(size_t) index]);
        control->setProperty ("frames", frames);
        controls.add (juce::var (control));
    }

    auto* object = new juce::DynamicObject();
    // Keeps the object alive and shares it, so what `editManifest` changes through the reference
    // is in the returned value.
    const juce::var listing (object);
    object->setProperty ("schema", "quarmelo-matrix-macros/v1");
    object->setProperty ("proofOnly", proofOnly);
    object->setProperty ("sourceSceneSha256", sourceSceneSha256);
    object->setProperty ("controls", controls);

    if (editManifest)
        editManifest (*object);

    return listing;
}

// Needs a "controls" array with an object at this index, because the pointer is dereferenced
// unchecked. The reference leads to the object inside the manifest, not a copy, and lasts while
// the manifest holds it.
juce::DynamicObject& manifestControl (juce::DynamicObject& manifest, int control)
{
    return *manifest.getProperty ("controls")[control].getDynamicObject();
}

// Goes through the control first, so both indices must exist. For example, (manifest, 3, 128)
// reaches the last frame of the last macro.
juce::DynamicObject& manifestFrame (juce::DynamicObject& manifest, int control, int k)
{
    return *manifestControl (manifest, control).getProperty ("frames")[k].getDynamicObject();
}
} // namespace quarmelo::test

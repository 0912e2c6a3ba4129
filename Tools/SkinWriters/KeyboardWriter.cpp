/*
 * Turns the writer's fields into a keyboard folder of PNG frames, an optional qualification file
 * and a manifest. Files are written from the bottom up: the manifest stores the digests of the
 * others, and its own digest is returned for a parent manifest to store. The edit callbacks run
 * before their object is serialised, so the digests match the edited text.
 */
#include "KeyboardWriter.h"

#include "GlassOpticsWriter.h"

namespace quarmelo::test
{
namespace
{
juce::var rectangle (juce::Rectangle<int> area)
{
    return juce::Array<juce::var> { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
}

juce::var canvasArray (juce::Point<int> canvas)
{
    return juce::Array<juce::var> { canvas.x, canvas.y };
}

RgbaPicture solidPicture (int width, int height, juce::Colour colour)
{
    return RgbaPicture::filled (width, height, colour.getRed(), colour.getGreen(), colour.getBlue(), 255);
}

juce::MemoryBlock jsonBytes (const juce::var& value)
{
    // The byte count leaves out the terminating null, so the file holds only the JSON text.
    const auto text = juce::JSON::toString (value);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}
} // namespace

// The member defaults are already in place, so the pictures get the default 20 x 6 size. Changing
// `bounds` afterwards does not paint them again.
KeyboardWriter::KeyboardWriter()
{
    for (int mask = 0; mask < 32; ++mask)
        frames[(size_t) mask] = solidPicture (bounds.getWidth(), bounds.getHeight(), frameColour (mask));
}

// All three channels stay within a byte for masks 0 to 31: mask 0 gives (0, 255, 100) and mask 31
// gives (248, 38, 131).
juce::Colour KeyboardWriter::frameColour (int mask)
{
    return juce::Colour ((std::uint8_t) (mask * 8), (std::uint8_t) (255 - mask * 7), (std::uint8_t) (100 + mask));
}

WrittenKeyboard KeyboardWriter::writeTo (const juce::File& folder, const juce::String& prefix) const
{
    auto* manifest = new juce::DynamicObject();
    // Holds a reference to the object, which keeps it alive while changes through the raw pointer
    // still show up in this value.
    const juce::var manifestValue (manifest);
    manifest->setProperty ("schema", "quarmelo-keyboard-context/v1");
    manifest->setProperty ("contextBits", 5);
    manifest->setProperty ("canvas", canvasArray (canvas));
    manifest->setProperty ("bounds", rectangle (bounds));
    manifest->setProperty ("firstNote", firstNote);
    manifest->setProperty ("lastNote", lastNote);
    manifest->setProperty ("sourceSceneSha256", sourceSceneSha256);

    if (qualified)
    {
        auto* qualification = new juce::DynamicObject();
        const juce::var qualificationValue (qualification);
        qualification->setProperty ("schema", "quarmelo-keyboard-context-qualification/v1");
        qualification->setProperty ("status", "PASS");
        qualification->setProperty ("canvas", canvasArray (canvas));
        qualification->setProperty ("bounds", rectangle (bounds));
        qualification->setProperty ("sourceSceneSha256", sourceSceneSha256);

        if (editQualification)
            editQualification (*qualification);

        auto reference = writeReferencedFile (folder, prefix + "keyboard-qualification.json", jsonBytes (qualificationValue));
        // Replaces the prefixed path, because entries inside the manifest are relative to the
        // manifest's own folder. With prefix "keyboard/" the file lies in that folder but is named
        // without it.
        reference.getDynamicObject()->setProperty ("path", "keyboard-qualification.json");
        reference.getDynamicObject()->setProperty ("status", "PASS");
        manifest->setProperty ("qualification", reference);
    }

    juce::Array<juce::var> frameList;

    for (int mask = 0; mask < 32; ++mask)
    {
        // Two digits with a leading zero, so mask 5 becomes "frames/context-05.png".
        const auto name = "frames/context-" + juce::String (mask).paddedLeft ('0', 2) + ".png";
        const auto replaced = framePngs.find (mask);
        // A replacement is written byte for byte and skips the encoder, so `framesWithAlpha` has
        // no effect on it.
        const auto png = replaced != framePngs.end() ? replaced->second : pngBytes (frames[(size_t) mask], framesWithAlpha);
        auto reference = writeReferencedFile (folder, prefix + name, png);
        reference.getDynamicObject()->setProperty ("path", name);
        reference.getDynamicObject()->setProperty ("mask", mask);
        frameList.add (reference);
    }

    manifest->setProperty ("frames", frameList);

    juce::Array<juce::var> stripList;

    // The strip { 5, 5, 65 } starts at x = 5, is 5 wide and covers notes 65 to 69.
    for (const auto& [x, width, note] : strips)
    {
        auto* strip = new juce::DynamicObject();
        strip->setProperty ("x", x);
        strip->setProperty ("width", width);
        strip->setProperty ("notes", juce::Array<juce::var> { note, note + 1, note + 2, note + 3, note + 4 });
        stripList.add (juce::var (strip));
    }

    manifest->setProperty ("strips", stripList);

    if (editManifest)
        editManifest (*manifest);

    const auto bytes = jsonBytes (manifestValue);
    const auto reference = writeReferencedFile (folder, prefix + "keyboard.json", bytes);
    // Here the path keeps the prefix, since the caller refers to the manifest from `folder`.
    return { folder.getChildFile (prefix + "keyboard.json"), reference["sha256"].toString(), prefix + "keyboard.json" };
}
} // namespace quarmelo::test

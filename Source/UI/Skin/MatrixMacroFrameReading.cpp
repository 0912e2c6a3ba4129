// One frame of a macro knob: where its file may lie, its digest, its PNG
// header and the decoded-memory budget, checked before anything is decoded.

#include "UI/Skin/MatrixMacroFrameReading.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/CanonicalPath.h"
#include "UI/Skin/SkinRefusal.h"

#include <cmath>
#include <cstring>

namespace vornith::skin::native::matrix_macro
{
namespace
{
constexpr std::uint8_t pngSignature[] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
/** Signature, IHDR length and type, and the 13 bytes of the IHDR data. */
constexpr size_t smallestPngHeader = 33;

bool isNumber (const juce::var& value)
{
    return value.isInt() || value.isInt64() || value.isDouble();
}

float checkedPosition (const juce::var& value, int k)
{
    const auto number = isNumber (value) ? static_cast<double> (value) : std::nan ("");

    if (! std::isfinite (number) || ! (std::abs (number - k / 128.0) < 1.0e-6))
        refuse ("Invalid matrix macro position order");

    return static_cast<float> (number);
}

/** The frame file a relative path names below the manifest folder. Beyond
    the written rules (non-empty, relative, no ".." anywhere), a path that
    exists must stay inside the folder once links are resolved, so a link
    cannot hand the reader a file from elsewhere on the disk. The returned
    file is the resolved one, so the bytes checked are the bytes read. */
juce::File frameFile (const juce::var& path, const ControlReading& control)
{
    const auto text = path.toString();

    if (! path.isString() || text.isEmpty() || juce::File::isAbsolutePath (text) || text.contains (".."))
        refuse ("Unsafe matrix macro frame path");

    const auto file = control.folder.getChildFile (text);
    const auto resolved = canonicalPath (file);

    if (! resolved)
        return file;

    if (! control.canonicalFolder || ! canonicallyInside (*resolved, *control.canonicalFolder))
        refuse ("Unsafe matrix macro frame path");

    return juce::File (*resolved);
}

juce::MemoryBlock frameBytes (const juce::File& file, const ControlReading& control)
{
    if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > MatrixMacroArtwork::largestFrameBytes)
        refuse ("Missing or oversized matrix macro frame");

    auto bytes = control.access.read (file);

    if (! bytes || bytes->getSize() < 1 || bytes->getSize() > (size_t) MatrixMacroArtwork::largestFrameBytes)
        refuse ("Matrix macro frame read failed or exceeded its limit");

    return std::move (*bytes);
}

std::uint32_t bigEndianAt (const juce::MemoryBlock& bytes, size_t offset)
{
    const auto* b = static_cast<const std::uint8_t*> (bytes.getData()) + offset;
    return (std::uint32_t (b[0]) << 24) | (std::uint32_t (b[1]) << 16) | (std::uint32_t (b[2]) << 8) | b[3];
}

/** Width and height as the IHDR declares them. */
juce::Point<int> declaredSize (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*> (bytes.getData());

    if (bytes.getSize() < smallestPngHeader || std::memcmp (data, pngSignature, sizeof (pngSignature)) != 0
        || std::memcmp (data + 12, "IHDR", 4) != 0)
        refuse ("Matrix macro requires a PNG header");

    const auto width = bigEndianAt (bytes, 16);
    const auto height = bigEndianAt (bytes, 20);
    const auto edge = (std::uint32_t) MatrixMacroArtwork::largestFrameEdge;

    if (width < 1 || width > edge || height < 1 || height > edge)
        refuse ("Matrix macro dimensions exceed their limit");

    return { (int) width, (int) height };
}

std::uint64_t decodedCost (juce::Point<int> size)
{
    return (std::uint64_t) size.x * (std::uint64_t) size.y * 4;
}

void requireBudgetFor (std::uint64_t cost, const MatrixMacroArtwork& artwork)
{
    if (artwork.decodedBytes > MatrixMacroArtwork::decodedBudget
        || MatrixMacroArtwork::decodedBudget - artwork.decodedBytes < cost)
        refuse ("Matrix macro decoded budget exceeded");
}

juce::Image decodedPicture (const juce::MemoryBlock& bytes, const ControlReading& control)
{
    auto image = control.access.decode (bytes);

    if (! image.isValid() || ! image.hasAlphaChannel() || image.getWidth() > MatrixMacroArtwork::largestFrameEdge
        || image.getHeight() > MatrixMacroArtwork::largestFrameEdge)
        refuse ("Invalid matrix macro alpha image");

    return image;
}
} // namespace

MatrixMacroArtwork::Frame readFrame (const juce::var& entry, int k, ControlReading& control)
{
    const auto position = checkedPosition (entry["value"], k);
    const auto bytes = frameBytes (frameFile (entry["path"], control), control);
    const auto& expected = entry["sha256"];

    // Compared as text: a digest written in upper case does not match.
    if (! expected.isString() || expected.toString() != state::sha256Hex (bytes))
        refuse ("Matrix macro frame hash mismatch");

    const auto declared = declaredSize (bytes);
    const auto cost = decodedCost (declared);
    requireBudgetFor (cost, control.artwork);

    auto image = decodedPicture (bytes, control);
    const juce::Point<int> decoded { image.getWidth(), image.getHeight() };

    if (! control.frameSize)
        control.frameSize = decoded;
    else if (*control.frameSize != decoded)
        refuse ("Inconsistent matrix macro frame size");

    if (decoded != declared)
        refuse ("Matrix macro decoded dimensions differ");

    requireBudgetFor (cost, control.artwork);
    control.artwork.decodedBytes += cost;
    return { position, std::move (image) };
}
} // namespace vornith::skin::native::matrix_macro

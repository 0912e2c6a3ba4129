// The keyboard manifest's own rules beyond its header: the qualification
// that certifies it, the frame references and the strips.

#include "UI/Skin/KeyboardArtReading.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinRefusal.h"

namespace vornith::skin::native::keyboard
{
namespace
{
// Backslashes and colons mean separators and drive letters on Windows only, so a path holding them
// would not name the same file on each platform.
bool hasNonPortableCharacter (const juce::String& path)
{
    return path.containsChar ('\\') || path.containsChar (':');
}

juce::MemoryBlock qualificationBytes (const juce::File& folder, const juce::var& reference)
{
    const auto path = reference["path"].toString();

    // The path's text is judged before it is resolved, so a malformed path is refused without
    // touching the disk.
    if (isMissingOrAbsolutePath (path) || hasNonPortableCharacter (path))
        refuse ("Relative keyboard qualification path required");

    if (hasParentSegment (path))
        refuse ("Keyboard qualification traversal is not allowed");

    const auto file = resolveInsideFolder (folder, path);

    // An empty File here stands for a path that did not resolve inside the folder.
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() < 1
        || file.getSize() > largestKeyboardManifestBytes)
        refuse ("Missing or oversized keyboard qualification");

    auto bytes = readWholeSkinFile (file, 1, largestKeyboardManifestBytes);

    if (! bytes)
        refuse ("Keyboard qualification read failed");

    const auto expected = reference["sha256"].toString();

    // The digest is taken from the block that is returned, so the caller parses exactly the bytes
    // that were verified.
    if (! state::isSha256Hex (expected) || expected != kembrot::ui::runtime::artworkSha256 (*bytes))
        refuse ("Keyboard qualification SHA256 mismatch");

    return std::move (*bytes);
}
} // namespace

// Returns quietly when the qualification fits this keyboard and refuses otherwise. Canvas and
// bounds must already have been read from the manifest's header, since they are compared with the
// file's own.
void requireQualification (const juce::File& folder, const juce::var& manifest, juce::Point<int> canvas,
                           juce::Rectangle<int> bounds)
{
    const auto& reference = manifest["qualification"];

    // The declared status is looked at before the file is.
    if (reference["status"].toString() != "PASS")
        refuse ("Keyboard qualification has not passed");

    const auto qualification = parseSkinJson (qualificationBytes (folder, reference));

    if (! qualification.isObject())
        refuse ("Malformed keyboard qualification");

    // The file must state PASS itself; the manifest's word for it is not enough.
    if (qualification["schema"].toString() != "quarmelo-keyboard-context-qualification/v1"
        || qualification["status"].toString() != "PASS")
        refuse ("Keyboard qualification has not passed");

    if (readCanvas (qualification["canvas"]) != canvas || readRectangle (qualification["bounds"]) != bounds)
        refuse ("Keyboard qualification geometry differs");

    const auto scene = manifest["sourceSceneSha256"].toString();

    // The length test matters when both manifests lack the entry: two empty strings would
    // otherwise count as equal.
    if (scene.length() != 64 || scene != qualification["sourceSceneSha256"].toString())
        refuse ("Keyboard qualification scene differs");
}

FramesByMask fileFramesByMask (const juce::var& frames, const CancelTest& cancel)
{
    // Exactly 32 entries, masks limited to 0 to 31 and no duplicates together mean that each slot
    // of the result is filled, so no separate test for gaps is needed.
    const auto& entries = readBoundedArray (frames, KeyboardArt::frameCount, KeyboardArt::frameCount);
    FramesByMask filed;
    std::array<bool, KeyboardArt::frameCount> seen {};

    for (const auto& frame : entries)
    {
        throwIfObsolete (cancel);
        const auto mask = readInteger (frame["mask"], 0, KeyboardArt::frameCount - 1);

        if (seen[(size_t) mask])
            refuse ("Duplicate keyboard context");

        // An assetId is refused even if a path stands beside it.
        if (frame.hasProperty ("assetId"))
            refuse ("Keyboard frames require PNG paths");

        const auto path = frame["path"].toString();

        if (hasNonPortableCharacter (path))
            refuse ("Keyboard paths require portable forward-slash notation");

        if (hasParentSegment (path))
            refuse ("Keyboard path traversal is not allowed");

        seen[(size_t) mask] = true;
        filed[(size_t) mask] = frame;
    }

    return filed;
}

std::vector<KeyboardArt::Strip> readStrips (const juce::var& strips, int keyboardWidth, int firstNote, int lastNote)
{
    constexpr int largestStripCount = 1024;
    const auto& entries = readBoundedArray (strips, 1, largestStripCount);
    std::vector<KeyboardArt::Strip> result;
    // The first keyboard column not yet covered, which is where the next strip has to start.
    int column = 0;

    for (const auto& entry : entries)
    {
        KeyboardArt::Strip strip;
        strip.x = readInteger (entry["x"], 0, keyboardWidth - 1);
        strip.width = readInteger (entry["width"], 1, keyboardWidth);

        // Strips must be listed from left to right. On a keyboard 100 wide, a first strip of width
        // 60 forces the next to x = 60 with a width of at most 40. Comparing with the remaining
        // width also keeps column from passing the keyboard's edge.
        if (strip.x != column || strip.width > keyboardWidth - column)
            refuse ("Keyboard strips must cover once without gaps or overlap");

        const auto& notes = readBoundedArray (entry["notes"], KeyboardArt::contextBits, KeyboardArt::contextBits);

        for (int k = 0; k < KeyboardArt::contextBits; ++k)
        {
            strip.notes[(size_t) k] = readInteger (notes[k], firstNote, lastNote);

            // frameFor relies on this run: consecutive notes fall on different bits. Neighbouring
            // strips may still name the same notes.
            if (k > 0 && strip.notes[(size_t) k] != strip.notes[(size_t) k - 1] + 1)
                refuse ("Keyboard context notes must be five consecutive notes");
        }

        result.push_back (strip);
        column += strip.width;
    }

    // The loop already rules out overshooting, so this catches strips that end early: widths of 60
    // and 30 stop at column 90 of 100.
    if (column != keyboardWidth)
        refuse ("Incomplete keyboard strip coverage");

    return result;
}
} // namespace vornith::skin::native::keyboard

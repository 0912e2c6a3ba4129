/*
 * Loads a keyboard from its manifest, shares it through the process-wide cache and draws it from
 * the held notes. A load checks the manifest's digest, takes the cache mutex, and then either
 * reuses a living keyboard or decodes one and files it. Cache entries are weak, so a keyboard
 * lives only while some caller holds its shared pointer. Drawing turns the held keys of a strip
 * into a five-bit index and copies the strip's columns from the picture at that index.
 */
#include "UI/Skin/KeyboardArt.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/KeyboardArtReading.h"
#include "UI/Skin/SkinFileReads.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>

namespace vornith::skin::native
{
namespace
{
// 128 - 5 = 123, the last first note that still leaves room for five keys, 123 to 127.
constexpr int highestFirstNote = KeyboardArt::noteCount - KeyboardArt::contextBits;

juce::MemoryBlock verifiedManifestBytes (const juce::File& manifest, const juce::String& expectedSha256)
{
    if (! manifest.existsAsFile() || manifest.getSize() < 1 || manifest.getSize() > largestKeyboardManifestBytes)
        refuse ("Invalid keyboard manifest size");

    auto bytes = readWholeSkinFile (manifest, 1, largestKeyboardManifestBytes);

    if (! bytes)
        refuse ("Keyboard manifest read failed");

    if (expectedSha256.length() != 64 || expectedSha256 != kembrot::ui::runtime::artworkSha256 (*bytes))
        refuse ("Keyboard manifest SHA256 mismatch");

    return std::move (*bytes);
}

std::shared_ptr<const KeyboardArt> livingEntry (const KeyboardCache& cache, const juce::String& key)
{
    const auto found = cache.entries.find (key);
    // Locking a dead entry gives null, so it counts as a miss. A living keyboard comes back owned,
    // and cannot vanish while the caller uses it.
    return found == cache.entries.end() ? nullptr : found->second.lock();
}

/** Drops dead entries, then the smallest key while the cache is full, and
    files the new keyboard. */
void fileInCache (KeyboardCache& cache, const std::shared_ptr<const KeyboardArt>& keyboard)
{
    // Erasing invalidates the iterator, so the loop goes on from the one that erase returns. The
    // caller must hold the cache mutex.
    for (auto it = cache.entries.begin(); it != cache.entries.end();)
        it = it->second.expired() ? cache.entries.erase (it) : std::next (it);

    // With 16 living entries one is dropped, and the new one makes 16 again. Dropping an entry
    // does not destroy its keyboard, but a later load of that digest decodes it afresh.
    if (cache.entries.size() > keyboardCacheKeptEntries)
        cache.entries.erase (cache.entries.begin());

    cache.entries[keyboard->manifestSha256] = keyboard;
}

/** The header of the manifest: schema, context size, geometry and notes. */
void readHeader (const juce::var& manifest, KeyboardArt& keyboard)
{
    if (manifest["schema"].toString() != "quarmelo-keyboard-context/v1")
        refuse ("Unsupported keyboard schema");

    if (readNumber (manifest["contextBits"]) != KeyboardArt::contextBits)
        refuse ("Invalid integer coordinate");

    keyboard.canvas = readCanvas (manifest["canvas"]);
    keyboard.bounds = readRectangle (manifest["bounds"]);

    if (! liesInsideCanvas (keyboard.bounds, keyboard.canvas))
        refuse ("Keyboard outside canvas");

    keyboard.firstNote = readInteger (manifest["firstNote"], 0, highestFirstNote);
    // At least five notes are required: a first note of 36 allows a last note from 40 to 127.
    keyboard.lastNote = readInteger (manifest["lastNote"], keyboard.firstNote + KeyboardArt::contextBits - 1,
                                     KeyboardArt::noteCount - 1);
}

std::uint64_t frameBytesOf (juce::Rectangle<int> bounds) noexcept
{
    return (std::uint64_t) bounds.getWidth() * (std::uint64_t) bounds.getHeight() * 4;
}

std::shared_ptr<const KeyboardArt> decodeKeyboard (const juce::File& manifestFile, const juce::MemoryBlock& bytes,
                                                   const juce::String& expectedSha256, std::uint64_t budget,
                                                   const CancelTest& cancel)
{
    const auto manifest = parseSkinJson (bytes);

    if (manifest.isVoid())
        refuse ("Malformed keyboard manifest");

    auto keyboard = std::make_shared<KeyboardArt>();
    keyboard->manifestSha256 = expectedSha256;
    readHeader (manifest, *keyboard);

    const auto keyboardBudget = std::min (budget, keyboardDecodedBudget);
    const auto frameBytes = frameBytesOf (keyboard->bounds);

    // Dividing the budget avoids an overflowing product and refuses before any picture is decoded.
    // 96 MiB over 32 frames leaves 3 MiB each, for example 1024 by 768 pixels at four bytes.
    if (frameBytes > keyboardBudget / KeyboardArt::frameCount)
        refuse ("Keyboard decoded memory budget exceeded");

    const auto folder = manifestFile.getParentDirectory();

    // The qualification is optional, but once named it must hold, and it is checked before the
    // costly decoding.
    if (manifest.hasProperty ("qualification"))
        keyboard::requireQualification (folder, manifest, keyboard->canvas, keyboard->bounds);

    // Frames are ordered by mask, not by their place in the manifest, because frameFor's result is
    // used directly as an index into them.
    const auto frames = keyboard::fileFramesByMask (manifest["frames"], cancel);
    keyboard->frames = keyboard::decodeFrames (folder, frames, { keyboard->bounds.getWidth(), keyboard->bounds.getHeight() },
                                               keyboardDecodeThreads, cancel);
    throwIfObsolete (cancel);

    keyboard->decodedBytes = frameBytes * KeyboardArt::frameCount;

    if (keyboard->decodedBytes > keyboardBudget)
        refuse ("Keyboard decoded memory budget exceeded");

    keyboard->strips = keyboard::readStrips (manifest["strips"], keyboard->bounds.getWidth(), keyboard->firstNote,
                                             keyboard->lastNote);
    return keyboard;
}
} // namespace

KeyboardCache& keyboardCache()
{
    static KeyboardCache cache;
    return cache;
}

std::shared_ptr<const KeyboardArt> KeyboardArt::load (const juce::File& manifest, const juce::String& expectedSha256,
                                                      std::uint64_t budget, const CancelTest& cancel)
{
    throwIfObsolete (cancel);
    // The bytes are verified before the cache is consulted, so even a hit needs a manifest on disk
    // that matches the digest.
    const auto bytes = verifiedManifestBytes (manifest, expectedSha256);

    // One keyboard load at a time in the process, cache hits included: two
    // packages naming the same keyboard decode it once.
    auto& cache = keyboardCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    // Waiting for the mutex can last as long as another keyboard's decoding, so the request may
    // have become obsolete meanwhile.
    throwIfObsolete (cancel);

    if (const auto living = livingEntry (cache, expectedSha256))
    {
        // The living keyboard may have been decoded under a larger budget than this caller has.
        if (living->decodedBytes > budget)
            refuse ("Skin decoded memory budget exceeded");

        return living;
    }

    auto keyboard = decodeKeyboard (manifest, bytes, expectedSha256, budget, cancel);
    // Filing comes last, so a load that throws leaves no entry behind.
    fileInCache (cache, keyboard);
    return keyboard;
}

int KeyboardArt::frameFor (const Strip& strip, const HeldNotes& held) const noexcept
{
    int mask = 0;

    // With a firstNote of 36 and a strip of notes 40 to 44, held notes 41 and 43 set bits 0 and 2,
    // giving frame 5. Five consecutive notes have five different remainders, so no two keys share
    // a bit and the result stays within 0 to 31.
    for (const auto note : strip.notes)
        if (note >= 0 && note < noteCount && held[(size_t) note])
            mask |= 1 << ((note - firstNote) % contextBits);

    return mask;
}

void KeyboardArt::draw (juce::Graphics& g, const HeldNotes& held) const
{
    for (const auto& strip : strips)
    {
        const juce::Rectangle<int> destination (bounds.getX() + strip.x, bounds.getY(), strip.width, bounds.getHeight());

        if (! g.clipRegionIntersects (destination))
            continue;

        // The pictures start at the keyboard's left edge, so the source column is strip.x without
        // the offset of bounds. Source and destination sizes are equal, so nothing is scaled.
        g.drawImage (frames[(size_t) frameFor (strip, held)], destination.getX(), destination.getY(), strip.width,
                     bounds.getHeight(), strip.x, 0, strip.width, bounds.getHeight(), false);
    }
}
} // namespace vornith::skin::native

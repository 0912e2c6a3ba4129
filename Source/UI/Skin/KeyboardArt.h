#pragma once

#include "UI/Skin/SkinManifestValues.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vornith::skin::native
{
/** A photographed keyboard: 32 pictures of the whole keyboard area, one per
    combination of held keys among five key positions, and the strips of five
    keys that each copy their own columns out of the picture matching their
    held keys. Created only by load and never changed afterwards. */
struct KeyboardArt
{
    static constexpr int contextBits = 5;
    static constexpr int frameCount = 1 << contextBits;
    static constexpr int noteCount = 128;

    struct Strip
    {
        int x = 0;
        int width = 0;
        std::array<int, contextBits> notes {};
    };

    using HeldNotes = std::array<bool, noteCount>;

    juce::String manifestSha256;
    juce::Point<int> canvas;
    juce::Rectangle<int> bounds;
    int firstNote = 0;
    int lastNote = 0;
    std::array<juce::Image, frameCount> frames;
    std::vector<Strip> strips;
    std::uint64_t decodedBytes = 0;

    /** Reads and verifies a keyboard manifest with its pictures, or returns
        the keyboard already decoded from the same manifest digest while it
        still lives. Loads run one at a time in the process. Throws
        std::runtime_error with the sentence the user sees. */
    static std::shared_ptr<const KeyboardArt> load (const juce::File& manifest, const juce::String& expectedSha256,
                                                    std::uint64_t budget, const CancelTest& cancel);

    /** The picture a strip shows for these held notes: bit (n - firstNote)
        mod 5 is set for every held note n of the strip. */
    int frameFor (const Strip& strip, const HeldNotes& held) const noexcept;

    /** Draws every strip the clip reaches, in canvas pixels. */
    void draw (juce::Graphics& g, const HeldNotes& held) const;
};

/** The largest keyboard manifest and qualification file. */
inline constexpr juce::int64 largestKeyboardManifestBytes = 1024 * 1024;
/** The most one keyboard's 32 pictures may decode to. */
inline constexpr std::uint64_t keyboardDecodedBudget = std::uint64_t (96) * 1024 * 1024;
/** How many threads decode the pictures of one keyboard. */
inline constexpr int keyboardDecodeThreads = 4;
/** Entries the keyboard cache keeps before it adds another. */
inline constexpr size_t keyboardCacheKeptEntries = 15;

/** The process-wide keyboard cache: keyboards by manifest digest, held
    weakly, and the mutex that serialises every keyboard load. */
struct KeyboardCache
{
    std::mutex mutex;
    std::map<juce::String, std::weak_ptr<const KeyboardArt>> entries;
};

KeyboardCache& keyboardCache();
} // namespace vornith::skin::native

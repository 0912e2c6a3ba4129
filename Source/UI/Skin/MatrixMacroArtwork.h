#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vornith::skin::native
{
/** Photographic pictures of the four macro knobs of the modulation matrix
    page: 129 frames per knob, one per knob position k / 128, listed with
    their SHA-256 in the manifest "matrix/macros.json" of the skin root.

    Immutable once loaded and shared by pointer to const; read only on the
    message thread after it has been handed over. */
class MatrixMacroArtwork
{
public:
    struct Frame
    {
        /** The knob position 0..1 this picture shows. */
        float position = 0.0f;
        /** Decoded premultiplied ARGB. */
        juce::Image image;
    };

    static constexpr int controlCount = 4;
    static constexpr int framesPerControl = 129;
    static constexpr int largestFrameEdge = 512;
    static constexpr juce::int64 largestManifestBytes = 1'048'575;
    static constexpr juce::int64 largestFrameBytes = 2'097'151;
    /** Decoded pixel bytes one artwork may hold (64 MiB). */
    static constexpr std::uint64_t decodedBudget = 67'108'864;

    /** The design source ids of the macro knobs on the main page, by index. */
    static const std::array<const char*, controlCount> sourceIds;

    /** How frame files reach the reader. The defaults read the file whole
        (at most `largestFrameBytes`) and decode it with the hardened PNG
        decoder; tests put faults of the disk or the decoder in their place. */
    struct FrameAccess
    {
        /** The file's bytes, or nothing when it cannot be read whole within
            the cap. */
        std::function<std::optional<juce::MemoryBlock> (const juce::File&)> read;
        /** The picture, or an invalid image when the bytes do not decode. */
        std::function<juce::Image (const juce::MemoryBlock&)> decode;

        static FrameAccess fromDisk();
    };

    /** Reads the manifest and every frame it lists, or throws
        std::runtime_error with the sentence of the first check that fails;
        no partial artwork ever escapes. `cancelled` may be empty; when it
        answers true the load stops with "Obsolete matrix artwork request".
        Proof artwork is accepted only with `allowProof`. Touches no
        component, so it runs on any thread. */
    static std::shared_ptr<const MatrixMacroArtwork> load (const juce::File& manifest, bool allowProof,
                                                           const std::function<bool()>& cancelled);

    static std::shared_ptr<const MatrixMacroArtwork> load (const juce::File& manifest, bool allowProof,
                                                           const std::function<bool()>& cancelled,
                                                           const FrameAccess& access);

    /** The frame a knob of macro `index` shows at `position`, or null when
        the index is outside 0..3 or has no frames: the one nearest to the
        position clamped to 0..1, the lower one on a tie, so frames at k / 128
        show frame round(128 m) with halves going down. */
    const Frame* frameFor (int index, double position) const;

    /** Draws the frame of `frameFor` centred and scaled to fit the area,
        keeping its own alpha. False when there is no frame to draw. */
    bool drawFrame (juce::Graphics& g, int index, double position, juce::Rectangle<int> area) const;

    /** One list per macro index, in manifest order. */
    std::array<std::vector<Frame>, controlCount> frames;
    /** The identity of the scene the frames were rendered from (64 characters). */
    juce::String sourceSceneSha256;
    bool proofOnly = true;
    /** Width x height x 4 of every frame decoded so far. */
    std::uint64_t decodedBytes = 0;
};

/** The index into frames sorted by position that a knob at `position`
    shows (see `MatrixMacroArtwork::frameFor`); 0 for an empty list. */
size_t nearestMacroFrame (const std::vector<MatrixMacroArtwork::Frame>& frames, double position);
} // namespace vornith::skin::native

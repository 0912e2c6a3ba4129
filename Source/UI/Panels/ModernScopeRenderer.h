#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace trelm
{
/** Turns the scope's resampled frames into a small glowing picture with a
    fading trail: "lissajous" (left against right inside a ring and
    cross-hair) or "ribbon" (eighteen swaying strands shaped by the left
    channel). Each new frame is drawn once into a translucent trail that fades
    between frames; the trail is composed over a black grid together with a
    blurred, brightened copy of itself (the bloom). The composed picture is
    kept and handed out again until the frame, size, mode, colour or glow
    changes. Message thread only. */
class ModernScopeRenderer
{
public:
    static constexpr std::size_t points = 2048;
    static constexpr int lissajousMode = 0;
    static constexpr int ribbonMode = 1;

    /** One frame in time order and the gain the caller wants it drawn at. */
    struct Packet
    {
        std::array<float, points> left {};
        std::array<float, points> right {};
        float gain = 1.0f;
    };

    /** How often the trail was drawn and the picture composed; lets callers
        see that a repeated request was answered from the cache. */
    struct Work
    {
        std::uint64_t trailDraws = 0;
        std::uint64_t compositions = 0;
    };

    /** Takes a new frame: cleans it, advances the animation by dt * speed and
        keeps the persistence for the next fade. */
    void update (const Packet& packet, double dt, float speed, float persistence);

    /** The picture for a width x height area (limited to 1536 x 864), valid
        until the next call. */
    const juce::Image& render (int width, int height, const juce::String& modeId, juce::Colour colour, float glow);

    static int internalModeForId (const juce::String& modeId) noexcept;

    /** Draws one frame of `mode` into `g` (the trail). */
    void draw (juce::Graphics& g, float width, float height, int mode, juce::Colour colour) const;

    static void stroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width, float alpha);

    /** One running-sum box blur pass along rows or columns; its cost does not
        depend on the radius. Both images have the same size. */
    static void blurPass (const juce::Image& source, juce::Image& destination, int radius, bool horizontal);

    /** Multiplies every 8-bit channel by gain, rounded and held to 255. */
    static void amplifyBloom (juce::Image& image, float gain);

    //==============================================================================
    /** A width x height area (each held to 1..16384) scaled down, keeping its
        aspect ratio, until it fits maxWidth x maxHeight; never scaled up. */
    static juce::Point<int> fitWithin (int width, int height, double maxWidth, double maxHeight) noexcept;
    /** The picture size for a requested area. */
    static juce::Point<int> pictureSize (int width, int height) noexcept { return fitWithin (width, height, 1536.0, 864.0); }
    /** The blur radius of the bloom for a picture size and glow. */
    static int bloomRadius (int width, int height, float glow) noexcept;
    /** The share of the trail kept from one frame to the next. */
    static float fadeFactor (float persistence, double dt) noexcept;
    /** Where the grid's vertical (12 columns) or horizontal (6 rows) lines lie. */
    static std::array<int, 11> gridColumns (int width) noexcept;
    static std::array<int, 5> gridRows (int height) noexcept;

    bool hasPacket() const noexcept { return packetSequence > 1; }
    const Packet& currentPacket() const noexcept { return packet; }
    double currentPhase() const noexcept { return phase; }
    const juce::Image& trailImage() const noexcept { return trail; }
    const juce::Image& bloomImage() const noexcept { return bloomA; }
    Work work() const noexcept { return done; }

private:
    void remakeImages (int width, int height, bool keepTrail);
    void compose (float glow);
    void drawLissajous (juce::Graphics& g, float width, float height, juce::Colour colour) const;
    void drawRibbon (juce::Graphics& g, float width, float height, juce::Colour colour) const;

    Packet packet;
    double phase = 0.0;
    double timeStep = 1.0 / 30.0;
    float persistence = 0.35f;
    std::uint64_t packetSequence = 1;
    std::uint64_t renderedSequence = 0;
    int renderedMode = -1;
    juce::Colour renderedColour;
    float renderedGlow = -1.0f;
    juce::Image trail;
    juce::Image picture;
    juce::Image bloomA;
    juce::Image bloomB;
    juce::Colour colourNow;
    Work done;
};
} // namespace trelm

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace vornith::dsp::oneshot
{
/** Float PCM of one sample; never changed once published. An empty right
    channel means mono. */
struct AudioData
{
    std::vector<float> left;
    std::vector<float> right;
};

/** How a sample plays: trims, loop points and mode, all as fractions of the
    sample length. loopMode 0 "LOOP OFF", 1 "FORWARD LOOP", 2 "PING-PONG LOOP". */
struct PlaybackSettings
{
    double start = 0.0;
    double end = 1.0;
    double loopStart = 0.0;
    double loopEnd = 1.0;
    double loopFade = 0.0;
    bool reverse = false;
    std::int32_t loopMode = 0;

    /** Field by field and exact: the five fractions, then the direction and
        the loop mode. A NaN anywhere counts as a difference. */
    bool operator== (const PlaybackSettings& other) const noexcept
    {
        return start == other.start && end == other.end && loopStart == other.loopStart
            && loopEnd == other.loopEnd && loopFade == other.loopFade && reverse == other.reverse
            && loopMode == other.loopMode;
    }

    bool operator!= (const PlaybackSettings& other) const noexcept { return ! (*this == other); }
};

/** Every fraction finite and within 0..1, start < end, start <= loopStart <
    loopEnd <= end, and a known loop mode. */
bool validPlaybackSettings (const PlaybackSettings& settings) noexcept;

/** An immutable one-shot sample as the voices read it. */
struct Sample
{
    static constexpr std::size_t maxMonoFrames = 4194304;
    static constexpr std::size_t maxStereoFrames = 2097152;

    std::shared_ptr<const AudioData> audio;
    double sampleRate = 48000.0;
    std::int32_t rootNote = 60;
    PlaybackSettings playback;

    /** True when the player may read this sample without further checks. */
    bool valid() const noexcept;
};
} // namespace vornith::dsp::oneshot

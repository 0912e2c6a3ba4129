#pragma once

#include "DSP/ZedudeZ1Voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace quarmelo::test::voice
{
using vornith::dsp::ZedudeZ1Parameters;
using vornith::dsp::ZedudeZ1Voice;

constexpr double rate = 48000.0;
constexpr std::size_t block = 256;

/** Voices are large and hold pointers into themselves, so tests keep them on
    the heap and never copy them. */
inline std::unique_ptr<ZedudeZ1Voice> makeVoice (const ZedudeZ1Parameters& p, std::size_t index = 0,
                                                 std::uint64_t seed = 1234, double sampleRate = rate)
{
    auto voice = std::make_unique<ZedudeZ1Voice>();
    if (! voice->prepare (sampleRate, block, index, seed))
        return nullptr;
    voice->setParameters (p);
    return voice;
}

/** One saw row at level 0.8 (the other rows silent) through the ladder at the
    given cutoff and resonance; the envelopes are the caller's. */
inline ZedudeZ1Parameters sawThroughLadder (double cutoffHz, double resonance)
{
    ZedudeZ1Parameters p;
    p.rows[0].type = 1;
    p.rows[0].level = 0.8;
    p.rows[1].level = 0.0;
    p.rows[2].level = 0.0;
    p.filterFrequency = cutoffHz;
    p.filterResonance = resonance;
    return p;
}

/** One audible sine row through filter 1, fast envelopes: a signal whose
    sample-to-sample steps are small, so any click stands out. */
inline ZedudeZ1Parameters sinePatch()
{
    ZedudeZ1Parameters p;
    p.rows[0].type = 7;
    p.rows[0].fineCents = 0.0;
    p.rows[0].level = 1.0;
    p.rows[1].level = 0.0;
    p.rows[2].level = 0.0;
    p.filterFrequency = 8000.0;
    p.filter2Frequency = 8000.0;
    p.filter3Frequency = 8000.0;
    p.ampEnvelope = { 0.005f, 0.1f, 1.0f, 0.05f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.0f, 0.1f, 1.0f, 0.1f, 0.0f, 0.0f, 0.0f };
    return p;
}

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;

    std::size_t size() const noexcept { return left.size(); }
};

/** Renders n samples of one voice in blocks through its single-voice entry. */
inline Stereo renderVoice (ZedudeZ1Voice& voice, std::size_t n)
{
    Stereo out { std::vector<float> (n, 0.0f), std::vector<float> (n, 0.0f) };
    for (std::size_t i = 0; i < n; i += block)
    {
        const std::size_t m = std::min (block, n - i);
        voice.render (out.left.data() + i, out.right.data() + i, m);
    }
    return out;
}

inline void append (Stereo& to, const Stereo& from)
{
    to.left.insert (to.left.end(), from.left.begin(), from.left.end());
    to.right.insert (to.right.end(), from.right.begin(), from.right.end());
}

/** Largest absolute difference between neighbouring samples in [begin, end). */
inline double largestStep (const std::vector<float>& x, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    end = std::min (end, x.size());
    double largest = 0.0;
    for (std::size_t i = std::max<std::size_t> (begin, 1); i < end; ++i)
        largest = std::max (largest, (double) std::abs (x[i] - x[i - 1]));
    return largest;
}

inline double peak (const std::vector<float>& x, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    end = std::min (end, x.size());
    double largest = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        largest = std::max (largest, (double) std::abs (x[i]));
    return largest;
}
} // namespace quarmelo::test::voice

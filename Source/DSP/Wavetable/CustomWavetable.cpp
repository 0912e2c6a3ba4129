/*
 * Turns raw user frames into a playable band-limited wavetable, or gives back null. The public
 * entry point checks the input and maps an allocation failure to null; the private builder then
 * transforms each frame once and runs one inverse transform per level from a truncated copy of
 * that spectrum. A last pass scales the finished data by a single factor, so it has to follow the
 * last frame.
 */
#include "DSP/Wavetable/CustomWavetable.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace vornith::dsp
{
namespace
{
// Whole frames only: 4096 values make 2 frames, 3000 are refused. The finite test matters because
// a single NaN would spread through the FFT to its whole frame.
bool acceptableInput (std::span<const float> values) noexcept
{
    if (values.empty() || values.size() % CustomWavetable::frameSize != 0)
        return false;
    if (values.size() / CustomWavetable::frameSize > CustomWavetable::maxFrames)
        return false;
    return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v) && std::abs (v) <= 64.0f; });
}

/** Owns a pair of kissfft real-transform plans for one size. */
struct RealFft
{
    kiss_fftr_cfg forward = kiss_fftr_alloc ((int) CustomWavetable::frameSize, 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc ((int) CustomWavetable::frameSize, 1, nullptr, nullptr);

    RealFft() = default;
    // A copy would share the raw plan pointers and free them twice.
    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;
    ~RealFft()
    {
        kiss_fftr_free (forward);
        kiss_fftr_free (inverse);
    }

    bool valid() const noexcept { return forward != nullptr && inverse != nullptr; }
};
} // namespace

std::shared_ptr<const CustomWavetable> CustomWavetable::create (std::span<const float> frameData)
{
    if (! acceptableInput (frameData))
        return nullptr;

    // Built on a worker from user audio: running out of memory is a refusal
    // like any other bad input, not an exception for the caller to meet.
    try
    {
        return build (frameData);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::shared_ptr<const CustomWavetable> CustomWavetable::build (std::span<const float> frameData)
{

    RealFft fft;
    if (! fft.valid())
        return nullptr;

    auto table = std::make_shared<CustomWavetable>();
    table->frames = frameData.size() / frameSize;
    table->data.assign (table->frames * levelCount * guardedSize, 0.0f);

    constexpr std::size_t bins = frameSize / 2 + 1;
    std::vector<kiss_fft_cpx> spectrum (bins);
    std::vector<kiss_fft_cpx> kept (bins);
    std::vector<float> timeDomain (frameSize);

    for (std::size_t frame = 0; frame < table->frames; ++frame)
    {
        std::copy_n (frameData.data() + frame * frameSize, frameSize, timeDomain.begin());
        kiss_fftr (fft.forward, timeDomain.data(), spectrum.data());

        for (std::size_t levelIndex = 0; levelIndex < levelCount; ++levelIndex)
        {
            // Keep harmonics 1..(512 >> level): DC and everything above goes,
            // so each level stays alias-free over its octave of playback.
            const std::size_t harmonics = std::size_t (512) >> levelIndex;
            std::fill (kept.begin(), kept.end(), kiss_fft_cpx { 0.0f, 0.0f });
            std::copy_n (spectrum.begin() + 1, harmonics, kept.begin() + 1);
            // The inverse overwrites timeDomain, which does no harm because each level starts from
            // spectrum, not from the samples. kissfft leaves a round trip scaled up by the
            // transform length, hence the division by frameSize below.
            kiss_fftri (fft.inverse, kept.data(), timeDomain.data());

            float* out = table->data.data() + (frame * levelCount + levelIndex) * guardedSize;
            for (std::size_t i = 0; i < frameSize; ++i)
                out[i] = timeDomain[i] / (float) frameSize;
            out[frameSize] = out[0];
        }
    }

    // One peak for all frames and levels keeps their relative loudness. It is measured after DC
    // has gone, so a constant non-zero input can also be refused as silent.
    float peak = 0.0f;
    for (float v : table->data)
        peak = std::max (peak, std::abs (v));
    if (! (peak > 1.0e-12f))
        return nullptr;

    const float scale = 0.98f / peak;
    for (float& v : table->data)
        v *= scale;
    return table;
}
} // namespace vornith::dsp

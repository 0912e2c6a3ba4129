// Import of a 10 s stereo file to a decoded, interned sample, and reading the
// payload of a full three-lane set. Both run on sample workers or the state
// loading thread; the aim is well under 200 ms each. The zlib stream of an
// import is made in the background once the lane plays; its cost is measured
// on its own.

#include "State/Samples/OneShotState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
using vornith::dsp::oneshot::AudioData;
using vornith::state::OneShotAsset;
using vornith::state::OneShotState;

constexpr int rate = 48000;
constexpr int tenSeconds = 10 * rate;

/** A decaying two-partial tone with a little noise, different per seed, so
    neither the file codec nor zlib meets unrealistically easy data. */
AudioData tone (int frames, int seed)
{
    AudioData audio;
    audio.left.resize ((std::size_t) frames);
    audio.right.resize ((std::size_t) frames);
    juce::Random random (seed);
    const double f = 110.0 * (1.0 + 0.1 * seed);
    for (int i = 0; i < frames; ++i)
    {
        const double t = (double) i / rate;
        const double env = std::exp (-0.3 * t);
        const double s = env * (0.6 * std::sin (2.0 * M_PI * f * t) + 0.2 * std::sin (2.0 * M_PI * 2.01 * f * t));
        audio.left[(std::size_t) i] = (float) s + 0.01f * (random.nextFloat() - 0.5f);
        audio.right[(std::size_t) i] = (float) (0.9 * s) + 0.01f * (random.nextFloat() - 0.5f);
    }
    return audio;
}

juce::File writeWav (const AudioData& audio, int bits)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quarmelo-bench", ".wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, bits, {}, 0));
    const float* channels[2] = { audio.left.data(), audio.right.data() };
    writer->writeFromFloatArrays (channels, 2, (int) audio.left.size());
    return file;
}

void importTenSecondStereoFile (benchmark::State& state)
{
    const auto file = writeWav (tone (tenSeconds, 1), (int) state.range (0));
    for (auto _ : state)
    {
        juce::String error;
        // Every round decodes, hashes and interns afresh: the previous asset
        // is gone before the next import starts. The lane plays from here;
        // the stored stream is made afterwards (see below).
        auto asset = OneShotState::decodeFile (file, 60, error);
        if (asset.sample == nullptr)
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (asset);
    }
    file.deleteFile();
}
BENCHMARK (importTenSecondStereoFile)->Arg (16)->Arg (24)->Unit (benchmark::kMillisecond);

void compressImportedTenSecondStereoFile (benchmark::State& state)
{
    // What a sample worker does after an import is playing: the zlib stream
    // that saved state will carry. Each round imports a new copy first
    // (outside the measurement) so the stream is really made.
    const auto file = writeWav (tone (tenSeconds, 1), 24);
    for (auto _ : state)
    {
        state.PauseTiming();
        juce::String error;
        auto asset = OneShotState::decodeFile (file, 60, error);
        if (asset.sample == nullptr)
            state.SkipWithError (error.toRawUTF8());
        state.ResumeTiming();
        benchmark::DoNotOptimize (asset.resource->compressedPcm().getSize());
        state.PauseTiming();
        asset = {};
        state.ResumeTiming();
    }
    file.deleteFile();
}
BENCHMARK (compressImportedTenSecondStereoFile)->Unit (benchmark::kMillisecond);

juce::String fullSetPayload()
{
    std::array<OneShotAsset, 3> lanes;
    for (int lane = 0; lane < 3; ++lane)
    {
        auto sample = std::make_shared<vornith::dsp::oneshot::Sample>();
        sample->audio = std::make_shared<AudioData> (tone (tenSeconds, lane + 2));
        sample->sampleRate = rate;
        lanes[(std::size_t) lane] = vornith::state::makeAsset (sample, "lane " + juce::String (lane));
    }
    return OneShotState::encode (OneShotState::fromSamples (lanes, {}));
}

void decodeFullThreeLanePayload (benchmark::State& state)
{
    // The set is written and then forgotten, so every read below finds no
    // interned audio and does the whole work: parse, Base64, inflate, digest.
    const auto payload = fullSetPayload();
    for (auto _ : state)
    {
        juce::String error;
        auto bundle = OneShotState::decode (payload, error);
        if (bundle == nullptr)
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (bundle);
    }
    state.counters["payloadMiB"] = (double) payload.getNumBytesAsUTF8() / (1024.0 * 1024.0);
}
BENCHMARK (decodeFullThreeLanePayload)->Unit (benchmark::kMillisecond);

void decodeKnownThreeLanePayload (benchmark::State& state)
{
    // Undo and restoring an unchanged set: the audio is still interned.
    const auto payload = fullSetPayload();
    juce::String error;
    const auto held = OneShotState::decode (payload, error);
    for (auto _ : state)
    {
        auto bundle = OneShotState::decode (payload, error);
        benchmark::DoNotOptimize (bundle);
    }
}
BENCHMARK (decodeKnownThreeLanePayload)->Unit (benchmark::kMillisecond);
} // namespace

// Cost per sample of the sound sources, for the voice budget: one oscillator
// copy per waveform, a full voice batch, a wavetable copy, the one-shot player
// and an envelope. Items processed are samples, so "items_per_second" reads
// as samples per second and its inverse as the cost of one sample.

#include "DSP/AmpEnvelope.h"
#include "DSP/OneShot/Player.h"
#include "DSP/TembraV2/Oscillator.h"
#include "DSP/Wavetable/CustomWavetable.h"
#include "DSP/Wavetable/WavetableOscillator.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using vornith::dsp::AmpEnvelope;
using vornith::dsp::CustomWavetable;
using vornith::dsp::WavetableBank;
using vornith::dsp::WavetableOscillator;
using vornith::dsp::oneshot::AudioData;
using vornith::dsp::oneshot::Player;
using vornith::dsp::oneshot::Sample;
using vornith::dsp::tembra_v2::Oscillator;

constexpr double sampleRate = 48000.0;

void prepareCopy (Oscillator& osc, int waveform, double drift, std::size_t index)
{
    osc.prepare (sampleRate, 512);
    osc.reset (0xBEEF, index);
    for (std::size_t r = 0; r < 3; ++r)
        osc.setRowParameters (r, { waveform, 0, 0.0, (double) r * 5.0 - 5.0, 0.6 });
    osc.setDriftDepth (drift);
    osc.setFrequencyHz (220.0 * (1.0 + 0.01 * (double) index));
    osc.beginNote (index * 1000 + 1);
}

/** One copy (three rows of the same waveform) through the voice's batch call. */
void oscillatorCopy (benchmark::State& state)
{
    const int waveform = (int) state.range (0);
    const double drift = state.range (1) != 0 ? 0.5 : 0.0;
    Oscillator osc;
    prepareCopy (osc, waveform, drift, 0);
    Oscillator* copies[] { &osc };
    float out[3];
    for (auto _ : state)
    {
        Oscillator::processOneSampleBatch (copies, 1, out);
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations());
    state.SetLabel (std::string (waveform == 0 ? "triangle" : waveform == 1 ? "saw" : waveform == 2 ? "square"
                                 : waveform == 3 ? "wide" : waveform == 4 ? "narrow" : waveform == 5 ? "white"
                                 : waveform == 6 ? "pink" : "sine")
                    + (drift != 0.0 ? " +drift" : ""));
}
BENCHMARK (oscillatorCopy)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 1 } });

/** A whole voice: 8 copies x 3 rows of saws with drift, per output sample. */
void voiceOfEightCopies (benchmark::State& state)
{
    const bool reduced = state.range (0) != 0;
    std::array<Oscillator, 8> oscillators;
    Oscillator* copies[8];
    for (std::size_t k = 0; k < 8; ++k)
    {
        prepareCopy (oscillators[k], Oscillator::saw, 0.5, k);
        oscillators[k].setReducedDriftProcessing (reduced);
        copies[k] = &oscillators[k];
    }
    float out[24];
    for (auto _ : state)
    {
        Oscillator::processOneSampleBatch (copies, 8, out);
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations());
    state.SetLabel (reduced ? "reduced drift" : "full drift");
}
BENCHMARK (voiceOfEightCopies)->Arg (0)->Arg (1);

/** Eight voices of `Copies` copies each, every voice at its own pitch of a
    held chord; `setUp (copy, k)` prepares copy k of a voice first. */
template <std::size_t Copies>
struct HeldChord
{
    std::array<std::array<Oscillator, Copies>, 8> voices;
    std::array<std::array<Oscillator*, Copies>, 8> pointers;
};

template <std::size_t Copies, typename SetUp>
std::unique_ptr<HeldChord<Copies>> heldChord (SetUp setUp)
{
    const double pitches[] { 130.8, 164.8, 196.0, 261.6, 329.6, 392.0, 523.3, 659.3 };
    auto chord = std::make_unique<HeldChord<Copies>>();
    for (std::size_t v = 0; v < chord->voices.size(); ++v)
        for (std::size_t k = 0; k < Copies; ++k)
        {
            auto& copy = chord->voices[v][k];
            setUp (copy, k);
            copy.setFrequencyHz (pitches[v]);
            chord->pointers[v][k] = &copy;
        }
    return chord;
}

/** A held chord's sounding rows run ahead a block at a time: eight voices of
    8 (or, as the light-CPU voice, 3 reduced-drift) copies x 3 saw rows (one
    row an octave down, copies spread in pitch). Items are voice-samples. */
void rowsAheadOfEightCopies (benchmark::State& state)
{
    constexpr std::size_t block = 256;
    const auto copyCount = (std::size_t) state.range (0);
    const bool lightCpu = state.range (1) != 0;
    auto chord = heldChord<8> ([lightCpu] (Oscillator& copy, std::size_t k)
    {
        prepareCopy (copy, Oscillator::saw, lightCpu ? 0.5 : 0.0, k);
        copy.setReducedDriftProcessing (lightCpu);
        for (std::size_t r = 0; r < 3; ++r)
            copy.setRowParameters (r, { Oscillator::saw, r == 1 ? -1 : 0, 0.0, 3.0 * (double) k - 10.0, 0.6 });
        copy.holdBackNoise (true);
    });
    auto& voices = chord->voices;
    auto& pointers = chord->pointers;
    std::vector<float> rows (24 * block);
    // Drifting rows run ahead at most maximumAheadSteps at a time.
    const std::size_t stretch = lightCpu ? Oscillator::maximumAheadSteps : block;
    for (auto _ : state)
    {
        for (auto& voice : pointers)
            for (std::size_t done = 0; done < block; done += stretch)
                Oscillator::renderAnalogFramesTogether (voice.data(), copyCount, stretch, rows.data(), block);
        benchmark::DoNotOptimize (rows.data());
    }
    state.SetItemsProcessed (state.iterations() * (std::int64_t) (block * voices.size()));
}
BENCHMARK (rowsAheadOfEightCopies)->Args ({ 8, 0 })->Args ({ 3, 1 });

/** One wavetable oscillator on its own: the built-in table (idle and during a
    morph between positions) and a user table. */
void wavetableCopy (benchmark::State& state)
{
    WavetableOscillator osc;
    osc.prepare (WavetableBank::shared(), sampleRate);
    osc.setFrequencyHz (220.0);
    osc.setTable (2);
    osc.setPosition (0.3f);
    std::shared_ptr<const CustomWavetable> custom;
    if (state.range (0) != 0)
    {
        std::vector<float> raw (2048 * 8);
        for (std::size_t i = 0; i < raw.size(); ++i)
            raw[i] = (float) std::sin (6.283185307179586 * (double) (i % 2048) / 2048.0 * (double) (1 + i / 2048));
        custom = CustomWavetable::create (raw);
        osc.setCustomTable (custom.get(), false);
    }
    for (int i = 0; i < 300; ++i)
        osc.processSample(); // past the table fade
    for (auto _ : state)
        benchmark::DoNotOptimize (osc.processSample());
    state.SetItemsProcessed (state.iterations());
    state.SetLabel (custom != nullptr ? "user table" : "built-in table");
}
BENCHMARK (wavetableCopy)->Arg (0)->Arg (1);

/** A row in wavetable mode: analog base plus the wavetable read. */
void wavetableRow (benchmark::State& state)
{
    Oscillator osc;
    WavetableOscillator wt;
    wt.prepare (WavetableBank::shared(), sampleRate);
    wt.setTable (5);
    prepareCopy (osc, Oscillator::saw, 0.0, 0);
    for (std::size_t r = 0; r < 3; ++r)
        osc.setRowWavetable (r, &wt, r == 0);
    Oscillator* copies[] { &osc };
    float out[3];
    for (auto _ : state)
    {
        Oscillator::processOneSampleBatch (copies, 1, out);
        benchmark::DoNotOptimize (out);
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (wavetableRow);

/** The one-shot player: stereo sample in a forward loop with a seam. */
void oneShotPlayer (benchmark::State& state)
{
    auto audio = std::make_shared<AudioData>();
    audio->left.resize (96000);
    audio->right.resize (96000);
    for (std::size_t i = 0; i < audio->left.size(); ++i)
    {
        audio->left[i] = (float) std::sin ((double) i * 0.05);
        audio->right[i] = (float) std::cos ((double) i * 0.05);
    }
    Sample sample;
    sample.audio = audio;
    sample.sampleRate = 48000.0;
    sample.rootNote = 60;
    sample.playback = { 0.0, 1.0, 0.1, 0.9, 0.2, false, (std::int32_t) state.range (0) };
    Player player;
    player.prepare (sampleRate);
    player.setSample (&sample, false);
    player.restart();
    for (auto _ : state)
        benchmark::DoNotOptimize (player.renderFrame (277.18));
    state.SetItemsProcessed (state.iterations());
    state.SetLabel (state.range (0) == 1 ? "forward loop" : "ping-pong loop");
}
BENCHMARK (oneShotPlayer)->Arg (1)->Arg (2);

void ampEnvelope (benchmark::State& state)
{
    AmpEnvelope env;
    env.prepare (sampleRate);
    env.setParameters ({ 5.0f, 5.0f, 0.5f, 5.0f, 0.4f, 0.0f, 0.0f });
    env.noteOn();
    for (auto _ : state)
        benchmark::DoNotOptimize (env.getNextValue());
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (ampEnvelope);

// The seven silent copies of one voice owe their timing for the longest
// stretch allowed, then a pitch change makes them run it: the one-off cost a
// held chord pays when it is bent. Items are owed frames of one voice, so the
// inverse of items_per_second is the catch-up time per owed sample.
void silentCopiesCatchUp (benchmark::State& state)
{
    std::array<Oscillator, 7> copies;
    Oscillator* pointers[7];
    for (std::size_t k = 0; k < copies.size(); ++k)
    {
        prepareCopy (copies[k], Oscillator::saw, 0.0, k + 1);
        copies[k].setCopySilent (true);
        pointers[k] = &copies[k];
    }
    const std::size_t owed = copies[0].owedFramesLimit() - 1;
    double hz = 220.0;
    for (auto _ : state)
    {
        Oscillator::advanceSilentFramesTogether (pointers, copies.size(), owed);
        hz = hz == 220.0 ? 221.0 : 220.0;
        for (auto& copy : copies)
            copy.setFrequencyHz (hz);
        benchmark::DoNotOptimize (copies[6].rowState (2).phase);
    }
    state.SetItemsProcessed (state.iterations() * (std::int64_t) owed);
}
BENCHMARK (silentCopiesCatchUp);

// A held chord's silent copies past what they may owe: every block each of a
// voice's seven silent copies runs its block of phase-only frames (rows at
// three octaves, eight voices' pitches in turn). Items are voice-samples.
void silentCopiesPerBlock (benchmark::State& state)
{
    constexpr std::size_t block = 256;
    auto chord = heldChord<7> ([] (Oscillator& copy, std::size_t k)
    {
        prepareCopy (copy, Oscillator::saw, 0.0, k + 1);
        for (std::size_t r = 0; r < 3; ++r)
            copy.setRowParameters (r, { Oscillator::saw, (std::int32_t) r - 1, 0.0, 3.0 * (double) k, 0.0 });
        copy.setCopySilent (true);
    });
    auto& voices = chord->voices;
    auto& pointers = chord->pointers;
    for (std::size_t v = 0; v < voices.size(); ++v)
        for (std::size_t b = 0; b * block <= voices[v][0].owedFramesLimit(); ++b)
            Oscillator::advanceSilentFramesTogether (pointers[v].data(), 7, block);
    for (auto _ : state)
        for (auto& voice : pointers)
            Oscillator::advanceSilentFramesTogether (voice.data(), voice.size(), block);
    benchmark::DoNotOptimize (voices[7][6].owedSilentFrames());
    state.SetItemsProcessed (state.iterations() * (std::int64_t) (block * voices.size()));
}
BENCHMARK (silentCopiesPerBlock);

// The noise a held chord's 64 copies owe past the limit, a block each: one
// call per voice (eight copies) or one call for all of them. Items are
// voice-samples.
void owedNoisePerBlock (benchmark::State& state)
{
    constexpr std::size_t block = 256;
    const auto perCall = (std::size_t) state.range (0);
    std::array<Oscillator, 64> copies;
    std::array<Oscillator*, 64> pointers;
    for (std::size_t k = 0; k < copies.size(); ++k)
    {
        prepareCopy (copies[k], Oscillator::saw, 0.0, k);
        pointers[k] = &copies[k];
    }
    for (std::size_t b = 0; b * block <= copies[0].owedFramesLimit(); ++b)
        Oscillator::advanceNoiseStepsTogether (pointers.data(), pointers.size(), block);
    for (auto _ : state)
        for (std::size_t first = 0; first < copies.size(); first += perCall)
            Oscillator::advanceNoiseStepsTogether (pointers.data() + first, perCall, block);
    benchmark::DoNotOptimize (copies[63].owedNoiseSteps());
    state.SetItemsProcessed (state.iterations() * (std::int64_t) (block * copies.size() / 8));
}
BENCHMARK (owedNoisePerBlock)->Arg (8)->Arg (64);
} // namespace

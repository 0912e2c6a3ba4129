#pragma once

#include "DSP/Wavetable/CustomWavetable.h"
#include "DSP/Wavetable/WavetableBank.h"

#include <cstddef>
#include <cstdint>

namespace vornith::dsp
{
/** The wavetable source of one oscillator row: reads a built-in table of the
    shared bank (morphing between five positions) or a user wavetable, blending
    between two band-limited levels chosen from the frequency so harmonics fade
    in and out over an octave instead of switching. Table and user-table
    changes cross-fade linearly over 5 ms. */
class WavetableOscillator
{
public:
    using Table = WavetableBank::Table;

    void prepare (const WavetableBank& bank, double sampleRate) noexcept;
    void reset (double phase) noexcept;

    void setFrequencyHz (double hz) noexcept;
    void updateBandlimit() noexcept;
    void setTable (Table t) noexcept;
    void setPosition (float p) noexcept;
    void setCustomTable (const CustomWavetable* c, bool crossfade) noexcept;

    float sampleTable (Table t) const noexcept;
    float sampleCustom (const CustomWavetable* c) const noexcept;
    float sampleFramePair (Table t, std::size_t level) const noexcept;

    float processSample() noexcept;
    void render (float* out, std::size_t n) noexcept;

    /** Phase-only step used while the owning copy is silent. */
    void advancePhaseOnly() noexcept;
    bool hasBank() const noexcept { return bank != nullptr; }
    bool isCrossfading() const noexcept { return tableFadeRemaining > 0 || customFadeRemaining > 0; }

    /** Hand-over bookkeeping for the voice. */
    bool references (const CustomWavetable* c) const noexcept;
    void retirePreviousCustomTable() noexcept;

    float getPosition() const noexcept { return position; }
    const CustomWavetable* getCustomTable() const noexcept { return customTable; }

private:
    friend struct WavetableOscillatorInspector;

    void clearCrossfades() noexcept;
    float readLevel (const std::int16_t* levelData, std::size_t i, float f) const noexcept;

    const WavetableBank* bank = nullptr;
    const CustomWavetable* customTable = nullptr;
    const CustomWavetable* previousCustomTable = nullptr;
    std::uint64_t customFadeRemaining = 0;
    double sampleRate = 48000.0;
    double frequencyHz = 440.0;
    double phase = 0.0;
    double phaseIncrement = 440.0 / 48000.0;
    float position = 0.0f;
    std::uint64_t morphLow = 0;
    std::uint64_t morphHigh = 1;
    float morphFraction = 0.0f;
    std::uint64_t mipLevel = 9;
    float mipBlend = 1.0f;
    Table table = 0;
    double tableWeight[WavetableBank::tableCount] { 1.0 };
    double tableWeightStep[WavetableBank::tableCount] {};
    std::uint64_t tableFadeRemaining = 0;
    std::uint64_t fadeLength = 240;
};
} // namespace vornith::dsp

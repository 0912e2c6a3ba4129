// Aliasing of the analog waveforms, measured with an FFT: everything that is
// not a harmonic of the played frequency (below Nyquist) is folded-over
// energy. A naive waveform at the same pitch is the yardstick.

#include "OscillatorTestSupport.h"
#include "SpectrumSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
using namespace testsupport;

constexpr std::size_t analysisLength = 16384;

double naiveValue (int waveform, double p)
{
    switch (waveform)
    {
        case Oscillator::saw:    return 1.0 - 2.0 * p;
        case Oscillator::square: return p < 0.5 ? 1.0 : -1.0;
        case Oscillator::wide:   return p < 0.29 ? 1.0 : -1.0;
        case Oscillator::narrow: return p < 0.15 ? 1.0 : -1.0;
        default:                 return Oscillator::triangleForPhase (p);
    }
}

std::vector<float> naiveWave (int waveform, double hz, double rate)
{
    std::vector<float> out (analysisLength);
    double p = 0.0;
    for (auto& v : out)
    {
        v = (float) naiveValue (waveform, p);
        p += hz / rate;
        if (p >= 1.0)
            p -= 1.0;
    }
    return out;
}

std::vector<float> oscillatorWave (int waveform, double hz, double rate)
{
    Oscillator osc;
    osc.prepare (rate, 512);
    setRows (osc, waveform);
    osc.setFrequencyHz (hz);
    osc.beginAuthorityParityNote();
    renderStems (osc, 4096); // let the triangle's integrator settle
    return renderStems (osc, analysisLength).row[0];
}

struct Case
{
    int waveform;
    double hz;
    double rate;
    double maxAliasDb;      // alias energy relative to the fundamental
    double minImprovementDb; // versus the naive waveform
};

TEST (OscillatorAliasing, HighWaveformsKeepFoldedEnergyFarBelowTheFundamental)
{
    // The two-sample PolyBLEP edges buy 13..23 dB over a naive edge; what
    // remains sits mostly just below Nyquist.
    const Case cases[] {
        { Oscillator::saw, 2489.0, 48000.0, -23.0, 13.0 },
        { Oscillator::saw, 5274.0, 48000.0, -20.0, 13.0 },
        { Oscillator::saw, 8372.0, 44100.0, -16.5, 12.0 },
        { Oscillator::square, 2489.0, 48000.0, -28.0, 15.0 },
        { Oscillator::square, 5274.0, 48000.0, -21.0, 12.0 },
        { Oscillator::square, 8372.0, 44100.0, -17.0, 11.0 },
        { Oscillator::wide, 3951.0, 48000.0, -28.0, 18.0 },
        { Oscillator::narrow, 3951.0, 48000.0, -25.0, 20.0 },
        { Oscillator::triangle, 5274.0, 48000.0, -30.0, 5.0 },
    };
    for (const auto& c : cases)
    {
        const double bandLimited = aliasToFundamentalDb (oscillatorWave (c.waveform, c.hz, c.rate), c.hz, c.rate);
        const double naive = aliasToFundamentalDb (naiveWave (c.waveform, c.hz, c.rate), c.hz, c.rate);
        std::printf ("waveform %d at %.0f Hz / %.0f Hz: alias %.1f dB (naive %.1f dB)\n", c.waveform, c.hz, c.rate, bandLimited, naive);
        EXPECT_LT (bandLimited, c.maxAliasDb) << "waveform " << c.waveform << " at " << c.hz << " Hz";
        EXPECT_LT (bandLimited, naive - c.minImprovementDb) << "waveform " << c.waveform << " at " << c.hz << " Hz";
    }
}

TEST (OscillatorAliasing, SweepToTheTopOfTheRangeStaysClean)
{
    // A saw swept in steps up to the oscillator's highest pitch (0.2 of the
    // rate): the folded energy never comes near the fundamental.
    for (double hz = 1013.0; hz <= 9600.0; hz *= 1.25)
    {
        const double db = aliasToFundamentalDb (oscillatorWave (Oscillator::saw, hz, 48000.0), hz, 48000.0);
        const double naive = aliasToFundamentalDb (naiveWave (Oscillator::saw, hz, 48000.0), hz, 48000.0);
        std::printf ("sweep %.0f Hz: %.1f dB (naive %.1f)\n", hz, db, naive);
        EXPECT_LT (db, -17.0) << hz;
        EXPECT_LT (db, naive - 12.0) << hz;
    }
}
} // namespace

#pragma once

#include <kiss_fftr.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace testsupport
{
/** Power spectrum (bins 0..n/2) of a real signal, optionally with a
    Blackman-Harris window so that strong partials do not leak. */
inline std::vector<double> powerSpectrum (const std::vector<float>& signal, bool window)
{
    const int n = (int) signal.size();
    std::vector<float> in (signal);
    if (window)
    {
        for (int i = 0; i < n; ++i)
        {
            const double x = 2.0 * std::numbers::pi * i / (n - 1);
            const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
            in[(std::size_t) i] = (float) (in[(std::size_t) i] * w);
        }
    }
    std::vector<kiss_fft_cpx> out ((std::size_t) n / 2 + 1);
    kiss_fftr_cfg cfg = kiss_fftr_alloc (n, 0, nullptr, nullptr);
    kiss_fftr (cfg, in.data(), out.data());
    kiss_fftr_free (cfg);

    std::vector<double> power (out.size());
    for (std::size_t k = 0; k < out.size(); ++k)
        power[k] = (double) out[k].r * out[k].r + (double) out[k].i * out[k].i;
    return power;
}

/** Amplitude of the partial at `cyclesPerSample` over a whole number of periods. */
inline double partialAmplitude (const std::vector<float>& signal, double cyclesPerSample)
{
    std::complex<double> sum {};
    for (std::size_t i = 0; i < signal.size(); ++i)
        sum += (double) signal[i] * std::polar (1.0, -2.0 * std::numbers::pi * cyclesPerSample * (double) i);
    return 2.0 * std::abs (sum) / (double) signal.size();
}

/** Power outside the true harmonics of f0 (and outside DC), relative to the
    fundamental, in dB: what aliasing adds to a periodic waveform. */
inline double aliasToFundamentalDb (const std::vector<float>& signal, double f0, double sampleRate)
{
    const auto power = powerSpectrum (signal, true);
    const double binHz = sampleRate / (double) signal.size();
    const int guard = 6;
    std::vector<bool> harmonic (power.size(), false);
    for (double f = f0; f < sampleRate * 0.5; f += f0)
    {
        const int centre = (int) std::lround (f / binHz);
        for (int k = centre - guard; k <= centre + guard; ++k)
            if (k >= 0 && k < (int) power.size())
                harmonic[(std::size_t) k] = true;
    }
    for (int k = 0; k <= guard; ++k)
        harmonic[(std::size_t) k] = true;

    const int fundamentalBin = (int) std::lround (f0 / binHz);
    double fundamental = 0.0;
    for (int k = fundamentalBin - guard; k <= fundamentalBin + guard; ++k)
        fundamental += power[(std::size_t) k];

    double alias = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k)
        if (! harmonic[k])
            alias += power[k];
    return 10.0 * std::log10 (alias / fundamental);
}
} // namespace testsupport

#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarmelo::effects_test
{
/** A stereo buffer with helpers for the signals the effects are fed. */
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (std::size_t n, float value = 0.0f) : left (n, value), right (n, value) {}
    std::size_t size() const { return left.size(); }

    static Stereo impulse (std::size_t n, std::size_t at = 0, float height = 1.0f)
    {
        Stereo s (n);
        s.left[at] = s.right[at] = height;
        return s;
    }

    static Stereo sine (std::size_t n, double hz, double rate, float amplitude)
    {
        Stereo s (n);
        for (std::size_t i = 0; i < n; ++i)
            s.left[i] = s.right[i] = amplitude * (float) std::sin (6.283185307179586 * hz * (double) i / rate);
        return s;
    }

    /** Full-scale square, opposite polarity on the right so the channels differ. */
    static Stereo square (std::size_t n, std::size_t period, float amplitude = 1.0f)
    {
        Stereo s (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const float v = (i % period) < period / 2 ? amplitude : -amplitude;
            s.left[i] = v;
            s.right[i] = -v;
        }
        return s;
    }

    /** Deterministic white noise in -amplitude..amplitude. */
    static Stereo noise (std::size_t n, std::uint32_t seed, float amplitude = 1.0f)
    {
        Stereo s (n);
        std::uint32_t state = seed | 1u;
        auto next = [&state]
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (float) ((double) state / 4294967295.0 * 2.0 - 1.0);
        };
        for (std::size_t i = 0; i < n; ++i)
        {
            s.left[i] = amplitude * next();
            s.right[i] = amplitude * next();
        }
        return s;
    }

    float peak() const
    {
        float p = 0.0f;
        for (std::size_t i = 0; i < size(); ++i)
            p = std::max ({ p, std::fabs (left[i]), std::fabs (right[i]) });
        return p;
    }

    bool allFinite() const
    {
        for (std::size_t i = 0; i < size(); ++i)
            if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
                return false;
        return true;
    }
};

/** Runs `process (left, right, n)` over a buffer in blocks of the given size. */
template <typename Processor>
void processInBlocks (Processor& processor, Stereo& buffer, std::size_t block)
{
    for (std::size_t offset = 0; offset < buffer.size(); offset += block)
    {
        const std::size_t n = std::min (block, buffer.size() - offset);
        processor.process (buffer.left.data() + offset, buffer.right.data() + offset, n);
    }
}

/** A second-order band-pass (constant 0 dB peak gain) used to look at one band of an
    impulse response. */
inline std::vector<double> bandPass (const std::vector<float>& x, double centreHz, double q, double rate)
{
    const double w = 6.283185307179586 * centreHz / rate;
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<double> y (x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double out = b0 * x[i] + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = out;
        y[i] = out;
    }
    return y;
}

/** Decay time from Schroeder backward integration: a straight line fitted to the
    energy decay curve between -5 and -25 dB, extrapolated to -60 dB. */
inline double rt60FromResponse (const std::vector<double>& response, double rate)
{
    std::vector<double> energy (response.size());
    double sum = 0.0;
    for (std::size_t i = response.size(); i-- > 0;)
    {
        sum += response[i] * response[i];
        energy[i] = sum;
    }
    if (sum <= 0.0)
        return 0.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < energy.size(); ++i)
    {
        const double db = 10.0 * std::log10 (energy[i] / sum + 1e-300);
        if (db > -5.0 || db < -25.0)
            continue;
        const double t = (double) i / rate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    if (count < 2)
        return 0.0;
    const double slope = ((double) count * sxy - sx * sy) / ((double) count * sxx - sx * sx);
    return -60.0 / slope;
}
} // namespace quarmelo::effects_test

#pragma once

// The ladder written the plain way, for the tests to hold the real one to: every
// glide steps and every coefficient is recomputed on every sample, nothing is
// skipped, shared or cached. The real ladder skips work only where the result is
// the same, so the two must agree bit for bit.

#include "DSP/TembraV2/Ladder.h"
#include "DSP/TembraV2/LadderTanh.h"

#include <cmath>

namespace quarmelo::test
{
class LadderPlainModel
{
public:
    using Ladder = vornith::dsp::tembra_v2::Ladder;

    /** Prepared at the rate and snapped to the targets, as a reset ladder is. */
    LadderPlainModel (double sampleRate, vornith::dsp::tembra_v2::LadderParameters p)
        : rate (sampleRate),
          cutoffSmoothing (Ladder::smoothingCoefficient (sampleRate, 0.005)),
          otherSmoothing (Ladder::smoothingCoefficient (sampleRate, 0.01))
    {
        setTargets (p);
        logCutoff = targetLogCutoff;
        resonance = targetResonance;
        driveDb = targetDriveDb;
    }

    void setTargets (vornith::dsp::tembra_v2::LadderParameters p)
    {
        targetLogCutoff = std::log (p.cutoffHz);
        targetResonance = p.resonance;
        targetDriveDb = p.driveDb;
    }

    double process (double x)
    {
        logCutoff += (targetLogCutoff - logCutoff) * cutoffSmoothing;
        resonance += (targetResonance - resonance) * otherSmoothing;
        driveDb += (targetDriveDb - driveDb) * otherSmoothing;

        const double g = std::tan (3.141592653589793 * std::exp (logCutoff) / (2.0 * rate));
        const double gain = g / (1.0 + g);
        const double hold = 1.0 / (1.0 + g);
        const double feedback = Ladder::resonanceToFeedback (resonance);
        const double drive = Ladder::driveDbToGain (driveDb);

        double sum = 0.0;
        for (int step = 0; step < 2; ++step)
        {
            double argument = std::fma (-feedback, last, x * drive);
            for (double& s : stage)
            {
                const double y = std::fma (gain, vornith::dsp::tembra_v2::ladderTanh (argument), hold * s);
                s = Ladder::flushSubnormal (2.0 * y - s);
                argument = y;
            }
            last = Ladder::flushSubnormal (argument);
            sum = step == 0 ? last : sum + last;
        }
        return Ladder::flushSubnormal (sum * 0.5);
    }

private:
    double rate;
    double cutoffSmoothing;
    double otherSmoothing;
    double targetLogCutoff = 0.0, targetResonance = 0.0, targetDriveDb = 0.0;
    double logCutoff = 0.0, resonance = 0.0, driveDb = 0.0;
    double stage[4] {};
    double last = 0.0;
};
} // namespace quarmelo::test

#pragma once

#include "DSP/TembraV2/Ladder.h"
#include "DSP/Vintage/ProphetSsm2040FourPole.h"

namespace vornith::dsp
{
/** The filter model a voice holds for filters 1 and 2: the ladder and the
    four-pole "vintage" engine side by side, the vintage switch cross-fading
    between them over 5 ms. The four-pole engine has no drive of its own, so the
    drive reaches it here as a smoothed gain with a soft clip. */
class LadderVintage
{
public:
    static constexpr int maximumBatchPairs = tembra_v2::Ladder::maximumBatchPairs;

    bool prepare (double sampleRate) noexcept;
    bool setParameters (tembra_v2::LadderParameters parameters) noexcept;
    void reset() noexcept;
    void selectVintage (bool vintage, bool immediate) noexcept;
    double processSample (double input) noexcept;

    static bool processStereoSample (LadderVintage& left, LadderVintage& right, double inLeft, double inRight,
                                     double& outLeft, double& outRight) noexcept;
    static bool processStereoBatch (LadderVintage* const* lefts, LadderVintage* const* rights,
                                    const double* inLeft, const double* inRight,
                                    double* outLeft, double* outRight, int count) noexcept;
    /** A steady stretch of up to 8 pairs through the ladder in one call (see
        Ladder::processStereoStretch). Only pairs where the ladder sounds alone
        are taken; false, with nothing changed, otherwise. */
    static bool processStereoStretch (LadderVintage* const* lefts, LadderVintage* const* rights,
                                      const double* const* inLeft, const double* const* inRight,
                                      double* const* outLeft, double* const* outRight, int count,
                                      int length, tembra_v2::noiseLanes::CarriedNoiseLanes* carried = nullptr) noexcept;

    bool vintageSelected() const noexcept { return vintage; }
    double blendAmount() const noexcept { return blend; }
    double inputDriveGain() const noexcept { return smoothedDriveGain; }
    const tembra_v2::Ladder& ladderEngine() const noexcept { return ladder; }
    const zarni::tembra_filters::ProphetSsm2040FourPole& fourPoleEngine() const noexcept { return fourPole; }

private:
    /** Only the ladder sounds and no fade is running. */
    bool ladderOnly() const noexcept { return ! vintage && blend <= 0.0; }
    void refreshDriveGain (double driveDb) noexcept;
    double driveFourPoleInput (double input) noexcept;

    tembra_v2::Ladder ladder;
    zarni::tembra_filters::ProphetSsm2040FourPole fourPole;
    double blend = 0.0;
    double blendStep = 1.0;
    double smoothedDriveGain = 1.0;
    double targetDriveGain = 1.0;
    double driveSmoothing = 1.0;
    double lastDriveDb = 0.0;
    bool vintage = false;
    bool driveGainValid = false;
};
} // namespace vornith::dsp

/*
 * Copies effect settings between a rack record and the flat array of modulation targets. One table
 * pairs each target index with its rack field, and both directions run through it, so a value
 * written out under an index is read back from the same index. Values are copied as they stand,
 * without scaling or clamping.
 */
#include "DSP/Modulation/EffectTargets.h"

namespace vornith::dsp::mod
{
namespace
{
using T = ModulationTargets;

/** Calls `visit (targetIndex, field)` for every modulatable effect field. */
template <typename Rack, typename Visit>
void forEachEffectField (Rack& rack, Visit&& visit) noexcept
{
    // Rack is deduced as const when writing targets and mutable when reading them, which lets this
    // one list serve both. A field added here takes part in both directions at once.
    visit (T::delayTime, rack.delay.timeMs);
    visit (T::delayFeedback, rack.delay.feedbackPercent);
    visit (T::delayMix, rack.delay.mixPercent);
    visit (T::delayDrift, rack.delay.driftPercent);
    visit (T::delayRate, rack.delay.driftRatePercent);
    visit (T::delayColour, rack.delay.driftColourPercent);
    visit (T::reverbMix, rack.reverb.mix);
    visit (T::reverbDecay, rack.reverb.decaySeconds);
    visit (T::reverbDrift, rack.reverb.drift);
    visit (T::reverbSize, rack.reverb.size);
    visit (T::reverbTone, rack.reverb.toneHz);
    visit (T::reverbDamping, rack.reverb.dampingHz);
    visit (T::reverbPreDelay, rack.reverb.preDelayMs);
    visit (T::satDrive, rack.saturation.drive);
    visit (T::satTone, rack.saturation.tone);
    visit (T::satMix, rack.saturation.mix);
    visit (T::satOutput, rack.saturation.outputDb);
    visit (T::lofiDrift, rack.loFi.drift);
    visit (T::lofiMix, rack.loFi.mix);
    visit (T::lofiRate, rack.loFi.rate);
    visit (T::lofiSpread, rack.loFi.spread);
    visit (T::lofiColour, rack.loFi.colour);
    visit (T::modRate, rack.modulation.rateHz);
    visit (T::modDepth, rack.modulation.depth);
    visit (T::modMix, rack.modulation.mix);
    visit (T::fluxTime, rack.modulation.fluxTime);
    visit (T::modFeedback, rack.modulation.feedback);
    visit (T::fluxDrive, rack.modulation.fluxDrive);
}
} // namespace

void writeEffectTargets (ModulationTargets& targets, const fx::RackParameters& rack, float masterGain) noexcept
{
    forEachEffectField (rack, [&targets] (std::size_t index, const float& field) noexcept { targets[index] = field; });
    // The master gain has no field in the table, so it is passed separately.
    targets[T::masterGain] = masterGain;
}

void readEffectTargets (fx::RackParameters& rack, const ModulationTargets& targets) noexcept
{
    // Rack fields outside the table keep their values, and the master gain is not handed back
    // here.
    forEachEffectField (rack, [&targets] (std::size_t index, float& field) noexcept { field = targets[index]; });
}

} // namespace vornith::dsp::mod

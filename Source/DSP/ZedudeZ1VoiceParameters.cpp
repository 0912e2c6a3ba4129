// Parameter sanitising and application, envelope hand-over, the unison copy
// targets and which envelopes need advancing.

#include "DSP/ZedudeZ1Voice.h"

#include "DSP/Common/DspMath.h"
#include "DSP/Common/ParameterLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vornith::dsp
{
namespace
{
using parameters::parameter;

// The voice holds every value to its parameter's range (in the record's units)
// and takes the parameter's stored default for one that is not a number.
constexpr auto semitonesRange = parameters::semitones;
constexpr auto fineCentsRange = parameter ("osc1.fine").bounds;
constexpr auto spreadRange = parameter ("osc1.spread").bounds;
constexpr auto cutoffRange = parameters::audibleHz;
constexpr auto resonanceRange = parameter ("filter.resonance").bounds;
constexpr auto driveRange = parameters::filterDriveDb;
constexpr auto envelopeAmountRange = parameters::envelopeAmountPercent;
constexpr auto filter3DriveRange = parameter ("filter3.drive").bounds;
constexpr auto envelopeTimesRange = parameters::envelopeSeconds;
constexpr auto sustainRange = parameter ("amp.sustain").bounds;
constexpr auto curveRange = parameters::curvature;

constexpr double hz (float value) noexcept { return static_cast<double> (value); }

bool sameRowPitchAndLevel (const OscillatorRow& a, const OscillatorRow& b) noexcept
{
    return a.type == b.type && a.octave == b.octave && a.semitone == b.semitone
        && a.fineCents == b.fineCents && a.level == b.level;
}
} // namespace

EnvelopeParameters ZedudeZ1Voice::sanitizeEnvelope (const EnvelopeParameters& e) noexcept
{
    EnvelopeParameters s;
    s.attack = sanitiseTo (e.attack, envelopeTimesRange, 0.0f);
    s.decay = sanitiseTo (e.decay, envelopeTimesRange, 0.0f);
    s.sustain = sanitiseTo (e.sustain, sustainRange, 0.0f);
    s.release = sanitiseTo (e.release, envelopeTimesRange, 0.0f);
    s.attackCurve = sanitiseTo (e.attackCurve, curveRange, 0.0f);
    s.decayCurve = sanitiseTo (e.decayCurve, curveRange, 0.0f);
    s.releaseCurve = sanitiseTo (e.releaseCurve, curveRange, 0.0f);
    return s;
}

ZedudeZ1Parameters ZedudeZ1Voice::sanitizeParameters (const ZedudeZ1Parameters& in) const noexcept
{
    ZedudeZ1Parameters p = in;
    for (auto& row : p.rows)
    {
        row.type = clampTo (row.type, parameter ("osc1.type").bounds);
        row.octave = clampTo (row.octave, parameter ("osc1.octave").bounds);
        row.semitone = sanitiseTo (row.semitone, semitonesRange, 0.0);
        row.fineCents = sanitiseTo (row.fineCents, fineCentsRange, 0.0);
        row.pan = sanitise (row.pan, -1.0, 1.0, 0.0);
        row.copies = std::clamp (row.copies, 1, (int) copyCount);
        row.unison = sanitise (row.unison, 0.0, 1.0, 0.0);
        row.spread = sanitiseTo (row.spread, spreadRange, 0.0);
        row.level = sanitise (row.level, 0.0, maximumRowLevel, 0.0);
        row.rowMode = std::clamp (row.rowMode, 0, 2);
        row.wavetable = clampTo (row.wavetable, parameter ("osc1.wavetable.table").bounds);
        row.wavetablePosition = sanitise (row.wavetablePosition, 0.0f, 1.0f, 0.0f);
    }

    p.drift = sanitise (p.drift, 0.0, 1.0, 0.0);
    p.driftRate = sanitise (p.driftRate, 0.0, 1.0, 0.5);
    p.glideSeconds = sanitise (p.glideSeconds, 0.0, 2.0, 0.0);
    for (auto& seconds : p.oscillatorGlide)
        seconds = sanitise (seconds, 0.0, 2.0, 0.0);

    p.filterFrequency = sanitiseTo (p.filterFrequency, cutoffRange, hz (parameter ("filter.frequency").defaultValue));
    p.filter2Frequency = sanitiseTo (p.filter2Frequency, cutoffRange, hz (parameter ("filter2.frequency").defaultValue));
    p.filterResonance = sanitiseTo (p.filterResonance, resonanceRange, 0.0);
    p.filter2Resonance = sanitiseTo (p.filter2Resonance, resonanceRange, 0.0);
    p.filterDrive = sanitiseTo (p.filterDrive, driveRange, 0.0);
    p.filter2Drive = sanitiseTo (p.filter2Drive, driveRange, 0.0);
    p.filterEnvAmount = sanitiseTo (p.filterEnvAmount, envelopeAmountRange, 0.0);
    p.filter2EnvAmount = sanitiseTo (p.filter2EnvAmount, envelopeAmountRange, 0.0);
    p.filter3EnvAmount = sanitiseTo (p.filter3EnvAmount, envelopeAmountRange, 0.0);
    p.filterModel = clampTo (p.filterModel, parameter ("filter.mode").bounds);
    p.filter2Model = clampTo (p.filter2Model, parameter ("filter2.mode").bounds);
    for (auto& feeds : p.oscillatorFilterB)
        feeds = feeds > 0 ? 1 : 0;
    p.filter3Mode = clampTo (p.filter3Mode, parameter ("filter3.mode").bounds);
    p.filter3Frequency = sanitiseTo (p.filter3Frequency, cutoffRange, hz (parameter ("filter3.frequency").defaultValue));
    p.filter3Resonance = sanitise (p.filter3Resonance, 0.0, 1.0, 0.0); // a fraction here, a percentage as a parameter
    p.filter3Drive = sanitiseTo (p.filter3Drive, filter3DriveRange, 0.0);

    for (auto* e : { &p.ampEnvelope, &p.filterEnvelope, &p.filter2Envelope, &p.filter3Envelope, &p.auxEnvelope, &p.aux2Envelope })
        *e = sanitizeEnvelope (*e);
    for (std::size_t f = 0; f < 3; ++f)
        p.envSource (f) = clampTo (p.envSource (f), parameter ("filter.env.source").bounds);
    return p;
}

void ZedudeZ1Voice::setParameters (const ZedudeZ1Parameters& p) noexcept
{
    applyValidatedParameters (sanitizeParameters (p), true);
}

void ZedudeZ1Voice::setModulatedParameters (const ZedudeZ1Parameters& p) noexcept
{
    // The processor hands every voice its record each block, mostly unchanged.
    if (modulatedRecordStillApplied (p))
        return;
    // The processor's record is already in range, so for it this is the level
    // cap alone; anything else (NaN, infinities, out-of-range counts and
    // indices) must still never reach a division or an array index.
    applyValidatedParameters (sanitizeParameters (p), false);
    appliedModulatedRecord = p;
    appliedModulatedRecordValid = true;
    appliedModulatedRecordHasNaN = ! (p == p);
    appliedModulatedNoteActive = noteActive;
    appliedModulatedLightCpuMode = lightCpuMode;
}

bool ZedudeZ1Voice::modulatedRecordStillApplied (const ZedudeZ1Parameters& record) const noexcept
{
    // Applying a record again only re-does what it did, unless the voice
    // started or ended its note, changed its CPU quality, or has a fade,
    // glide or waiting filter model request that the application steps
    // into. Any other application (or a reset) forgets the record.
    return appliedModulatedRecordValid && appliedModulatedNoteActive == noteActive
        && appliedModulatedLightCpuMode == lightCpuMode && controlsAtRest() && sameAsAppliedRecord (record);
}

bool ZedudeZ1Voice::sameAsAppliedRecord (const ZedudeZ1Parameters& record) const noexcept
{
    // The processor hands over the same bytes block after block: one wide
    // comparison of them settles it. Every byte of a record is a field (the
    // record has no padding, whose bytes nothing defines), so equal bytes are
    // equal fields unless a field is NaN (which equals nothing), and the
    // applied record's NaNs are known; different bytes (a changed record, or
    // only a zero's sign) take the field-by-field comparison.
    static_assert (std::is_trivially_copyable_v<ZedudeZ1Parameters> && everyByteIsAField<ZedudeZ1Parameters>());
    if (! appliedModulatedRecordHasNaN && std::memcmp (&record, &appliedModulatedRecord, sizeof (record)) == 0)
        return true;
    return record == appliedModulatedRecord;
}

//==============================================================================
void ZedudeZ1Voice::handOverFilterEnvelopes (const ZedudeZ1Parameters& p, std::array<bool, 6>& changed) noexcept
{
    // A filter that switches to filter envelope 2 or 3 while that envelope is
    // idle (nothing advances it) takes over the running state of the envelope
    // it used before, so its cutoff continues from where it was.
    for (std::size_t f = 0; f < 3; ++f)
    {
        const auto from = parameters.envSource (f);
        const auto to = p.envSource (f);
        if (from == to || from < 1 || from > 5 || (to != 2 && to != 3))
            continue;
        if (envelopeAdvancing[(std::size_t) to - 2])
            continue;
        envelopes[(std::size_t) to] = envelopes[(std::size_t) from];
        changed[(std::size_t) to] = true;
    }
}

bool ZedudeZ1Voice::applyRowParameters (const ZedudeZ1Parameters& p, bool force) noexcept
{
    bool copyTargetsDirty = false;
    for (std::size_t r = 0; r < rowCount; ++r)
    {
        const auto& row = p.rows[r];
        const auto& old = parameters.rows[r];

        if (force || row.rowMode != old.rowMode || row.wavetable != old.wavetable
            || row.wavetablePosition != old.wavetablePosition)
        {
            for (std::size_t k = 0; k < copyCount; ++k)
            {
                auto& table = wavetableOscillators[k][r];
                table.setTable ((WavetableOscillator::Table) row.wavetable);
                table.setPosition (row.wavetablePosition);
                oscillators[k].setRowWavetable (r, &table, row.rowMode == 1);
                oscillators[k].setRowOneShot (r, &oneShotPlayers[k][r], row.rowMode == 2);
            }
        }
        if (force || row.pan != old.pan)
            panGains (row.pan, panLeft[r], panRight[r]);
        if (force || ! sameRowPitchAndLevel (row, old))
            tembra_v2::Oscillator::setRowParametersBatch (oscillators.data(), copyCount, r,
                                                           { row.type, row.octave, row.semitone, row.fineCents,
                                                             row.level });
        if (force || row.copies != old.copies || row.unison != old.unison || row.spread != old.spread)
            copyTargetsDirty = true;
    }
    return copyTargetsDirty;
}

void ZedudeZ1Voice::resolveFilterModels (ZedudeZ1Parameters& p, const ZedudeZ1Parameters& stored) noexcept
{
    int model1 = p.filterVintage ? 0 : std::clamp (p.filterModel, 0, 2);
    int model2 = p.filter2Vintage ? 0 : std::clamp (p.filter2Model, 0, 2);
    // Only one Polivoks runs at a time: the filter that already had one keeps it.
    if (model1 != 0 && model2 != 0)
    {
        if (stored.filterModel == 0 && stored.filter2Model > 0)
            model1 = 0;
        else
            model2 = 0;
    }
    p.filterModel = model1;
    p.filter2Model = model2;
}

void ZedudeZ1Voice::applyValidatedParameters (const ZedudeZ1Parameters& in, bool force) noexcept
{
    appliedModulatedRecordValid = false;
    ZedudeZ1Parameters p = in;
    std::array<bool, 6> envelopeChanged {};
    envelopeChanged[0] = force || ! (p.ampEnvelope == parameters.ampEnvelope);
    envelopeChanged[1] = force || ! (p.filterEnvelope == parameters.filterEnvelope);
    if (envelopeChanged[0])
        envelopes[0].setParameters (toAmpEnvelopeParameters (p.ampEnvelope));
    if (envelopeChanged[1])
        envelopes[1].setParameters (toAmpEnvelopeParameters (p.filterEnvelope));

    handOverFilterEnvelopes (p, envelopeChanged);

    const EnvelopeParameters* const laterBlocks[4] { &p.filter2Envelope, &p.filter3Envelope, &p.auxEnvelope, &p.aux2Envelope };
    const EnvelopeParameters* const storedBlocks[4] { &parameters.filter2Envelope, &parameters.filter3Envelope,
                                                      &parameters.auxEnvelope, &parameters.aux2Envelope };
    for (std::size_t i = 0; i < 4; ++i)
        if (force || envelopeChanged[i + 2] || ! (*laterBlocks[i] == *storedBlocks[i]))
            envelopes[i + 2].setParameters (toAmpEnvelopeParameters (*laterBlocks[i]));

    const bool copyTargetsDirty = applyRowParameters (p, force);

    if (force || p.drift != parameters.drift)
        for (auto& copy : oscillators)
            copy.setDriftDepth (p.drift);
    if (force || p.driftRate != parameters.driftRate)
    {
        const double scale = driftTimeScaleFor (p.driftRate);
        for (auto& copy : oscillators)
            copy.setDriftTimeScale (scale);
    }

    resolveFilterModels (p, parameters);
    parameters = p;
    parametersRevision = parametersRevision == UINT32_MAX ? 1 : parametersRevision + 1;
    refreshEnvelopeCutoffs();
    refreshEnvelopeAdvancing();
    refreshRowRoutes();

    if (prepared)
        applyFilterSectionParameters();

    if (copyTargetsDirty)
        updateCopyTargets (! noteActive);
    else if (! noteActive)
        updateCopyTargets (true);
}

//==============================================================================
void ZedudeZ1Voice::refreshEnvelopeAdvancing() noexcept
{
    const auto source = [this] (std::size_t filter) { return parameters.envSource (filter); };
    const auto& need = filterPathNeededFlags;
    const auto drivenByNeededPath = [&] (std::int32_t envelope)
    {
        for (std::size_t f = 0; f < 3; ++f)
            if (need[f] && source (f) == envelope)
                return true;
        return false;
    };
    envelopeAdvancing[0] = source (1) == 2 || (source (0) == 2 && need[0]) || (source (2) == 2 && need[2]);
    envelopeAdvancing[1] = drivenByNeededPath (3) || parameters.filter3EnvelopeInUse;
    envelopeAdvancing[2] = drivenByNeededPath (4) || parameters.auxEnvelopeInUse;
    envelopeAdvancing[3] = drivenByNeededPath (5) || parameters.aux2EnvelopeInUse;
}

//==============================================================================
void ZedudeZ1Voice::computeRowCopyTargets (std::size_t r, std::size_t cap) noexcept
{
    const auto& row = parameters.rows[r];
    const int d = std::clamp (row.copies, 1, (int) copyCount);
    const double u = std::isfinite (row.unison) ? std::clamp (row.unison, 0.0, 1.0) : 0.0;
    const double s = std::isfinite (row.spread) ? std::clamp (row.spread, 0.0, 50.0) : 0.0;
    const int n = std::min (d, (int) cap);

    double h = 1.0 / (1.0 + u * (n - 1));
    if (lightCpuMode && d > (int) cap && s > 0.0)
    {
        // Fewer copies than asked for: keep the row's power (uncorrelated
        // copies) equal to that of all of them at full quality.
        const auto powerFactor = [u] (int count)
        {
            return std::sqrt ((count - 1) * u * u + 1.0) / ((count - 1) * u + 1.0);
        };
        h *= powerFactor (d) / powerFactor (n);
    }

    const int m = std::clamp (n, 1, (int) copyCount) - 1;
    auto& gain = copyGainTarget[r];
    auto& pitch = copyPitchTarget[r];
    gain.fill (0.0);
    pitch.fill (0.0);
    gain[0] = h;
    pitch[0] = d >= 2 ? -s * u : 0.0;
    for (int k = 1; k < n; ++k)
    {
        gain[(std::size_t) k] = h * u;
        pitch[(std::size_t) k] = s * u * (2.0 * k / m - 1.0);
    }

    double sum = 0.0;
    for (const double g : gain)
        sum += std::abs (g);
    rowGainSum[r] = std::max (1.0, sum);
    for (std::size_t k = 0; k < copyCount; ++k)
        copyMixGain[r][k] = gain[k] / rowGainSum[r];
}

void ZedudeZ1Voice::applyCopySilenceAndOffsets() noexcept
{
    for (std::size_t k = 0; k < copyCount; ++k)
    {
        bool silent = true;
        for (std::size_t r = 0; r < rowCount; ++r)
            silent = silent && copyGain[r][k] == 0.0 && copyGainTarget[r][k] == 0.0;
        oscillators[k].setCopySilent (silent);
        if (! copyTargetsMoving)
            for (std::size_t r = 0; r < rowCount; ++r)
                oscillators[k].setRowCopyPitchOffsetCents (r, copyPitchCents[r][k]);
    }
}

void ZedudeZ1Voice::updateCopyTargets (bool immediate) noexcept
{
    const std::size_t cap = lightCpuMode ? lightCopyCount : copyCount;
    for (std::size_t r = 0; r < rowCount; ++r)
        computeRowCopyTargets (r, cap);

    if (immediate)
    {
        copyGain = copyGainTarget;
        copyPitchCents = copyPitchTarget;
        copyTargetsMoving = false;
    }
    else
    {
        copyTargetsMoving = copyGain != copyGainTarget || copyPitchCents != copyPitchTarget;
    }
    applyCopySilenceAndOffsets();
}

void ZedudeZ1Voice::settleCopyTargetsIfArrived() noexcept
{
    // The one-pole never lands exactly; once every value is within a hair of
    // its target the glide ends on the target and the fixed mix gains return.
    constexpr double gainTolerance = 1.0e-9;
    constexpr double centsTolerance = 1.0e-7;
    for (std::size_t r = 0; r < rowCount; ++r)
        for (std::size_t k = 0; k < copyCount; ++k)
            if (std::abs (copyGain[r][k] - copyGainTarget[r][k]) > gainTolerance
                || std::abs (copyPitchCents[r][k] - copyPitchTarget[r][k]) > centsTolerance)
                return;

    copyGain = copyGainTarget;
    copyPitchCents = copyPitchTarget;
    copyTargetsMoving = false;
    applyCopySilenceAndOffsets();
}
} // namespace vornith::dsp

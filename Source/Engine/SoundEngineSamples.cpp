/*
 * Brings new sample sets and wavetables into use on the audio thread and picks the sample for each
 * note. adoptSampleBundles first tries to release the previous sets, then takes over waiting ones
 * and caches their raw pointers for the voices. Those pointers own nothing, so a previous set is
 * released only once no voice reads from it. selectOneShotForNote records the slot each voice
 * took, which a later adoption and publishOneShotPlayheads read back.
 */
#include "Engine/SoundEngine.h"

#include <algorithm>

// One-shot samples and custom wavetables on the audio road: the adoption of
// new sets, their retirement, the round-robin choice at every note start and
// the playheads the editor shows.

namespace vornith::engine
{
namespace
{
using vornith::state::OneShotBundle;

constexpr std::size_t laneCount = OneShotBundle::laneCount;
} // namespace

// A lane out of range gives -1, the same value publishOneShotPlayheads stores when nothing plays
// in a lane.
double SoundEngine::oneShotPlayheadPositionOf (std::size_t lane) const noexcept
{
    return lane < laneCount ? oneShotPlayheadPosition[lane].load (std::memory_order_relaxed) : -1.0;
}

unsigned int SoundEngine::oneShotPlayheadSlotOf (std::size_t lane) const noexcept
{
    return lane < laneCount ? (unsigned int) oneShotPlayheadSlot[lane].load (std::memory_order_relaxed) : 0u;
}

//==============================================================================
// Audio thread

void SoundEngine::adoptSampleBundles() noexcept
{
    retireOneShotAudioSources();
    retireWavetableAudioSources();

    if (const auto* tables = wavetableState.beginAudioAdoption())
    {
        for (std::size_t lane = 0; lane < laneCount; ++lane)
            adoptedWavetables[lane] = tables->assets[lane].wavetable.get();
        for (auto& voice : voices)
            voice.setCustomWavetables (adoptedWavetables);
        // Committed only after every voice has been given the new tables; the one-shot set below
        // keeps the same order.
        wavetableState.commitAudioAdoption();
    }

    if (const auto* set = oneShotState.beginAudioAdoption())
    {
        adoptedOneShotBundle = set;
        for (std::size_t lane = 0; lane < laneCount; ++lane)
            adoptedOneShotSamples[lane] = set->assets[lane].sample.get();
        // The old positions were counted against the old set's sizes and could lie past the end of
        // the new one.
        oneShotRoundRobin.fill (0);

        for (std::size_t v = 0; v < (std::size_t) numVoices; ++v)
        {
            std::array<const vornith::dsp::oneshot::Sample*, laneCount> samples {};
            for (std::size_t lane = 0; lane < laneCount; ++lane)
            {
                auto& slot = voiceOneShotSlot[v][lane];
                // Wraps a voice's old slot into the new set: slot 3 in a lane that now has 2
                // choices becomes 1. The count is at least 1, so the modulo never divides by zero.
                slot %= oneShotChoiceCount (lane);
                samples[lane] = oneShotChoice (lane, slot);
            }
            voices[v].setOneShotSamples (samples);
        }
        oneShotState.commitAudioAdoption();
    }
}

// Counts the lane's main sample plus its variations: three variations give 4 choices, slots 0 to
// 3. Without a set or a main sample the answer is still 1, because callers divide by it.
std::uint64_t SoundEngine::oneShotChoiceCount (std::size_t lane) const noexcept
{
    if (adoptedOneShotBundle == nullptr || adoptedOneShotSamples[lane] == nullptr)
        return 1;
    return 1 + (std::uint64_t) adoptedOneShotBundle->roundRobin[lane].size();
}

// Slot 0 is the main sample and slot n is variation n - 1; a slot past the last variation falls
// back to the main sample.
const vornith::dsp::oneshot::Sample* SoundEngine::oneShotChoice (std::size_t lane,
                                                                             std::uint64_t slot) const noexcept
{
    if (adoptedOneShotBundle == nullptr)
        return nullptr;
    const auto& variations = adoptedOneShotBundle->roundRobin[lane];
    if (slot == 0 || slot > variations.size())
        return adoptedOneShotSamples[lane];
    return variations[(std::size_t) slot - 1].sample.get();
}

// Compares addresses, so a sample shared by the old and the new set is recognised. A lane without
// a main sample is skipped with its variations, just as oneShotChoiceCount offers no variations
// there.
bool SoundEngine::adoptedSetHoldsSample (const vornith::dsp::oneshot::Sample* sample) const noexcept
{
    if (adoptedOneShotBundle == nullptr)
        return false;
    for (std::size_t lane = 0; lane < laneCount; ++lane)
    {
        if (adoptedOneShotBundle->assets[lane].sample == nullptr)
            continue;
        if (adoptedOneShotBundle->assets[lane].sample.get() == sample)
            return true;
        for (const auto& variation : adoptedOneShotBundle->roundRobin[lane])
            if (variation.sample.get() == sample)
                return true;
    }
    return false;
}

// Releases the previous set as a whole or not at all. One sample still being read ends the
// attempt, and the next adoptSampleBundles call tries again.
void SoundEngine::retireOneShotAudioSources() noexcept
{
    const auto* previous = oneShotState.previousAudioBundle();
    if (previous == nullptr)
        return;

    // Voices first let go of players that have stopped, or a finished note would keep the old set
    // in use.
    for (auto& voice : voices)
        voice.retireInactiveOneShots();

    const auto stillRead = [this] (const vornith::dsp::oneshot::Sample* sample)
    {
        // A sample the adopted set also holds does not keep the previous set waiting, even while a
        // voice plays it.
        if (sample == nullptr || adoptedSetHoldsSample (sample))
            return false;
        return std::any_of (voices.begin(), voices.end(),
                            [sample] (const auto& voice) { return voice.referencesOneShotSample (sample); });
    };

    for (std::size_t lane = 0; lane < laneCount; ++lane)
    {
        if (previous->assets[lane].sample == nullptr)
            continue;
        if (stillRead (previous->assets[lane].sample.get()))
            return;
        for (const auto& variation : previous->roundRobin[lane])
            if (stillRead (variation.sample.get()))
                return;
    }
    oneShotState.releasePreviousAudioBundle();
}

void SoundEngine::retireWavetableAudioSources() noexcept
{
    for (auto& voice : voices)
        voice.retireInactiveCustomWavetables();

    const auto* previous = wavetableState.previousAudioBundle();
    if (previous == nullptr)
        return;

    for (std::size_t lane = 0; lane < laneCount; ++lane)
    {
        const auto* table = previous->assets[lane].wavetable.get();
        // A table that is also adopted, in whichever lane, does not hold back the release; only
        // one found solely in the previous set is looked for in the voices.
        if (table == nullptr || std::find (adoptedWavetables.begin(), adoptedWavetables.end(), table) != adoptedWavetables.end())
            continue;
        if (std::any_of (voices.begin(), voices.end(),
                         [table] (const auto& voice) { return voice.referencesCustomWavetable (table); }))
            return;
    }
    wavetableState.releasePreviousAudioBundle();
}

void SoundEngine::selectOneShotForNote (int voice) noexcept
{
    // The mask keeps the index in range provided numVoices is a power of two.
    const auto v = (std::size_t) (voice & (numVoices - 1));
    // Stamps rise with every note start, so the playhead display can tell which voice started
    // last.
    voiceStartStamp[v] = ++voiceStartCounter;
    if (adoptedOneShotBundle == nullptr)
        return;

    bool anyRoundRobin = false;
    std::array<const vornith::dsp::oneshot::Sample*, laneCount> samples {};
    for (std::size_t lane = 0; lane < laneCount; ++lane)
    {
        const auto count = oneShotChoiceCount (lane);
        anyRoundRobin = anyRoundRobin || count > 1;
        const auto index = oneShotRoundRobin[lane];
        voiceOneShotSlot[v][lane] = index;
        // With three choices successive notes take slots 0, 1, 2 and 0 again. Each lane steps on
        // at every note, whether or not its row is playing samples.
        oneShotRoundRobin[lane] = (index + 1) % count;
        samples[lane] = oneShotChoice (lane, index);
    }

    // Without variations the voices already hold the right samples from the adoption, so nothing
    // needs setting.
    if (anyRoundRobin)
        voices[v].setOneShotSamples (samples);
}

// Shows one playhead per lane, that of the latest started voice still running a one-shot there.
// Voices that fail a check are passed over, so an older note still sounding can take the display
// back.
void SoundEngine::publishOneShotPlayheads() noexcept
{
    for (std::size_t lane = 0; lane < laneCount; ++lane)
    {
        double position = -1.0;
        std::int32_t slot = 0;
        std::uint64_t bestStamp = 0;

        for (std::size_t v = 0; v < (std::size_t) numVoices; ++v)
        {
            const auto& voice = voices[v];
            if (! voiceNoteActive[v] || voice.isIdle() || voice.getParameters().rows[lane].rowMode != 2)
                continue;
            if (v > 0 && voiceStartStamp[v] < bestStamp)
                continue;

            const auto& player = voice.oneShotPlayer (0, lane);
            const auto& cursor = player.getCursor();
            if (! player.isPlaying() || cursor.sample == nullptr)
                continue;

            // A looping cursor always counts. Otherwise one moving forwards must still be before
            // its end, and one moving backwards still after its start.
            const bool inRange = cursor.loopMode != 0
                              || (cursor.direction > 0 ? cursor.position < cursor.end : cursor.start < cursor.position);
            if (! inRange || cursor.lastIndex == 0)
                continue;

            // Position as a share of the sample: 12000 of a last index of 48000 gives 0.25. A last
            // index of 0 was skipped above because it would divide by zero.
            position = std::clamp (cursor.position / (double) cursor.lastIndex, 0.0, 1.0);
            slot = (std::int32_t) voiceOneShotSlot[v][lane];
            bestStamp = voiceStartStamp[v];
        }

        oneShotPlayheadSlot[lane].store (slot, std::memory_order_relaxed);
        oneShotPlayheadPosition[lane].store (position, std::memory_order_relaxed);
    }
}

void SoundEngine::resetOneShotSelection() noexcept
{
    oneShotRoundRobin.fill (0);
    voiceStartStamp.fill (0);
    // Counter and stamps go back to zero together; otherwise new notes would rank behind the
    // stamps of old ones.
    voiceStartCounter = 0;
    for (std::size_t lane = 0; lane < laneCount; ++lane)
    {
        oneShotPlayheadPosition[lane].store (-1.0, std::memory_order_relaxed);
        oneShotPlayheadSlot[lane].store (0, std::memory_order_relaxed);
    }
}
} // namespace vornith::engine

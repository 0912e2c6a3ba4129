#include "Engine/PolyGlide.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Poly glide: in POLY every note starts on its own voice, so a voice has no
// previous note of its own to glide from. The notes that start together form
// a chord; each is matched by pitch rank to a note of the previous chord and
// glides from it, so a chord change slides voice by voice (lowest to lowest,
// highest to highest, the rest spread evenly). Notes starting within 30 ms of
// a chord's first note still belong to that chord.

namespace vornith::engine
{
namespace
{
using vornith::model::TraceKind;

constexpr std::uint64_t noPreparedTime = std::numeric_limits<std::uint64_t>::max();

double noteFrequency (int note) noexcept
{
    return 440.0 * std::exp2 ((double) (note - 69) / 12.0);
}

bool startsNote (const vornith::model::TraceEvent& event) noexcept
{
    return event.kind == TraceKind::StartFree || event.kind == TraceKind::StartSteal;
}

/** Chord notes are ranked by pitch; the channel, serial and voice make every
    key distinct, so the order never depends on the sort. */
template <typename Note>
bool ranksBelow (const Note& a, const Note& b) noexcept
{
    if (a.note != b.note)
        return a.note < b.note;
    if (a.channel != b.channel)
        return a.channel < b.channel;
    if (a.serial != b.serial)
        return a.serial < b.serial;
    return a.voice < b.voice;
}
} // namespace

PolyGlide::PolyGlide (const RuntimeParameterReader::CellLookup& cells, const SoundingVoices& soundingVoices)
    : polyGlideCell (cells ("voice.poly.glide")),
      sounding (soundingVoices)
{
}

void PolyGlide::setPolyGlideWindow (double rate) noexcept
{
    const auto samples = std::llround (0.03 * rate);
    polyGlide.window = (std::uint32_t) std::clamp<long long> (samples, 1, std::numeric_limits<std::uint32_t>::max());
}

void PolyGlide::updatePolyGlideLatch() noexcept
{
    bool enabled = false;
    if (polyGlideCell != nullptr)
    {
        const float value = polyGlideCell->load (std::memory_order_relaxed);
        enabled = std::isfinite (value) && value >= 0.5f;
    }

    if (enabled != polyGlide.latched)
    {
        clearPolyGlideState();
        polyGlide.latched = enabled;
    }
    polyGlide.lastPreparedTime = noPreparedTime;
}

void PolyGlide::clearPolyGlideState() noexcept
{
    const auto latched = polyGlide.latched;
    const auto window = polyGlide.window;
    polyGlide = {};
    polyGlide.latched = latched;
    polyGlide.window = window;
    polyGlide.lastPreparedTime = noPreparedTime;
}

void PolyGlide::recordPolyGlideDestination (const vornith::model::TraceEvent& event) noexcept
{
    seedPolyGlideDestination (event.voiceIndex, event.note, event.channel, event.voiceId, event.sampleTime);
}

void PolyGlide::seedPolyGlideDestination (unsigned long voice, int note, int channel,
                                                      std::uint32_t serial, std::uint64_t time) noexcept
{
    if (voice > 7 || ! polyGlide.latched)
        return;

    if (! polyGlide.groupTimeValid)
    {
        polyGlide.groupTimeValid = true;
        polyGlide.groupTime = time;
    }

    note = std::clamp (note, 0, 127);
    channel = std::clamp (channel, 1, 16);
    const double f = noteFrequency (note);

    auto& destinations = polyGlide.destinations;
    const auto count = (std::size_t) polyGlide.destinationCount;
    auto* entry = std::find_if (destinations.begin(), destinations.begin() + (std::ptrdiff_t) count,
                                [voice] (const PolyGlideNote& d) { return d.voice == voice; });

    if (entry == destinations.begin() + (std::ptrdiff_t) count)
    {
        if (count >= destinations.size())
            return; // a chord keeps at most eight destinations
        entry = &destinations[count];
        entry->voice = (std::uint8_t) voice;
        ++polyGlide.destinationCount;
    }

    entry->frequency = { f, f, f };
    entry->serial = serial;
    entry->channel = (std::uint8_t) channel;
    entry->note = (std::uint8_t) note;
    entry->valid = true;
}

void PolyGlide::preparePolyGlideEventGroup (const vornith::model::TraceEvent* events, std::size_t count,
                                                        unsigned long index) noexcept
{
    if (index >= count || ! polyGlide.latched)
        return;

    const auto& first = events[index];
    if (! startsNote (first) || first.note > 127 || first.sampleTime == polyGlide.lastPreparedTime)
        return;

    const auto t = first.sampleTime;
    polyGlide.lastPreparedTime = t;
    for (auto& origin : polyGlide.voiceOrigins)
        origin = {};

    const bool sameChord = polyGlide.groupTimeValid && polyGlide.groupTime <= t
                        && t - polyGlide.groupTime <= polyGlide.window;
    if (! sameChord)
        beginPolyGlideChord (t);

    // The notes starting at this time stamp, ranked by pitch.
    std::array<PolyGlideNote, numVoices> fresh {};
    std::size_t k = 0;
    for (auto i = (std::size_t) index; i < count && events[i].sampleTime == t; ++i)
    {
        const auto& event = events[i];
        if (event.kind == TraceKind::AllNotesOff || event.kind == TraceKind::AllSoundOff)
            break;
        if (! startsNote (event) || event.note > 127 || event.voiceIndex > 7)
            continue;

        const double f = noteFrequency (event.note);
        auto* entry = std::find_if (fresh.begin(), fresh.begin() + (std::ptrdiff_t) k,
                                    [&event] (const PolyGlideNote& n) { return n.voice == event.voiceIndex; });
        if (entry == fresh.begin() + (std::ptrdiff_t) k)
        {
            if (k >= fresh.size())
                continue;
            entry = &fresh[k++];
            entry->voice = event.voiceIndex;
        }
        entry->frequency = { f, f, f };
        entry->serial = event.voiceId;
        entry->channel = event.channel;
        entry->note = event.note;
        entry->valid = true;
    }

    assignPolyGlideOrigins (fresh, k);
}

void PolyGlide::beginPolyGlideChord (std::uint64_t time) noexcept
{
    auto& g = polyGlide;
    if (g.destinationCount > 0)
    {
        g.previousChord = g.destinations;
        g.previousCount = g.destinationCount;
    }
    g.origins = g.previousChord;
    g.originCount = g.previousCount;

    // A note of the previous chord still gliding continues from where it is.
    for (std::size_t u = 0; u < (std::size_t) g.originCount; ++u)
    {
        auto& origin = g.origins[u];
        const auto v = (std::size_t) origin.voice;
        if (v < (std::size_t) numVoices && sounding.noteActive[v] && sounding.traceSerial[v] == origin.serial)
            origin.frequency = sounding.voices[v].soundingFrequenciesHz();
    }

    std::sort (g.origins.begin(), g.origins.begin() + (std::ptrdiff_t) g.originCount,
               ranksBelow<PolyGlideNote>);
    g.originUsed.fill (false);
    g.destinations.fill (PolyGlideNote {});
    g.destinationCount = 0;
    g.groupTimeValid = true;
    g.groupTime = time;
}

void PolyGlide::assignPolyGlideOrigins (std::array<PolyGlideNote, numVoices>& fresh, std::size_t k) noexcept
{
    auto& g = polyGlide;
    const auto originCount = (std::size_t) g.originCount;
    if (k == 0 || originCount == 0)
        return;

    std::sort (fresh.begin(), fresh.begin() + (std::ptrdiff_t) k, ranksBelow<PolyGlideNote>);

    std::array<std::size_t, numVoices> free {};
    std::size_t m = 0;
    for (std::size_t u = 0; u < originCount; ++u)
        if (! g.originUsed[u])
            free[m++] = u;

    for (std::size_t j = 0; j < k; ++j)
    {
        std::size_t u = 0;
        if (k == 1)
        {
            // A single note takes the lowest origin still free; when all are
            // used, the chord's origins start over.
            if (m > 0)
                u = free[0];
            else
                g.originUsed.fill (false);
        }
        else if (m < k)
        {
            u = ((originCount - 1) * j + (k - 1) / 2) / (k - 1);
        }
        else
        {
            u = free[((k - 1) / 2 + j * (m - 1)) / (k - 1)];
        }

        g.originUsed[u] = true;
        const auto& note = fresh[j];
        g.voiceOrigins[(std::size_t) note.voice] = { g.origins[u].frequency, note.serial, true };
    }
}

const PolyGlide::PolyGlideOrigin* PolyGlide::polyGlideOriginFor (int voice,
                                                                                         std::uint32_t serial) const noexcept
{
    if (! polyGlide.latched || voice < 0 || voice >= numVoices)
        return nullptr;

    const auto& origin = polyGlide.voiceOrigins[(std::size_t) voice];
    return origin.valid && origin.serial == serial ? &origin : nullptr;
}
} // namespace vornith::engine

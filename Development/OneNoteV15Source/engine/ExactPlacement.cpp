/*
 * Places gestures one after another in a part, judging pitches against the harmony slices and the
 * notes already there. place first asks best for one pitch that holds for the whole gesture and
 * hands over to split when there is none. Because best reads part.notes, every placed note
 * restricts the later ones, and the order of the calls shapes the result. Notes that cannot be
 * placed end in an exception, not in silence.
 */
#include "engine/ExactPlacement.h"

#include "engine/PartTools.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tralvek::exact15
{
namespace
{
const char* const gateMessage = "V15 event capacity or finite gate";
const char* const polyphonyMessage = "V15 polyphony has no compatible register";

void writeNote15 (Part& part, int start, int end, int pitch, float velocity)
{
    // appendNote only returns false when the part is full, so capacity is checked here to turn a
    // lost note into an error.
    if (part.count >= maxNotes || start < 0 || end - start < 1 || end > maxPhraseTicks)
        throw std::runtime_error (gateMessage);
    appendNote (part, start, std::min (end - start, maxPhraseTicks - start), pitch, velocity);
}
} // namespace

bool Placement::best (int a, int b, int target, int& pitch) const
{
    bool busy[121] {};
    for (int i = 0; i < part.count; ++i)
    {
        const Note& n = part.notes[i];
        // Spans are half-open, so a note ending exactly at a leaves its pitch free. The widened
        // sum keeps start plus length from overflowing.
        if (n.start < b && a < (long long) n.start + n.length && n.pitch >= -60 && n.pitch <= 60)
            busy[n.pitch + 60] = true;
    }
    const std::size_t first = firstSliceEndingAfter (slices, a);
    bool found = false;
    long long bestCost = 0;
    for (int p = std::max (part.lo, -60); p <= std::min (part.hi, 60); ++p)
    {
        if (busy[p + 60])
            continue;
        bool admissible = true;
        long long cost = 0;
        for (std::size_t k = first; k < slices.size() && slices[k].start < b && admissible; ++k)
        {
            const auto& slice = slices[k];
            // One forbidding slice rules the pitch out for the whole span, however short their
            // overlap is.
            if (slice.allowed[p + 60] != 1 || slice.avoid[p + 60] != 0)
                admissible = false;
            else
                cost += (long long) slice.weight[p + 60] * (std::min (b, slice.end) - std::max (a, slice.start));
        }
        if (! admissible)
            continue;
        // Costs are per tick, so long and short spans weigh alike. With target 3, pitch -1 pays 5
        // * 4 + 5 = 25 a tick on top of its slice weights.
        cost += (long long) (5 * std::abs (p - target) + (p < 0 ? 5 : 0)) * (b - a);
        // Pitches are tried upward, so the lower one wins a tie. When nothing is admissible, pitch
        // keeps the caller's value.
        if (! found || cost < bestCost)
        {
            found = true;
            bestCost = cost;
            pitch = p;
        }
    }
    return found;
}

void Placement::place (const pattern15::Gesture& g)
{
    const float velocity = std::clamp ((float) g.velocity / 127.0f * 0.84f, 0.001f, 1.0f);
    int pitch = 0;
    if (part.lo <= part.hi && best (g.start, g.end, g.pitch, pitch))
    {
        writeNote15 (part, g.start, g.end, pitch, velocity);
        return;
    }
    split (g, velocity);
}

void Placement::split (const pattern15::Gesture& g, float velocity)
{
    // Cutting at each slice edge and note edge inside the gesture means neither the harmony nor
    // the set of busy pitches changes within a piece.
    std::vector<int> cuts { g.start, g.end };
    auto addInside = [&] (long long t)
    {
        if (t > g.start && t < g.end)
            cuts.push_back ((int) t);
    };
    for (const auto& slice : slices)
    {
        addInside (slice.start);
        addInside (slice.end);
    }
    for (int i = 0; i < part.count; ++i)
    {
        addInside (part.notes[i].start);
        addInside ((long long) part.notes[i].start + part.notes[i].length);
    }
    std::sort (cuts.begin(), cuts.end());
    cuts.erase (std::unique (cuts.begin(), cuts.end()), cuts.end());
    if (part.hi < part.lo)
        throw std::runtime_error (polyphonyMessage);
    int previous = -1;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k)
    {
        const int t0 = cuts[k], t1 = cuts[k + 1];
        // Aiming at the pitch of the piece before, not the gesture's own, keeps a split line from
        // jumping back and forth.
        const int target = previous >= 0 ? part.notes[previous].pitch : g.pitch;
        int pitch = 0;
        if (! best (t0, t1, target, pitch))
            throw std::runtime_error (polyphonyMessage);
        // A piece that continues the same pitch lengthens the last note, so a note starts only
        // where the pitch really changes. previous stays a valid index because notes are only
        // appended here.
        if (previous >= 0 && part.notes[previous].pitch == pitch
            && part.notes[previous].start + part.notes[previous].length == t0)
        {
            part.notes[previous].length = t1 - part.notes[previous].start;
            continue;
        }
        writeNote15 (part, t0, t1, pitch, velocity);
        previous = part.count - 1;
    }
}
} // namespace tralvek::exact15

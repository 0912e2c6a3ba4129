/*
 * Fills the scene's third part with a line built from one corpus motif and fitted to the harmony
 * of the scene's cells. pattern10 draws family, motif, style, rate and transposition;
 * collectPending tiles the motif over 15360 ticks and picks pitches from 0 to 36; pattern10 then
 * trims the sorted notes and appends them. The cells must be filled beforehand, because each onset
 * looks up its cell's mask. The order of the rng draws is part of the result.
 */
#include "engine/Versions.h"

#include "engine/Harmony.h"
#include "engine/PartTools.h"
#include "engine/SceneChecks.h"
#include "engine/data/Corpus10.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tralvek
{
namespace pattern10detail
{
struct Pending
{
    int start;
    int length;
    int pitch;
    float velocity;
    bool held;
};
} // namespace pattern10detail

namespace
{
using pattern10detail::Pending;

double chooseRate (const corpus10::Motif& motif, Rng& rng)
{
    std::vector<double> rates { 1.0 };
    if (motif.step >= 240 && motif.length >= 7680)
        rates.push_back (0.5);
    // Doubling is offered up to 7680 ticks because the stretched motif then still fits into 15360.
    // A motif of exactly 7680 with a step of 240 can get all three rates.
    if (motif.length <= 7680)
        rates.push_back (2.0);
    return rates[rng.pick ((std::uint32_t) rates.size())];
}

// Folds by octaves into 0..36, so 40 becomes 28 and -5 becomes 7. The range is wider than an
// octave, so the second loop cannot push a pitch below 0 again.
int registerBase (int pitch)
{
    while (pitch < 0)
        pitch += 12;
    while (pitch > 36)
        pitch -= 12;
    return pitch;
}

int choosePitch (std::uint32_t mask, bool passing, int target, const std::vector<Pending>& pending)
{
    int best = 0, bestCost = 0;
    bool found = false;
    for (int q = 0; q <= 36; ++q)
    {
        const bool eligible = maskHas (mask, q) || (passing && maskHas (naturalMinorMask, q));
        if (! eligible)
            continue;
        int cost = std::abs (q - target);
        // A leap of 20 or more from the note collected before costs 8 extra. With target 30 and
        // previous pitch 8, pitch 30 costs 8 but 27 costs only 3, so 27 wins if both are eligible.
        if (! pending.empty() && std::abs (q - pending.back().pitch) >= 20)
            cost += 8;
        // The strict comparison keeps the lower pitch on a tie.
        if (! found || cost < bestCost)
        {
            found = true;
            best = q;
            bestCost = cost;
        }
    }
    return best;
}

struct MotifPlan
{
    const corpus10::Motif* motif;
    double rate;
    int style;
    int transpose;
};

std::vector<Pending> collectPending (const Scene& scene, const MotifPlan& plan)
{
    const auto& m = *plan.motif;
    // The period is the loop's stride, so the scaled motif length must be at least 1 or the loop
    // would not advance.
    const int period = std::min ((int) (m.length * plan.rate), 15360);
    std::vector<Pending> pending;
    for (int o = 0; o < 15360; o += period)
        for (int i = 0; i < m.count; ++i)
        {
            const auto& note = m.notes[i];
            const int t = (int) (note.start * plan.rate) + o;
            if (t >= 15360)
                continue;
            const auto& cell = scene.cells[cellAt (scene, t)];
            const int nextStart = i + 1 < m.count ? m.notes[i + 1].start : m.length;
            // A note counts as held by its own length or by the space after it: with step 240,
            // from 480 ticks long or 720 ticks before the next start.
            const bool held = note.length >= 2 * m.step || nextStart - note.start >= 3 * m.step;
            // In the second half, style 3 thins the line by leaving out notes 2, 6, 10 and so on
            // of the motif, but not held notes or the last one.
            if (t >= 7680 && i > 0 && plan.style == 3 && ! held && i + 1 < m.count && i % 4 == 2)
                continue;
            // Folding comes after the transposition, so an octave up can cancel out: 30 + 12 = 42
            // folds back to 30, while 20 + 12 stays 32.
            const int base = registerBase (note.pitch + plan.transpose);
            int target = base;
            if (plan.style == 1 && held && base <= 24)
                target = base + 12;
            if (t >= 7680 && plan.style == 2 && held)
                target = cell.root + 12;
            // Short notes off the 960-tick grid may also use natural minor pitches outside the
            // cell's mask.
            const bool passing = t % 960 != 0 && ! held && note.length * plan.rate <= 480.0;
            const int pitch = choosePitch (cell.mask, passing, target, pending);
            const float velocity = std::clamp ((float) note.velocity / 127.0f * 0.84f, 0.32f, 0.76f);
            int length = (int) (note.length * plan.rate * 0.86);
            if (length < 25)
                length = 24;
            pending.push_back ({ t, length, pitch, velocity, held });
        }
    std::stable_sort (pending.begin(), pending.end(), [] (const Pending& a, const Pending& b) { return a.start < b.start; });
    return pending;
}
} // namespace

void pattern10 (Scene& scene, Rng& rng)
{
    Part& part = scene.parts[2];
    part.count = 0;
    part.lo = 0;
    part.hi = 36;
    scene.pattern = (int) rng.pick (6);
    std::vector<int> rows;
    for (int i = 0; i < corpus10::motifCount; ++i)
        if (corpus10::motifs[i].family == scene.pattern)
            rows.push_back (i);
    scene.motif = rows[rng.pick ((std::uint32_t) rows.size())];
    scene.patternStyle = (int) (rng.next() & 3u);
    const auto& motif = corpus10::motifs[scene.motif];
    const double rate = chooseRate (motif, rng);
    scene.patternRate = std::max (1, (int) (motif.step * rate));
    const int transpose = (rng.next() & 1u) != 0 ? 12 : 0;

    const auto pending = collectPending (scene, { &motif, rate, scene.patternStyle, transpose });
    for (size_t k = 0; k < pending.size(); ++k)
    {
        const auto& e = pending[k];
        // Ends are limited to 24 ticks before 15360 and 8 ticks before the next start. Where notes
        // share a start, the earlier ones get an end before their start and are skipped, which
        // leaves one line.
        long long end = std::min (compatibleEnd (scene, e.start, e.pitch), 15336LL);
        if (k + 1 < pending.size())
            end = std::min (end, (long long) pending[k + 1].start - 8);
        if (end <= e.start)
            continue;
        const int length = (int) std::min ((long long) e.length, end - e.start);
        if (part.count < maxNotes && e.start < maxPhraseTicks && length > 0)
            appendNote (part, e.start, std::min (length, maxPhraseTicks - e.start), e.pitch,
                        std::clamp (e.velocity, 0.05f, 1.0f));
    }
    if (part.count > 0)
        normalize (part);
}
} // namespace tralvek

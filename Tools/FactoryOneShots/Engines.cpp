/*
 * Renders single notes offline, one buffer of doubles per recipe. render picks an engine by
 * recipe.engine, the engine fills a buffer of r.seconds length sample by sample, and finish then
 * works on the result. The slots of r.p mean something different to each engine, so a recipe's
 * numbers fit only the engine it names. Oscillators, filters, envelopes and phases are locals that
 * start afresh on each call, and the seed matters only to engines that build a Noise.
 */
#include "Engines.h"

#include "SynthKit.h"

#include <algorithm>
#include <cmath>

namespace quarmelo::factory
{
namespace
{
std::size_t frames (const Recipe& r)
{
    // The cast drops a fraction of a sample, and r.seconds must not be negative.
    return (std::size_t) (r.seconds * sampleRate);
}

/** p: drive, decay seconds, second-harmonic level, pitch drop in semitones. */
std::vector<double> subBass (const Recipe& r, std::uint64_t)
{
    std::vector<double> out (frames (r));
    const double hz = noteHz (r.rootNote);
    double phase = 0.0, drop = r.p[3], amp = 1.0;
    const double ampFactor = decayFactor (r.p[1]);
    const double dropFactor = decayFactor (0.06);
    for (auto& s : out)
    {
        // The drop is added in semitones and decays towards zero, so the note starts high and
        // settles on the root: a drop of 12 starts at twice the root frequency. Summing the phase
        // step by step keeps the wave continuous while the pitch moves.
        phase += hz * exp2 (drop / 12.0) / sampleRate;
        drop *= dropFactor;
        const double body = sineCycles (phase) + r.p[2] * sineCycles (2.0 * phase);
        // Clipping comes before the decay, so the drive colours the tone equally from start to
        // end; after it, the distortion would fade with the level.
        s = softClip (body * (1.0 + r.p[0])) * amp;
        amp *= ampFactor;
    }
    return out;
}

/** p: pulse width (0 = saw), cutoff Hz, filter envelope octaves, filter decay s,
    resonance, amp decay s. */
std::vector<double> analogBass (const Recipe& r, std::uint64_t)
{
    std::vector<double> out (frames (r));
    const double hz = noteHz (r.rootNote);
    // The second oscillator runs about 7 cents sharp and starts at another phase, so the two beat
    // slowly against each other.
    BlepOscillator a (hz), b (hz * 1.004, 0.31);
    StateVariableFilter filter;
    Envelope amp (0.003, r.p[5], 0.0, 0.08, r.seconds - 0.1);
    double filterEnv = 1.0;
    const double filterFactor = decayFactor (r.p[3]);
    for (auto& s : out)
    {
        const double osc = r.p[0] > 0.0 ? 0.6 * a.pulse (r.p[0]) + 0.4 * b.pulse (r.p[0]) : 0.6 * a.saw() + 0.4 * b.saw();
        // The envelope counts in octaves above the resting cutoff: 200 Hz with 3 octaves starts at
        // 1600 Hz and falls back towards 200 Hz.
        const double cutoff = r.p[1] * exp2 (r.p[2] * filterEnv);
        filterEnv *= filterFactor;
        s = softClip (1.5 * filter.process (osc, cutoff, r.p[4]).low) * amp.next();
    }
    return out;
}

/** p: modulator ratio, index, index decay s, amp decay s, carrier ratio, tine level. */
std::vector<double> fm (const Recipe& r, std::uint64_t)
{
    std::vector<double> out (frames (r));
    const double hz = noteHz (r.rootNote);
    // A carrier ratio left at 0 means 1; used as it is, it would stop the carrier's phase.
    const double carrierRatio = r.p[4] > 0.0 ? r.p[4] : 1.0;
    double pc = 0.0, pm = 0.0, pt = 0.0, index = r.p[1], tine = r.p[5];
    const double indexFactor = decayFactor (r.p[2]);
    const double tineFactor = decayFactor (0.12);
    Envelope amp (0.002, r.p[3], 0.0, 0.1, r.seconds - 0.12);
    for (auto& s : out)
    {
        pm += hz * r.p[0] / sampleRate;
        pc += hz * carrierRatio / sampleRate;
        pt += hz * 14.0 / sampleRate;
        const double modulator = sineCycles (pm) * index;
        // The index is in radians while phases here count cycles, hence the division by 2 pi: an
        // index of 6.28 swings the carrier by about one whole cycle. As the index decays the tone
        // loses its sidebands and nears a plain sine.
        s = (sineCycles (pc + modulator / (2.0 * pi)) + tine * sineCycles (pt)) * amp.next();
        index *= indexFactor;
        tine *= tineFactor;
    }
    return out;
}

/** p: brightness 0..1, decay s, pick position 0..0.5, body low-pass Hz. */
std::vector<double> plucked (const Recipe& r, std::uint64_t seed)
{
    std::vector<double> out (frames (r));
    const double period = sampleRate / noteHz (r.rootNote);
    // The loop below reads the line at two delays, the whole part of the period and one sample
    // more, so the line must be longer than the period.
    const auto length = (std::size_t) period + 2;
    std::vector<double> line (length, 0.0);
    Noise noise (seed);
    StateVariableFilter excite, body;
    // The brightness is squared to spread its lower range: 0.5 gives a cutoff of 3200 Hz, 1.0
    // gives 12200 Hz.
    for (std::size_t i = 0; i < length; ++i)
        line[i] = excite.process (noise.next(), 200.0 + 12000.0 * r.p[0] * r.p[0], 0.0).low;
    if (r.p[2] > 0.0)
    {
        // Picking away from the bridge cancels the harmonics with a node there.
        const auto offset = std::max<std::size_t> (1, (std::size_t) (r.p[2] * period));
        // Runs from the end down so that line[i - offset] still holds the original noise; running
        // upwards would subtract values already changed. The offset is at least 1, because 0 would
        // subtract each sample from itself and silence the string.
        for (std::size_t i = length; i-- > offset;)
            line[i] -= line[i - offset];
    }

    // The pitch needs a delay between whole samples. For a period of 100.25, the taps 100 and 101
    // samples back are mixed 0.75 to 0.25.
    const double fraction = period - std::floor (period);
    // Loop gain per period for a 60 dB decay over r.p[1] seconds.
    const double gain = exp2 (-9.965784284662087 * period / (r.p[1] * sampleRate));
    std::size_t write = 0;
    const auto whole = (std::size_t) period;
    double previous = 0.0;
    for (auto& s : out)
    {
        // The length is added before subtracting because the indices are unsigned and would wrap
        // below zero.
        const auto read = (write + length - whole) % length;
        const auto readNext = (read + length - 1) % length;
        const double delayed = line[read] * (1.0 - fraction) + line[readNext] * fraction;
        // Averaging neighbouring samples damps high harmonics more than low ones on each trip
        // round the loop, so the tone darkens as it rings.
        const double averaged = 0.5 * (delayed + previous);
        previous = delayed;
        line[write] = averaged * gain;
        write = (write + 1) % length;
        // The body filter shapes only the output; its result is not fed back, so it does not
        // change the string's decay. A cutoff of 0 selects 9000 Hz.
        s = body.process (averaged, r.p[3] > 0.0 ? r.p[3] : 9000.0, 0.1).low;
    }
    return out;
}

// One sine of an additive sound: its frequency as a multiple of the root, its starting level and
// its decay in seconds.
struct Partial
{
    double ratio, level, decay;
};

std::vector<double> additive (const Recipe& r, const std::vector<Partial>& partials, double attack)
{
    // The partials are summed without scaling, so the result can pass 1 when their levels add up
    // to more.
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    for (const auto& partial : partials)
    {
        const double partialHz = hz * partial.ratio;
        // Skips partials near or above half the sample rate, which would fold back as false lower
        // tones. High notes therefore have fewer partials than low ones.
        if (partialHz >= sampleRate * 0.45)
            continue;
        double phase = 0.0, amp = partial.level;
        const double factor = decayFactor (partial.decay);
        // At least one sample, so an attack of 0 does not divide by zero. The decay already runs
        // during the rise.
        const auto attackSamples = std::max (1.0, attack * sampleRate);
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            phase += partialHz / sampleRate;
            const double rise = (double) i < attackSamples ? (double) i / attackSamples : 1.0;
            out[i] += sineCycles (phase) * amp * rise;
            amp *= factor;
        }
    }
    return out;
}

/** p: brightness 0..1, decay s, inharmonic stretch. */
std::vector<double> bell (const Recipe& r, std::uint64_t)
{
    const double d = r.p[1], b = r.p[0], st = r.p[2];
    // The stretch is multiplied by up to 4 for the higher partials, pulling them further from
    // their places, while the two lowest stay put. Higher partials also die sooner: with a decay
    // of 2 s the lowest gets 2.4 s and the highest 0.4 s. A brightness of 0 leaves just the two
    // lowest sounding.
    return additive (r, { { 0.5, 0.5, d * 1.2 },         { 1.0, 1.0, d },
                          { 1.19 + st, 0.6 * b, d * 0.7 }, { 1.56 + st, 0.5 * b, d * 0.6 },
                          { 2.0 + st, 0.5 * b, d * 0.5 },  { 2.51 + 2 * st, 0.35 * b, d * 0.4 },
                          { 2.66 + 2 * st, 0.3 * b, d * 0.35 }, { 3.01 + 3 * st, 0.25 * b, d * 0.3 },
                          { 4.1 + 4 * st, 0.18 * b, d * 0.2 } },
                     0.001);
}

/** p: second ratio, third ratio, decay s, second level, third level, noise click. */
std::vector<double> mallet (const Recipe& r, std::uint64_t seed)
{
    // The upper two partials fade in 0.35 and 0.15 of the root's decay time, so they colour the
    // strike and leave the root ringing.
    auto out = additive (r, { { 1.0, 1.0, r.p[2] }, { r.p[0], r.p[3], r.p[2] * 0.35 }, { r.p[1], r.p[4], r.p[2] * 0.15 } },
                         0.0015);
    // The strike itself is a very short burst of noise around 3 kHz, laid over the partials after
    // they are summed.
    Noise noise (seed);
    StateVariableFilter click;
    double amp = r.p[5];
    const double factor = decayFactor (0.01);
    for (auto& s : out)
    {
        s += click.process (noise.next(), 3000.0, 0.3).band * amp;
        amp *= factor;
    }
    return out;
}

/** p: drawbar registration 0..4, percussion level, chorus depth. */
std::vector<double> organ (const Recipe& r, std::uint64_t)
{
    static const double registrations[5][9] = {
        { 8, 8, 8, 0, 0, 0, 0, 0, 0 }, // full bottom
        { 8, 8, 8, 8, 8, 8, 8, 8, 8 }, // full out
        { 0, 0, 8, 0, 0, 0, 0, 0, 0 }, // flute 8'
        { 8, 3, 8, 0, 0, 0, 0, 4, 6 }, // gospel
        { 6, 8, 8, 6, 0, 0, 0, 0, 0 }, // jazz
    };
    // Listed in the column order of the registrations, which is why 1.5 stands before 1.0; both
    // tables must change together.
    static const double ratios[9] = { 0.5, 1.5, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0 };
    // The choice is truncated and wraps round, so 5 picks the first row again. It must not be
    // negative, as the remainder would then index before the table.
    const auto& bars = registrations[(int) r.p[0] % 5];
    std::vector<Partial> partials;
    // Drawbars run from 0 to 8 and become levels from 0 to 1. The decay of 1000 s holds the tone
    // practically steady over a short note.
    for (int i = 0; i < 9; ++i)
        if (bars[i] > 0)
            partials.push_back ({ ratios[i], bars[i] / 8.0, 1000.0 });
    auto out = additive (r, partials, 0.006);

    // Second-harmonic percussion and a slow chorus from a detuned copy.
    const double hz = noteHz (r.rootNote);
    double percussion = r.p[1], phase = 0.0, chorusPhase = 0.13, lfo = 0.0;
    const double percussionFactor = decayFactor (0.35);
    for (auto& s : out)
    {
        phase += hz * 2.0 / sampleRate;
        lfo += 6.4 / sampleRate;
        // The depth sets both the copy's pitch swing, about 5 cents either way at 1, and its level
        // in the mix, so 0 removes the chorus entirely.
        chorusPhase += hz * (1.0 + 0.003 * r.p[2] * sineCycles (lfo)) / sampleRate;
        s = s + percussion * sineCycles (phase) + 0.3 * r.p[2] * sineCycles (chorusPhase);
        percussion *= percussionFactor;
    }
    return out;
}

/** p: detune cents, cutoff Hz, attack s, release s, voices, pulse mix. */
std::vector<double> pad (const Recipe& r, std::uint64_t seed)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    const int count = std::max (2, (int) r.p[4]);
    std::vector<BlepOscillator> saws;
    Noise noise (seed);
    for (int i = 0; i < count; ++i)
    {
        // Spreads the voices evenly from -1 to 1: three voices with a detune of 12 cents sit at
        // -12, 0 and 12. At least two voices are made, so the divisor is never 0.
        const double spread = count > 1 ? (2.0 * i / (count - 1) - 1.0) : 0.0;
        // The noise gives each saw its own starting phase, so their edges do not all line up at
        // the start of the note.
        saws.emplace_back (hz * exp2 (spread * r.p[0] / 1200.0), 0.5 * (noise.next() + 1.0));
    }
    StateVariableFilter filter;
    // Release time and release start add up to r.seconds, so the fade ends with the buffer. The
    // recipe must therefore last longer than its release.
    Envelope amp (r.p[2], 1.0, 1.0, r.p[3], r.seconds - r.p[3]);
    double lfo = 0.0;
    for (auto& s : out)
    {
        double sum = 0.0;
        for (auto& osc : saws)
            sum += r.p[5] > 0.0 ? (1.0 - r.p[5]) * osc.saw() + r.p[5] * osc.pulse (0.5) : osc.saw();
        lfo += 0.23 / sampleRate;
        // The cutoff drifts by a quarter up and down, once in a little over 4 s.
        const double cutoff = r.p[1] * (1.0 + 0.25 * sineCycles (lfo));
        s = filter.process (sum / count, cutoff, 0.2).low * amp.next();
    }
    return out;
}

/** p: detune cents, cutoff Hz, attack s, vibrato depth cents, bow noise, release s. */
std::vector<double> strings (const Recipe& r, std::uint64_t seed)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    const double detunes[4] = { -1.0, -0.35, 0.4, 1.0 };
    std::vector<BlepOscillator> saws;
    for (double d : detunes)
        saws.emplace_back (hz * exp2 (d * r.p[0] / 1200.0), 0.25 * (d + 1.0));
    Noise noise (seed);
    StateVariableFilter filter, bow;
    Envelope amp (r.p[2], 1.0, 1.0, r.p[5], r.seconds - r.p[5]);
    double lfo = 0.0;
    std::size_t i = 0;
    for (auto& s : out)
    {
        lfo += 5.2 / sampleRate;
        // The vibrato grows from nothing to its full depth over the first 0.4 s, so the attack
        // stays in tune.
        const double depth = std::min (1.0, (double) i++ / (0.4 * sampleRate)) * r.p[3];
        const double vibrato = exp2 (depth * sineCycles (lfo) / 1200.0);
        double sum = 0.0;
        for (std::size_t k = 0; k < saws.size(); ++k)
        {
            // The frequency is worked out from the root each time instead of from the last value,
            // so no error builds up, and one shared vibrato factor keeps the detuning between the
            // saws constant.
            saws[k].setFrequency (hz * exp2 (detunes[k] * r.p[0] / 1200.0) * vibrato);
            sum += saws[k].saw();
        }
        const double air = bow.process (noise.next(), hz * 3.0, 0.5).band * r.p[4];
        // The bow noise joins before the low-pass and the envelope, so it darkens and fades with
        // the strings.
        s = filter.process (sum * 0.25 + air, r.p[1], 0.1).low * amp.next();
    }
    return out;
}

/** p: cutoff Hz, filter opening octaves, attack s, vibrato cents, growl, release s. */
std::vector<double> brass (const Recipe& r, std::uint64_t)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    BlepOscillator a (hz), b (hz * 1.003, 0.4);
    StateVariableFilter filter;
    Envelope amp (r.p[2], 0.6, 0.8, r.p[5], r.seconds - r.p[5]);
    // The filter opens half as slowly again as the level rises, so the note grows brighter after
    // it has become loud.
    Envelope opening (r.p[2] * 1.5, 0.5, 0.6, r.p[5], r.seconds - r.p[5]);
    double lfo = 0.0;
    std::size_t i = 0;
    for (auto& s : out)
    {
        lfo += 5.5 / sampleRate;
        // The vibrato is off for the first 0.35 s and then applies at full depth.
        const double delay = (double) i++ / sampleRate > 0.35 ? 1.0 : 0.0;
        const double pitch = exp2 (delay * r.p[3] * sineCycles (lfo) / 1200.0);
        a.setFrequency (hz * pitch);
        b.setFrequency (hz * 1.003 * pitch);
        const double osc = 0.5 * (a.saw() + b.saw());
        const double cutoff = r.p[0] * exp2 (r.p[1] * opening.next());
        // Growl raises the level going into the clipper, so it adds distortion more than loudness.
        s = softClip ((1.0 + r.p[4]) * filter.process (osc, cutoff, 0.15).low) * amp.next();
    }
    return out;
}

/** p: pulse width, formant Hz, breath level, attack s, vibrato cents, release s. */
std::vector<double> reed (const Recipe& r, std::uint64_t seed)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    BlepOscillator osc (hz);
    Noise noise (seed);
    StateVariableFilter formant, tone, breath;
    Envelope amp (r.p[3], 0.5, 0.85, r.p[5], r.seconds - r.p[5]);
    double lfo = 0.0;
    for (auto& s : out)
    {
        lfo += 4.8 / sampleRate;
        osc.setFrequency (hz * exp2 (r.p[4] * sineCycles (lfo) / 1200.0));
        const double source = osc.pulse (r.p[0]);
        // This cutoff follows the note at six times the root, while the formant below stays at a
        // fixed frequency whatever the pitch.
        const double body = tone.process (source, hz * 6.0, 0.1).low;
        const double shaped = body + 0.8 * formant.process (source, r.p[1], 0.6).band;
        const double air = breath.process (noise.next(), r.p[1] * 1.5, 0.3).band * r.p[2];
        s = softClip (1.4 * (shaped + air)) * amp.next();
    }
    return out;
}

/** p: second harmonic, third harmonic, breath level, attack s, vibrato cents, release s. */
std::vector<double> flute (const Recipe& r, std::uint64_t seed)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    Noise noise (seed);
    StateVariableFilter breath;
    Envelope amp (r.p[3], 0.5, 0.9, r.p[5], r.seconds - r.p[5]);
    double phase = 0.0, lfo = 0.0;
    for (auto& s : out)
    {
        lfo += 5.0 / sampleRate;
        phase += hz * exp2 (r.p[4] * sineCycles (lfo) / 1200.0) / sampleRate;
        // All three harmonics read multiples of one phase, so they stay locked together through
        // the vibrato.
        const double tone = sineCycles (phase) + r.p[0] * sineCycles (2.0 * phase) + r.p[1] * sineCycles (3.0 * phase);
        const double air = breath.process (noise.next(), hz * 2.0, 0.4).band * r.p[2];
        s = (tone + air) * amp.next();
    }
    return out;
}

/** p: pulse width (0 = saw), detune cents, cutoff Hz, resonance, vibrato cents, octave layer. */
std::vector<double> lead (const Recipe& r, std::uint64_t)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    BlepOscillator a (hz), b (hz, 0.37), c (hz * 2.0, 0.11);
    StateVariableFilter filter;
    Envelope amp (0.005, 0.4, 0.75, 0.15, r.seconds - 0.16);
    Envelope bite (0.001, 0.25, 0.3, 0.15, r.seconds - 0.16);
    double lfo = 0.0;
    std::size_t i = 0;
    for (auto& s : out)
    {
        lfo += 5.8 / sampleRate;
        const double depth = (double) i++ / sampleRate > 0.25 ? r.p[4] : 0.0;
        const double pitch = exp2 (depth * sineCycles (lfo) / 1200.0);
        // The two main oscillators move apart in opposite directions, so a detune of 7 cents puts
        // them 14 cents apart and leaves the pitch centred on the root.
        a.setFrequency (hz * pitch * exp2 (-r.p[1] / 1200.0));
        b.setFrequency (hz * pitch * exp2 (r.p[1] / 1200.0));
        c.setFrequency (hz * 2.0 * pitch);
        double osc = r.p[0] > 0.0 ? 0.5 * (a.pulse (r.p[0]) + b.pulse (r.p[0])) : 0.5 * (a.saw() + b.saw());
        osc += r.p[5] * c.saw();
        // With the bite envelope at 1 the cutoff lies 1.5 octaves up, so 1000 Hz becomes about
        // 2828 Hz.
        const double cutoff = r.p[2] * exp2 (1.5 * bite.next());
        s = softClip (1.3 * filter.process (osc, cutoff, r.p[3]).low) * amp.next();
    }
    return out;
}

/** p: pulse mix, cutoff Hz, filter octaves, filter decay s, resonance, amp decay s. */
std::vector<double> stab (const Recipe& r, std::uint64_t)
{
    std::vector<double> out (frames (r), 0.0);
    const double hz = noteHz (r.rootNote);
    BlepOscillator a (hz), b (hz * 1.0059, 0.21), c (hz * 0.5, 0.6);
    StateVariableFilter filter;
    Envelope amp (0.002, r.p[5], 0.0, 0.1, r.seconds - 0.12);
    double env = 1.0;
    const double factor = decayFactor (r.p[3]);
    for (auto& s : out)
    {
        // The mix crossfades from the two detuned saws at 0 to a square wave an octave below at 1.
        const double osc = (1.0 - r.p[0]) * 0.5 * (a.saw() + b.saw()) + r.p[0] * c.pulse (0.5);
        const double cutoff = r.p[1] * exp2 (r.p[2] * env);
        env *= factor;
        s = filter.process (osc, cutoff, r.p[4]).low * amp.next();
    }
    return out;
}
} // namespace

std::vector<double> render (const Recipe& recipe, std::uint64_t seed)
{
    std::vector<double> audio;
    // There is no default, so a compiler can warn when an Engine value has no case; such a value
    // would pass an empty buffer to finish.
    switch (recipe.engine)
    {
        case Engine::subBass:    audio = subBass (recipe, seed); break;
        case Engine::analogBass: audio = analogBass (recipe, seed); break;
        case Engine::fm:         audio = fm (recipe, seed); break;
        case Engine::plucked:    audio = plucked (recipe, seed); break;
        case Engine::bell:       audio = bell (recipe, seed); break;
        case Engine::mallet:     audio = mallet (recipe, seed); break;
        case Engine::organ:      audio = organ (recipe, seed); break;
        case Engine::pad:        audio = pad (recipe, seed); break;
        case Engine::strings:    audio = strings (recipe, seed); break;
        case Engine::brass:      audio = brass (recipe, seed); break;
        case Engine::reed:       audio = reed (recipe, seed); break;
        case Engine::flute:      audio = flute (recipe, seed); break;
        case Engine::lead:       audio = lead (recipe, seed); break;
        case Engine::stab:       audio = stab (recipe, seed); break;
    }
    // Runs after every engine because their raw levels differ widely: the partials of a bell at
    // full brightness add up to 4.18.
    finish (audio, 0.89);
    return audio;
}
} // namespace quarmelo::factory

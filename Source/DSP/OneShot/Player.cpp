/*
 * Plays a sample as stereo frames at a requested pitch, one-shot, looped or ping-pong, in either
 * direction. Each rendered frame reads at a cursor and then advances it; a second cursor keeps the
 * outgoing sound running while a change of sample or a retrigger crossfades. prepare() sets the
 * rates and fade lengths that the cursors and fades depend on, so it comes before playback.
 */
#include "DSP/OneShot/Player.h"

#include "DSP/Common/DspMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vornith::dsp::oneshot
{
namespace
{
bool isFiniteFloat (float v) noexcept
{
    return std::isfinite (v);
}
} // namespace

void Player::prepare (double outputSampleRate) noexcept
{
    sampleRate = std::isfinite (outputSampleRate) ? std::clamp (outputSampleRate, 8000.0, 384000.0) : 48000.0;
    // Five milliseconds, about 240 samples at 48 kHz. At least one, because the crossfade divides
    // by it.
    crossfadeSamples = (std::uint32_t) std::max (1, samplesForSeconds (0.005, sampleRate));
    endFadeSamples = (double) std::max (1, samplesForSeconds (0.001, sampleRate));
    // Rebuilt after sampleRate is set, since the cursor's rate depends on it; this also returns
    // the position to the start.
    cursor = cursorFor (cursor.sample);
    fadeCursor = Cursor {};
    crossfadeRemaining = 0;
    lastOutput[0] = lastOutput[1] = 0.0f;
    playing = false;
    holdPrevious = false;
}

// Turns the playback fractions into frame positions. The cursor keeps raw pointers into the
// sample's audio, so the sample must outlive it. A null or invalid sample gives an empty cursor,
// which reads as silence.
Player::Cursor Player::cursorFor (const Sample* sample) const noexcept
{
    if (sample == nullptr || ! sample->valid())
        return {};

    const auto& audio = *sample->audio;
    const auto frames = audio.left.size();
    const double m = (double) (frames - 1);
    const auto& s = sample->playback;

    Cursor c;
    c.sample = sample;
    c.left = audio.left.data();
    c.right = audio.right.empty() ? audio.left.data() : audio.right.data();
    // The last index that still has a right-hand neighbour for interpolation; this needs at least
    // two frames.
    c.lastIndex = frames - 2;
    c.lastFrame = m;
    // Frames to move per output sample and per hertz. A 44.1 kHz sample with root note 69, played
    // at 440 Hz into 48 kHz, steps 0.91875 frames; at 880 Hz it steps twice that.
    c.rate = sample->sampleRate / sampleRate / (440.0 * std::exp2 ((sample->rootNote - 69) / 12.0));

    c.start = std::clamp (s.start * m, 0.0, m);
    c.end = std::clamp (s.end * m, c.start, m);
    // Keeps at least one frame between the trims. With m = 99 and both trims at 99, end stays at
    // 99 and start moves back to 98.
    if (c.end - c.start < 1.0)
    {
        c.end = std::min (c.start + 1.0, m);
        c.start = std::max (c.end - 1.0, 0.0);
    }

    c.loopStart = std::clamp (s.loopStart * m, c.start, c.end);
    c.loopEnd = std::clamp (s.loopEnd * m, c.loopStart, c.end);
    if (c.loopEnd - c.loopStart < 1.0)
    {
        c.loopEnd = std::min (c.loopStart + 1.0, c.end);
        c.loopStart = std::max (c.loopEnd - 1.0, c.start);
    }

    // A loopFade of 0.5 on a 1000-frame loop gives 250 frames; a full fade covers half the loop.
    c.loopFadeFrames = (c.loopEnd - c.loopStart) * s.loopFade * 0.5;
    c.loopMode = s.loopMode;
    c.direction = s.reverse ? -1 : 1;
    c.position = s.reverse ? c.end : c.start;
    return c;
}

bool Player::isFinished (const Cursor& c) noexcept
{
    return c.direction >= 0 ? c.position >= c.end : c.position <= c.start;
}

bool Player::hasUnfinishedSample (const Cursor& c) noexcept
{
    return c.sample != nullptr && (c.loopMode != 0 || ! isFinished (c));
}

void Player::stop() noexcept
{
    playing = false;
    holdPrevious = false;
    fadeCursor = Cursor {};
    crossfadeRemaining = 0;
    lastOutput[0] = lastOutput[1] = 0.0f;
}

void Player::restartCursor() noexcept
{
    const bool reverse = cursor.sample != nullptr && cursor.sample->playback.reverse;
    cursor.direction = reverse ? -1 : 1;
    cursor.position = reverse ? cursor.end : cursor.start;
}

void Player::restart() noexcept
{
    restartCursor();
    fadeCursor = Cursor {};
    crossfadeRemaining = 0;
    lastOutput[0] = lastOutput[1] = 0.0f;
    playing = true;
    holdPrevious = false;
}

// Passing the current sample again neither restarts it nor starts a stopped player; that takes
// restart() or retrigger().
void Player::setSample (const Sample* sample, bool active) noexcept
{
    const Sample* s = (sample != nullptr && sample->valid()) ? sample : nullptr;

    if (s == cursor.sample)
    {
        if (! active)
            stop();
        return;
    }

    heldOutput[0] = lastOutput[0];
    heldOutput[1] = lastOutput[1];
    const Cursor old = cursor;
    if (active && playing)
    {
        // There is one fade cursor, so when a crossfade is already running its mix cannot be
        // continued exactly. The last output is held instead and eased into the old cursor's
        // sound.
        holdPrevious = crossfadeRemaining != 0;
        fadeCursor = old;
    }
    else
    {
        holdPrevious = false;
        fadeCursor = Cursor {};
    }

    Cursor c = cursorFor (s);

    // Only trims, loop or root changed: keep playing from where we are.
    const bool continues = s != nullptr && active && playing && hasUnfinishedSample (old)
                        && s->audio == old.sample->audio;
    // Positions count frames, so one carries over when both samples share the same audio.
    if (continues)
    {
        c.position = std::clamp (old.position, c.start, c.end);
        if (c.loopMode != 0)
        {
            if (c.loopMode == 2 && old.loopMode == 2 && s->playback.reverse == old.sample->playback.reverse)
                c.direction = old.direction;
            // A head beyond the new loop's far edge is pulled back to that edge and wraps on the
            // next advance. One that has not reached the loop yet plays on into it.
            if (c.direction >= 0)
                c.position = std::min (c.position, c.loopEnd);
            else
                c.position = std::max (c.position, c.loopStart);
        }
    }

    cursor = c;
    playing = active;
    if (active)
    {
        crossfadeRemaining = crossfadeSamples;
    }
    else
    {
        crossfadeRemaining = 0;
        lastOutput[0] = lastOutput[1] = 0.0f;
    }
}

// Jumps back to the start while the old position fades out beneath it, unlike restart(), which
// cuts straight over.
void Player::retrigger() noexcept
{
    heldOutput[0] = lastOutput[0];
    heldOutput[1] = lastOutput[1];
    if (playing)
    {
        holdPrevious = crossfadeRemaining != 0;
        fadeCursor = hasUnfinishedSample (cursor) ? cursor : Cursor {};
    }
    else
    {
        holdPrevious = false;
        fadeCursor = Cursor {};
    }

    restartCursor();
    crossfadeRemaining = crossfadeSamples;
    playing = true;
}

// The stretch over which a loop turn is smoothed: at least a millisecond of output, at most half
// the loop. With 48 fade samples and a step of 2 that is 96 frames, but a 100-frame loop limits it
// to 50. The limit also keeps the two ping-pong zones from overlapping and the wrap period above
// zero.
double Player::seamLength (const Cursor& c, double step) const noexcept
{
    if (c.loopMode == 0)
        return 0.0;
    return std::min (std::max (endFadeSamples * step, c.loopFadeFrames), (c.loopEnd - c.loopStart) * 0.5);
}

Player::Frame Player::interpolate (const Cursor& c, double x) noexcept
{
    const double h = std::clamp (x, 0.0, c.lastFrame);
    // At the very last frame this picks the frame before it with g = 1, so i + 1 stays in range.
    const auto i = std::min (c.lastIndex, (std::size_t) h);
    const float g = (float) (h - (double) i);
    return { c.left[i] + g * (c.left[i + 1] - c.left[i]),
             c.right[i] + g * (c.right[i + 1] - c.right[i]) };
}

Player::Frame Player::read (Cursor& c, double frequencyHz) const noexcept
{
    if (c.sample == nullptr)
        return { 0.0f, 0.0f };
    if (c.loopMode == 0 && isFinished (c))
        return { 0.0f, 0.0f };

    const double step = frequencyHz * c.rate;
    // Written as a negation so that NaN is refused too.
    if (! (step > 0.0) || ! std::isfinite (step))
        return { 0.0f, 0.0f };

    const double seam = seamLength (c, step);
    const bool forward = c.direction >= 0;

    // Ping-pong: the read head eases to a halt at each turn instead of
    // reflecting sharply, which would click.
    double x = c.position;
    if (c.loopMode == 2 && c.position >= c.loopStart && c.position <= c.loopEnd)
    {
        if (c.position < c.loopStart + seam)
        {
            const double k = std::clamp ((c.position - c.loopStart) / seam, 0.0, 1.0);
            // The curve meets normal speed at k = 1 and has zero slope at k = 0. Halfway through a
            // 100-frame seam, k = 0.5 reads 37.5 frames from the turn instead of 50.
            x = c.loopStart + seam * k * k * (2.0 - k);
        }
        else if (c.position > c.loopEnd - seam)
        {
            const double k = std::clamp ((c.loopEnd - c.position) / seam, 0.0, 1.0);
            x = c.loopEnd - seam * k * k * (2.0 - k);
        }
    }

    Frame v = interpolate (c, x);

    if (c.loopMode == 1)
    {
        // The end of the loop fades into the frames just after the loop start,
        // where playback continues after the jump.
        const double d = forward ? c.position - (c.loopEnd - seam) : c.loopStart + seam - c.position;
        if (d >= 0.0)
        {
            // For a loop from 0 to 1000 with a seam of 100, position 950 gives d = 50 and mixes in
            // frame 50 at half weight.
            const double y = std::clamp (forward ? c.loopStart + d : c.loopEnd - d, 0.0, c.lastFrame);
            const Frame v2 = interpolate (c, y);
            const float t = (float) std::clamp (d / seam, 0.0, 1.0);
            v[0] = v[0] + t * (v2[0] - v[0]);
            v[1] = v[1] + t * (v2[1] - v[1]);
        }
    }

    double gain = 1.0;
    if (c.loopMode == 0)
    {
        const double left = forward ? c.end - c.position : c.position - c.start;
        // The fade is measured in output time: 48 samples at a step of 2 span 96 frames, so 24
        // frames before the edge the gain is 0.25.
        gain = std::min (1.0, left / (endFadeSamples * step));
    }

    advance (c, step, seam);

    const float w = (float) gain;
    return { isFiniteFloat (v[0]) ? w * v[0] : 0.0f,
             isFiniteFloat (v[1]) ? w * v[1] : 0.0f };
}

void Player::advance (Cursor& c, double step, double seam) noexcept
{
    const double next = c.position + c.direction * step;
    const bool forward = c.direction >= 0;

    if (c.loopMode == 1)
    {
        // The first seam frames were already heard in the mix, so a wrap lands beyond them: in a 0
        // to 1000 loop with a seam of 100, 1003 becomes 103. fmod copes with steps longer than the
        // loop.
        const double period = c.loopEnd - c.loopStart - seam;
        if (forward && next >= c.loopEnd)
            c.position = c.loopStart + seam + std::fmod (next - c.loopEnd, period);
        else if (! forward && next <= c.loopStart)
            c.position = c.loopEnd - seam - std::fmod (c.loopStart - next, period);
        else
            c.position = next;
        return;
    }

    if (c.loopMode == 2)
    {
        // Unfolds the path to twice the loop length, out and back. In a 0 to 100 loop, going
        // forward to 103 folds to 97 heading backward; going backward to -3 unfolds to 203 and
        // becomes 3 heading forward.
        const double length = c.loopEnd - c.loopStart;
        double unfolded = 0.0;
        if (forward && next >= c.loopEnd)
            unfolded = next - c.loopStart;
        else if (! forward && next <= c.loopStart)
            unfolded = 2.0 * length - (next - c.loopStart);
        else
        {
            c.position = next;
            return;
        }
        const double h = std::fmod (unfolded, 2.0 * length);
        c.position = h <= length ? c.loopStart + h : c.loopStart + 2.0 * length - h;
        c.direction = h < length ? 1 : -1;
        return;
    }

    if (forward)
        c.position = next >= c.end ? c.end : next;
    else
        c.position = next <= c.start ? c.start : next;
}

Player::Frame Player::renderFrame (double frequencyHz) noexcept
{
    if (! playing)
        return { 0.0f, 0.0f };
    // Returns without moving a cursor or the crossfade, so playback resumes from the same place.
    if (! (frequencyHz > 0.0) || ! std::isfinite (frequencyHz))
        return { 0.0f, 0.0f };

    const Frame current = read (cursor, frequencyHz);
    Frame frame = current;

    if (crossfadeRemaining > 0)
    {
        Frame previous = read (fadeCursor, frequencyHz);
        // Runs from 1/N to exactly 1, so the last crossfade step is already the new sound alone.
        const float k = (float) (crossfadeSamples - crossfadeRemaining + 1) / (float) crossfadeSamples;
        for (int ch = 0; ch < 2; ++ch)
        {
            if (holdPrevious)
                previous[ch] = heldOutput[ch] + k * (previous[ch] - heldOutput[ch]);
            frame[ch] = previous[ch] + k * (current[ch] - previous[ch]);
        }

        if (--crossfadeRemaining == 0)
        {
            // Dropping the cursor here ends the reference to the old sample.
            fadeCursor = Cursor {};
            holdPrevious = false;
        }
    }

    // Waits for the crossfade, because clearing `playing` earlier would cut off the outgoing
    // sound.
    if (crossfadeRemaining == 0)
    {
        if (cursor.sample == nullptr || (cursor.loopMode == 0 && isFinished (cursor)))
            playing = false;
    }

    lastOutput[0] = frame[0];
    lastOutput[1] = frame[1];
    return frame;
}

bool Player::references (const Sample* sample) const noexcept
{
    return sample != nullptr && (cursor.sample == sample || fadeCursor.sample == sample);
}

// Drops the outgoing sample early; a crossfade still running goes on with silence in its place.
void Player::retirePreviousSample() noexcept
{
    fadeCursor = Cursor {};
}
} // namespace vornith::dsp::oneshot

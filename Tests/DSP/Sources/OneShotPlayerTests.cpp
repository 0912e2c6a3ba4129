/*
 * Checks how a one-shot player turns a sample, its settings and a frequency into output frames,
 * and when it fades, loops, turns or stops. Most tests feed it audio that makes the result
 * readable: a ramp whose value is its frame index shows where the player reads, and a constant 1
 * shows the gain applied. They prepare the player, hand it a sample, start it with restart() or
 * retrigger(), and then render frame by frame. PlayerInspector gives access to the fade lengths
 * and the second cursor that the public calls do not show. The player keeps pointers to samples,
 * so the samples must outlive its use of them.
 */
#include "DSP/OneShot/Player.h"
#include "OneShotTestSupport.h"
#include "PlayerInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace testsupport;
using vornith::dsp::oneshot::Player;
using vornith::dsp::oneshot::PlayerInspector;

// At root 69, 440 Hz and equal rates the step is one frame, so the output is the read position
// itself.
float ramp (std::size_t i) { return (float) i; }
float one (std::size_t) { return 1.0f; }

// Each position is taken after its frame was rendered, so positions[i] is where frame i + 1 will
// read. With the ramp and a step of 1 from frame 0, left[5] is 5 while positions[5] is 6.
struct Played
{
    std::vector<float> left;
    std::vector<double> positions;
};

Played play (Player& p, double hz, int samples)
{
    Played out;
    for (int i = 0; i < samples; ++i)
    {
        out.left.push_back (p.renderFrame (hz)[0]);
        out.positions.push_back (p.getCursor().position);
    }
    return out;
}

/** Prepares the player for the output rate, gives it the sample as the sounding one and
    starts it from the beginning. */
void startPlaying (Player& p, const vornith::dsp::oneshot::Sample& s, double outputRate = 48000.0)
{
    // prepare() leaves the player stopped, so restart() has to come last.
    p.prepare (outputRate);
    p.setSample (&s, true);
    p.restart();
}

TEST (OneShotPlayer, PrepareClampsRateAndSetsFadeLengths)
{
    // The crossfade lasts 5 ms and the end fade 1 ms of output: 240 and 48 samples at 48 kHz.
    // Rates are held between 8000 and 384000, and NaN falls back to 48000.
    struct Case { double rate; double expectedRate; std::uint32_t crossfade; double endFade; };
    for (const auto c : { Case { 48000.0, 48000.0, 240, 48.0 }, Case { 1.0e6, 384000.0, 1920, 384.0 },
                          Case { 100.0, 8000.0, 40, 8.0 }, Case { std::nan (""), 48000.0, 240, 48.0 } })
    {
        Player p;
        p.prepare (c.rate);
        EXPECT_EQ (PlayerInspector::crossfadeSamples (p), c.crossfade) << c.rate;
        EXPECT_EQ (PlayerInspector::endFadeSamples (p), c.endFade) << c.rate;
        EXPECT_FALSE (p.isPlaying());
    }
}

TEST (OneShotPlayer, CursorTrimsAndMinimumSpan)
{
    Player p;
    p.prepare (48000.0);
    // The trimmed span would be 0.0001 * 999, about 0.1 frames. The cursor widens it to one whole
    // frame so that it never has an empty range.
    const auto s = makeSample (makeAudio (1000, ramp), settings (0.0, 0.0001, 0.0, 0.0001, 0, false, 0));
    const auto c = p.cursorFor (&s);
    EXPECT_EQ (c.start, 0.0);
    EXPECT_EQ (c.end, 1.0);

    const auto two = makeSample (makeAudio (2, ramp));
    const auto c2 = p.cursorFor (&two);
    // With two frames lastIndex is 0, one below lastFrame, which leaves a right-hand neighbour for
    // reading between frames.
    EXPECT_EQ (c2.lastIndex, 0u);
    EXPECT_EQ (c2.lastFrame, 1.0);

    // With 1001 frames the last frame is 1000, so the fractions turn into round numbers: 0.1 is
    // frame 100 and 0.5 is frame 500. The loop is 100 frames long, and a fade of 0.5 gives 25
    // frames, half of half the loop. Reverse starts at the end point and not at the start.
    const auto reversed = makeSample (makeAudio (1001, ramp), settings (0.1, 0.5, 0.2, 0.3, 0.5, true, 1));
    const auto c3 = p.cursorFor (&reversed);
    EXPECT_DOUBLE_EQ (c3.start, 100.0);
    EXPECT_DOUBLE_EQ (c3.end, 500.0);
    EXPECT_DOUBLE_EQ (c3.loopStart, 200.0);
    EXPECT_DOUBLE_EQ (c3.loopEnd, 300.0);
    EXPECT_DOUBLE_EQ (c3.loopFadeFrames, 25.0);
    EXPECT_EQ (c3.direction, -1);
    EXPECT_DOUBLE_EQ (c3.position, 500.0);

    auto invalid = two;
    // An invalid sample gives a cursor without a sample, which callers can tell by the null
    // pointer.
    invalid.rootNote = 200;
    EXPECT_EQ (p.cursorFor (&invalid).sample, nullptr);
}

TEST (OneShotPlayer, StepFollowsRootNoteAndRates)
{
    struct Case { double sampleRate; double outputRate; int root; double hz; double step; };
    // The step is hz / 440 * 2^((69 - root) / 12) * sampleRate / outputRate. In the last case root
    // 81 halves it and the doubled output rate halves it again, hence 0.25.
    const Case cases[] {
        { 48000, 48000, 69, 440.0, 1.0 },
        { 48000, 48000, 69, 880.0, 2.0 },
        { 48000, 48000, 57, 440.0, 2.0 },
        { 96000, 48000, 69, 440.0, 2.0 },
        { 44100, 88200, 81, 440.0, 0.25 },
    };
    for (const auto& c : cases)
    {
        const auto s = makeSample (makeAudio (10000, ramp), {}, c.sampleRate, c.root);
        Player p;
        startPlaying (p, s, c.outputRate);
        p.renderFrame (c.hz);
        EXPECT_NEAR (p.getCursor().position, c.step, 1e-12) << c.root << " " << c.hz;
    }
}

/** A one-shot without loop: full level, a linear fade over the last 1 ms of
    output, silence at the end and then the player stops, at any pitch and rate. */
TEST (OneShotPlayer, EndFadeAtAnyPitchAndRate)
{
    struct Case { double rate; double hz; };
    for (const auto c : { Case { 48000, 440 }, Case { 48000, 1234.5 }, Case { 44100, 220 }, Case { 96000, 880 }, Case { 8000, 440 }, Case { 384000, 3520 } })
    {
        Player p;
        const auto s = makeSample (makeAudio (4001, one), {}, 48000.0, 69);
        startPlaying (p, s, c.rate);
        // The cursor's rate is source frames per output sample and per Hz, so times the frequency
        // it gives the step.
        const double step = c.hz * p.getCursor().rate;
        // The fade is fixed in output time, so its length in source frames grows with the step. At
        // 96 kHz and 880 Hz the step is 1 and the fade covers 96 frames; at 48 kHz and 440 Hz it
        // covers 48.
        const double fadeFrames = PlayerInspector::endFadeSamples (p) * step;

        int fullLevel = 0;
        int fading = 0;
        float previous = 1.0f;
        int n = 0;
        // The upper limit only keeps a player that never stops from hanging the test.
        while (p.isPlaying() && n < 10'000'000)
        {
            // Read before rendering, because renderFrame moves the cursor. At 48 kHz and 440 Hz a
            // frame read at 3976 has 24 of 48 fade frames left and is expected at 0.5.
            const double before = p.getCursor().position;
            const float v = p.renderFrame (c.hz)[0];
            const double expected = std::min (1.0, (4000.0 - before) / fadeFrames);
            ASSERT_NEAR (v, expected, 1e-6) << c.rate << " Hz out, " << c.hz << " Hz, sample " << n;
            ASSERT_LE (v, previous + 1e-7f);
            previous = v;
            (v >= 1.0f ? fullLevel : fading)++;
            ++n;
        }
        EXPECT_FALSE (p.isPlaying());
        // The position is held at the last frame even when the final step would overshoot, as with
        // the step of about 2.8 at 1234.5 Hz.
        EXPECT_EQ (p.getCursor().position, 4000.0);
        // Counting the samples below full level confirms that the fade has the same length in
        // output samples at each pitch.
        EXPECT_NEAR (fading, PlayerInspector::endFadeSamples (p), 2.0) << c.rate << " " << c.hz;
        EXPECT_EQ (p.renderFrame (c.hz)[0], 0.0f);
    }
}

TEST (OneShotPlayer, ReversePlaysFromTheEndPointBackwards)
{
    Player p;
    const auto s = makeSample (makeAudio (1001, ramp), settings (0.2, 0.6, 0.2, 0.6, 0, true, 0));
    startPlaying (p, s);
    const auto out = play (p, 440.0, 10);
    EXPECT_FLOAT_EQ (out.left[0], 600.0f);
    EXPECT_FLOAT_EQ (out.left[5], 595.0f);
    while (p.isPlaying())
        p.renderFrame (440.0);
    // In reverse the start point is the end of playback, here 0.2 * 1000.
    EXPECT_EQ (p.getCursor().position, 200.0);
}

TEST (OneShotPlayer, ForwardLoopWrapsBehindTheSeam)
{
    Player p;
    // The loop runs from frame 100 to 200. Its fade setting is 0, yet a seam of 48 frames remains.
    const auto s = makeSample (makeAudio (1001, ramp), settings (0.0, 1.0, 0.1, 0.2, 0.0, false, 1));
    startPlaying (p, s);
    auto out = play (p, 440.0, 200);
    EXPECT_DOUBLE_EQ (out.positions[198], 199.0);
    // The wrap goes to the loop start plus the seam, 100 + 48. The frames 100 to 147 were already
    // heard, blended in before the loop end, so going back to 100 would play them twice.
    EXPECT_DOUBLE_EQ (out.positions[199], 148.0) << "after 200 playback continues at 148";
    // Two periods of 200 - 148 = 52 frames.
    out = play (p, 440.0, 104);
    EXPECT_DOUBLE_EQ (out.positions[51], 148.0) << "period of 52 frames";
    EXPECT_DOUBLE_EQ (out.positions[103], 148.0);

    // Inside the seam the loop end fades into the frames after the loop start.
    Player q;
    startPlaying (q, s);
    auto seam = play (q, 440.0, 201);
    for (int pos : { 152, 170, 199 })
    {
        // The seam begins at 200 - 48 = 152. There d counts the frames into it and the output
        // moves from frame pos to frame 100 + d. At 170, d is 18 and t is 0.375, giving 170 +
        // 0.375 * (118 - 170) = 150.5.
        const double d = pos - 152.0;
        const double t = d / 48.0;
        EXPECT_NEAR (seam.left[(std::size_t) pos], pos + t * ((100.0 + d) - pos), 1e-3) << pos;
    }
    // No step at the wrap: the value read at 199 has almost become the frame
    // read next, 148, although the raw data jumps by 51 there.
    EXPECT_FLOAT_EQ (seam.left[200], 148.0f);
    // At 199 the blend gives about 148.08, so the step to 148 is below 0.1.
    EXPECT_LT (std::abs (seam.left[200] - seam.left[199]), 1.0f);
    EXPECT_TRUE (q.isPlaying()) << "a loop never ends on its own";
}

TEST (OneShotPlayer, ForwardLoopSeamIsClickFreeAtAnyPitch)
{
    // A sine whose period does not divide the loop: a hard jump would click.
    const auto s = makeSample (makeAudio (48001, [] (std::size_t i) { return sineAt (i); }),
                               settings (0.0, 1.0, 0.25, 0.5, 0.0, false, 1));
    for (double hz : { 110.0, 440.0, 1760.0 })
    {
        Player p;
        startPlaying (p, s, 44100.0);
        const double step = hz * p.getCursor().rate;
        // Largest change per sample of an unbroken sine: its steepest slope, 2 pi / 97.3 per
        // frame, times the step, with a small margin. At 440 Hz that is about 0.075, and twice as
        // much is allowed below.
        const double smoothJump = 2.0 * std::numbers::pi / 97.3 * step * 1.05 + 1e-3;
        double maxJump = 0.0;
        float previous = p.renderFrame (hz)[0];
        // At 110 Hz the step is about 0.27 and the loop end at frame 24000 comes after some 88200
        // samples, so this length crosses the seam more than once even at the lowest pitch.
        for (int i = 0; i < 200000; ++i)
        {
            const float v = p.renderFrame (hz)[0];
            if (i > 300) // past the initial fade-in
                maxJump = std::max (maxJump, (double) std::abs (v - previous));
            previous = v;
        }
        EXPECT_LT (maxJump, smoothJump * 2.0) << hz;
    }
}

TEST (OneShotPlayer, PingPongTurnsAtTheLoopEnds)
{
    Player p;
    const auto s = makeSample (makeAudio (1001, ramp), settings (0.0, 1.0, 0.1, 0.2, 0.0, false, 2));
    startPlaying (p, s);
    auto out = play (p, 440.0, 203);
    // The cursor lands on the loop end, turns there and steps back to 199; the end position itself
    // is reached only once per turn.
    EXPECT_DOUBLE_EQ (out.positions[199], 200.0);
    EXPECT_EQ (p.getCursor().direction, -1);
    EXPECT_DOUBLE_EQ (out.positions[200], 199.0);
    EXPECT_DOUBLE_EQ (out.positions[201], 198.0);
    // The read head eases into the turn: the output never passes the loop end.
    for (float v : out.left)
        EXPECT_LE (v, 200.0f);
    // The easing slows the rise before the turn but must not flatten or reverse it early.
    EXPECT_GT (out.left[198] - out.left[190], 0.0f);

    const auto reversed = makeSample (makeAudio (1001, ramp), settings (0.0, 1.0, 0.1, 0.2, 0.0, true, 2));
    Player r;
    startPlaying (r, reversed);
    EXPECT_EQ (r.getCursor().direction, -1);
    EXPECT_DOUBLE_EQ (r.getCursor().position, 1000.0);
    // From 1000 down to 100 takes 900 steps. Running backwards, the cursor passes the loop end at
    // 200 without turning and turns at the loop start.
    auto back = play (r, 440.0, 901);
    EXPECT_DOUBLE_EQ (back.positions[899], 100.0);
    EXPECT_EQ (r.getCursor().direction, 1);
}

TEST (OneShotPlayer, ChangingOnlyLoopPointsContinuesAndCrossfades)
{
    const auto audio = makeAudio (1001, ramp);
    const auto a = makeSample (audio, settings (0.0, 1.0, 0.0, 1.0, 0.0, false, 0));
    // Shares the audio with a and differs only in loop points and loop mode, the case in which
    // playback may go on from the same place.
    const auto b = makeSample (audio, settings (0.0, 1.0, 0.5, 0.9, 0.0, false, 1));
    Player p;
    startPlaying (p, a);
    play (p, 440.0, 300);
    p.setSample (&b, true);
    EXPECT_DOUBLE_EQ (p.getCursor().position, 300.0);
    // The position is kept, but the old and the new reading are still blended over 240 samples.
    EXPECT_EQ (PlayerInspector::crossfadeRemaining (p), 240u);

    // The same pointer again while active changes nothing.
    p.renderFrame (440.0);
    p.setSample (&b, true);
    // One frame was rendered, so 239 remain. Restarting the fade here would give 240 again.
    EXPECT_EQ (PlayerInspector::crossfadeRemaining (p), 239u);
}

TEST (OneShotPlayer, InvalidSampleWhilePlayingFadesOutAndStops)
{
    const auto good = makeSample (makeAudio (48000, one));
    auto bad = good;
    // Below the lowest valid sample rate, so the sample counts as invalid although its audio is
    // fine.
    bad.sampleRate = 1.0;
    Player p;
    startPlaying (p, good);
    play (p, 440.0, 100);
    p.setSample (&bad, true);
    // The main cursor is emptied at once; what sounds from here on is the old reading fading out.
    EXPECT_EQ (p.getCursor().sample, nullptr);
    const auto out = play (p, 440.0, 240);
    for (std::size_t i = 1; i < out.left.size(); ++i)
        EXPECT_LT (out.left[i], out.left[i - 1]);
    // The fade counts down before the first frame is heard: 239/240 first, then exactly 0 at the
    // 240th, when the player stops.
    EXPECT_NEAR (out.left.front(), 239.0f / 240.0f, 1e-6f);
    EXPECT_EQ (out.left.back(), 0.0f);
    EXPECT_FALSE (p.isPlaying());
}

TEST (OneShotPlayer, RetriggerFadesInFromSilenceWhenStopped)
{
    const auto s = makeSample (makeAudio (48000, one));
    Player p;
    p.prepare (48000.0);
    // With false the sample is only stored and nothing sounds until retrigger().
    p.setSample (&s, false);
    p.retrigger();
    const auto out = play (p, 440.0, 241);
    // The first frame is already at 1/240, and the 240th reaches full level.
    for (int i = 0; i < 240; ++i)
        EXPECT_NEAR (out.left[(std::size_t) i], (i + 1) / 240.0f, 1e-6f);
    EXPECT_EQ (out.left[240], 1.0f);
}

TEST (OneShotPlayer, RetriggerWhilePlayingCrossfadesWithoutAStep)
{
    // Stereo audio from makeAudio has the left channel negated on the right, which the check of
    // first[1] uses.
    const auto s = makeSample (makeAudio (96000, [] (std::size_t i) { return sineAt (i, 400.0); }, true));
    for (double rate : { 44100.0, 96000.0 })
    {
        Player p;
        startPlaying (p, s, rate);
        play (p, 523.25, 1000);
        const auto before = PlayerInspector::lastOutput (p);
        p.retrigger();
        EXPECT_EQ (PlayerInspector::crossfadeRemaining (p), PlayerInspector::crossfadeSamples (p));
        const auto first = p.renderFrame (523.25);
        // At 44.1 kHz the sine moves by at most about 0.02 per sample, so 0.05 leaves room for the
        // normal movement but not for a jump back to the start of the sample.
        EXPECT_NEAR (first[0], before[0], 0.05f) << rate;
        EXPECT_NEAR (first[1], before[1], 0.05f) << "right channel of a stereo sample";
        EXPECT_FLOAT_EQ (first[1], -first[0]);
        // Back on the fresh cursor after the fade.
        play (p, 523.25, (int) PlayerInspector::crossfadeSamples (p));
        // Once the fade is over the old cursor lets go of its sample.
        EXPECT_EQ (PlayerInspector::fadeCursor (p).sample, nullptr);
    }
}

TEST (OneShotPlayer, BadFrequencyGivesSilenceWithoutMoving)
{
    const auto s = makeSample (makeAudio (1000, one));
    Player p;
    startPlaying (p, s);
    for (double hz : { 0.0, -10.0, std::nan (""), std::numeric_limits<double>::infinity() })
    {
        const auto f = p.renderFrame (hz);
        EXPECT_EQ (f[0], 0.0f);
        // The position must stay put, so that playback can go on from there once the frequency is
        // usable again.
        EXPECT_EQ (p.getCursor().position, 0.0);
    }
}

TEST (OneShotPlayer, NonFiniteDataReadsAsSilenceOnThatChannelOnly)
{
    // Built by hand, because makeAudio would derive the right channel from the left and carry the
    // NaN across.
    auto audio = std::make_shared<vornith::dsp::oneshot::AudioData>();
    audio->left.assign (100, std::numeric_limits<float>::quiet_NaN());
    audio->right.assign (100, 0.5f);
    const auto s = makeSample (audio);
    Player p;
    p.prepare (48000.0);
    p.setSample (&s, false);
    p.restart();
    const auto f = p.renderFrame (440.0);
    EXPECT_EQ (f[0], 0.0f);
    EXPECT_EQ (f[1], 0.5f);
}

TEST (OneShotPlayer, ReferencesAndRetireForHandOver)
{
    const auto a = makeSample (makeAudio (1000, one));
    const auto b = makeSample (makeAudio (1000, one));
    Player p;
    startPlaying (p, a);
    p.renderFrame (440.0);
    p.setSample (&b, true);
    // During the crossfade the old sample is still being read, so both count as referenced. An
    // owner may release a sample only when references() no longer reports it.
    EXPECT_TRUE (p.references (&a));
    EXPECT_TRUE (p.references (&b));
    EXPECT_FALSE (p.references (nullptr));
    // Ends the use of the old sample at once instead of waiting for the fade to run out.
    p.retirePreviousSample();
    EXPECT_FALSE (p.references (&a));
    EXPECT_TRUE (p.references (&b));
}
TEST (OneShotPlayer, PrepareRebuildsTheCursorForTheNewRate)
{
    const auto s = makeSample (makeAudio (1000, one), settings (0.5, 1.0, 0.5, 1.0, 0.0, false, 0));
    Player p;
    p.prepare (48000.0);
    p.setSample (&s, true);
    const double rateAt48k = p.getCursor().rate;
    p.prepare (96000.0);
    EXPECT_EQ (p.getCursor().sample, &s) << "the sample stays";
    // The rate is per output sample, so doubling the output rate halves it.
    EXPECT_DOUBLE_EQ (p.getCursor().rate, rateAt48k / 2.0);
    // Half of the last frame index, 0.5 * 999: positions may lie between frames.
    EXPECT_DOUBLE_EQ (p.getCursor().position, 499.5);
    EXPECT_FALSE (p.isPlaying());
    EXPECT_EQ (PlayerInspector::crossfadeRemaining (p), 0u);
}

} // namespace

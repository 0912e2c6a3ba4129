/*
 * Changes routing, filter model or CPU mode while a note sounds, then checks that the output does
 * not click and that the fades arrive on the expected sample. The click tests compare the largest
 * sample-to-sample step around a change with the steps of the settled signal, two of them through
 * measureChange. The timing tests render a counted number of samples after the change and read the
 * voice's weights through ZedudeZ1VoiceInspector. The sample counts are the clock, so they hold
 * for 48 kHz, where 240 samples are 5 ms. The remaining checks cover the cutoff cap, drive and
 * mode mapping, and rejected render calls.
 */
#include "VoiceTestSupport.h"
#include "ZedudeZ1VoiceInspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace quarmelo::test::voice;
using vornith::dsp::ZedudeZ1VoiceInspector;

namespace
{
/** Plays a held sine note, changes the settings mid-note and reports the largest
    sample-to-sample step around the change against the steady signal's. */
struct ChangeResult
{
    double steadyStep = 0.0; // the larger of the steady signals before and after the change
    // Runs from the last sample before the change to the end of the render, so the step across the
    // boundary counts.
    double changeStep = 0.0;
    // Left-channel peak over the last 2400 samples. Callers check it because a voice that fell
    // silent could also pass the step comparison.
    double levelAfter = 0.0;
};

// The note plays for 9600 samples and its second half gives the steady step before the change.
// With the default `after` the output is 14400 samples long and the settled part starts at 12000.
// Pass more than 2400 for `after`, or the settled window reaches back over the change and takes a
// click into the steady step.
ChangeResult measureChange (const ZedudeZ1Parameters& before, const std::function<void (ZedudeZ1Voice&)>& change,
                            std::size_t after = 4800)
{
    auto voice = makeVoice (before);
    voice->noteOn (57, 1.0f, 1);
    auto out = renderVoice (*voice, 9600);
    ChangeResult result;
    result.steadyStep = std::max (largestStep (out.left, 4800), largestStep (out.right, 4800));
    change (*voice);
    append (out, renderVoice (*voice, after));
    // A change of model or routing may change the level; a click is a step
    // larger than the steady signal on either side of the change makes.
    const std::size_t settled = out.size() - 2400;
    // Takes the larger of both sides, since a brighter sound after the change has larger steps
    // without clicking.
    result.steadyStep = std::max ({ result.steadyStep, largestStep (out.left, settled), largestStep (out.right, settled) });
    result.changeStep = std::max (largestStep (out.left, 9600 - 1), largestStep (out.right, 9600 - 1));
    result.levelAfter = peak (out.left, settled);
    EXPECT_TRUE (voice->isNoteActive());
    return result;
}
} // namespace

TEST (VoiceRender, RouteCrossFadesAreClickFree)
{
    struct Case
    {
        // In "split", row 0 moves to filter 3, row 1 to filter 2, and row 2 stays on path 1, so
        // three destinations are active at once.
        const char* name;
        std::array<std::int32_t, 3> feeds2;
        std::array<bool, 3> feeds3;
    };
    for (const auto& c : { Case { "to filter 3", { 0, 0, 0 }, { true, true, true } },
                           Case { "to filter 2", { 1, 1, 1 }, { false, false, false } },
                           Case { "split", { 0, 1, 0 }, { true, false, false } } })
    {
        auto p = sinePatch();
        p.filterResonance = 0.3;
        p.filter3Mode = 1;
        p.filter2Vintage = true;
        const auto result = measureChange (p, [&] (ZedudeZ1Voice& v)
        {
            // Starting from the voice's own record keeps the other settings equal, so the routing
            // alone causes what is measured.
            auto q = v.getParameters();
            q.oscillatorFilterB = c.feeds2;
            q.oscillatorFilterC = c.feeds3;
            v.setModulatedParameters (q);
        });
        EXPECT_LT (result.changeStep, 1.3 * result.steadyStep) << c.name;
        EXPECT_GT (result.levelAfter, 0.2) << c.name;
    }
}

TEST (VoiceRender, RoutingAllRowsToFilter3FadesPathOneOutAndStopsIt)
{
    auto p = sinePatch();
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 1000);
    p.oscillatorFilterC = { true, true, true };
    voice->setModulatedParameters (p);
    // No sample has been rendered since the change, so the fade has not moved and path 1 still
    // carries the rows.
    EXPECT_TRUE (ZedudeZ1VoiceInspector::filterPathNeeded (*voice, 0));
    renderVoice (*voice, 120);
    // 120 of 240 samples is position 0.5, and smoothstep gives 3 * 0.25 - 2 * 0.125 = 0.5.
    EXPECT_NEAR (ZedudeZ1VoiceInspector::routeWeight (*voice, 3, 0), 0.5, 1.0e-9) << "smoothstep at half way";
    EXPECT_TRUE (ZedudeZ1VoiceInspector::filterPathNeeded (*voice, 0));
    EXPECT_TRUE (ZedudeZ1VoiceInspector::filterPathNeeded (*voice, 2));
    renderVoice (*voice, 120);
    // Compared exactly: the fade must land on 1.0 itself, as path 1 may stop only when nothing is
    // left in it.
    EXPECT_EQ (ZedudeZ1VoiceInspector::routeWeight (*voice, 3, 0), 1.0);
    EXPECT_FALSE (ZedudeZ1VoiceInspector::filterPathNeeded (*voice, 0)) << "path 1 stops once every row has arrived";
}

TEST (VoiceRender, ModelCrossFadesAreClickFree)
{
    struct Case
    {
        const char* name;
        std::function<void (ZedudeZ1Parameters&)> from;
        std::function<void (ZedudeZ1Parameters&)> to;
    };
    // filterModel 0 is the ladder, 1 the Polivoks low-pass and 2 its band-pass, while vintage is a
    // separate flag. The last case clears that flag as well as setting the model, because vintage
    // takes precedence over filterModel in the light mode mapping tested below.
    const Case cases[] {
        { "ladder to Polivoks LP", [] (auto&) {}, [] (auto& q) { q.filterModel = 1; } },
        { "Polivoks BP to ladder", [] (auto& q) { q.filterModel = 2; }, [] (auto& q) { q.filterModel = 0; } },
        { "ladder to vintage", [] (auto&) {}, [] (auto& q) { q.filterVintage = true; } },
        { "vintage to ladder", [] (auto& q) { q.filterVintage = true; }, [] (auto& q) { q.filterVintage = false; } },
        { "vintage to Polivoks", [] (auto& q) { q.filterVintage = true; },
          [] (auto& q) { q.filterVintage = false; q.filterModel = 1; } },
    };
    for (const auto& c : cases)
    {
        auto p = sinePatch();
        p.filterFrequency = 3000.0;
        p.filterResonance = 0.2;
        // Applied before the voice is made, so the note starts on the old model and the one model
        // change is the measured one.
        c.from (p);
        const auto result = measureChange (p, [&] (ZedudeZ1Voice& v)
        {
            auto q = v.getParameters();
            c.to (q);
            v.setModulatedParameters (q);
        });
        EXPECT_LT (result.changeStep, 1.3 * result.steadyStep) << c.name;
        EXPECT_GT (result.levelAfter, 0.1) << c.name;
    }
}

TEST (VoiceRender, PolivoksModelCrossFadeRunsFiveMillisecondsWithSmoothstep)
{
    auto p = sinePatch();
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 1000);
    p.filterModel = 1;
    voice->setModulatedParameters (p);
    renderVoice (*voice, 60);
    // 60 of 240 samples is position 0.25, whose smoothstep weight is 3 * 0.0625 - 2 * 0.015625 =
    // 0.15625.
    EXPECT_NEAR (ZedudeZ1VoiceInspector::modeWeight (*voice, 0), ZedudeZ1Voice::crossfadeShape (0.25), 1.0e-12);
    renderVoice (*voice, 180);
    EXPECT_EQ (ZedudeZ1VoiceInspector::modeWeight (*voice, 0), 1.0);
}

TEST (VoiceRender, PolivoksRequestOnFilter2WaitsUntilFilter1HasFadedToTheLadder)
{
    auto p = sinePatch();
    p.filterModel = 1;
    // Row 1 feeds filter 2, so both filters have a sounding row during the handover.
    p.oscillatorFilterB = { 0, 1, 0 };
    p.rows[1].level = 0.5;
    auto voice = makeVoice (p);
    voice->noteOn (60, 1.0f, 1);
    renderVoice (*voice, 1000);
    // Filter 1 must be fully on the Polivoks model here, or there would be no share left for
    // filter 2 to wait for.
    ASSERT_EQ (ZedudeZ1VoiceInspector::modePosition (*voice, 0), 1.0);

    p.filterModel = 0;
    p.filter2Model = 2;
    voice->setModulatedParameters (p);
    renderVoice (*voice, 100);
    EXPECT_GT (ZedudeZ1VoiceInspector::modePosition (*voice, 0), 0.0);
    EXPECT_EQ (ZedudeZ1VoiceInspector::modePosition (*voice, 1), 0.0) << "held back while filter 1 still has a Polivoks share";
    // Makes 241 samples since the change, one more than filter 1's fade takes. The 240 samples
    // after that must complete filter 2's fade, so it has to start straight after filter 1
    // arrives.
    renderVoice (*voice, 141);
    EXPECT_EQ (ZedudeZ1VoiceInspector::modePosition (*voice, 0), 0.0);
    renderVoice (*voice, 240);
    EXPECT_EQ (ZedudeZ1VoiceInspector::modePosition (*voice, 1), 1.0);
}

TEST (VoiceRender, EnvelopeModulatedCutoffIsCappedBelowNyquist)
{
    struct Case
    {
        double cutoff, amount;
        float envelope;
        double rate, expected;
    };
    // The cap is the lower of 20000 Hz and 0.45 times the rate: 21600 gives way to 20000 at 48
    // kHz, and 14400 holds at 32 kHz. Amount 50 at full envelope and amount 100 at half envelope
    // both raise 1000 Hz by three octaves to 8000. The floor is 20 Hz. A NaN cutoff becomes 1000
    // Hz, and a NaN amount or envelope leaves the cutoff unmodulated.
    for (const auto c : { Case { 1000.0, 100.0, 1.0f, 48000.0, 20000.0 }, Case { 1000.0, 100.0, 1.0f, 32000.0, 14400.0 },
                          Case { 1000.0, 50.0, 1.0f, 48000.0, 8000.0 }, Case { 1000.0, -100.0, 1.0f, 48000.0, 20.0 },
                          Case { 1000.0, 100.0, 0.5f, 48000.0, 8000.0 }, Case { 1000.0, 100.0, 3.0f, 48000.0, 20000.0 },
                          Case { std::nan (""), 100.0, 0.0f, 48000.0, 1000.0 }, Case { 500.0, std::nan (""), 1.0f, 48000.0, 500.0 },
                          Case { 500.0, 100.0, std::nanf (""), 48000.0, 500.0 } })
        EXPECT_NEAR (ZedudeZ1Voice::filterEnvelopeTargetHz (c.cutoff, c.amount, c.envelope, c.rate), c.expected, 1.0e-9)
            << c.cutoff << " " << c.amount << " " << c.envelope << " " << c.rate;

    // Checks that the running voice applies the same cap, at one rate where 20000 Hz decides and
    // one where the rate does.
    for (const double sampleRate : { 48000.0, 32000.0 })
    {
        auto p = sinePatch();
        p.filterFrequency = 1000.0;
        p.filterEnvAmount = 100.0;
        auto voice = makeVoice (p, 0, 1, sampleRate);
        voice->noteOn (60, 1.0f, 1);
        renderVoice (*voice, 2000);
        EXPECT_EQ (ZedudeZ1VoiceInspector::filterTargetHz (*voice, 0), std::min (0.45 * sampleRate, 20000.0));
    }
}

TEST (VoiceRender, PolivoksDriveAndLightModesFollowTheModel)
{
    // Positive drive is divided by three (36 becomes 12, 9 becomes 3), negative drive passes
    // unchanged and NaN counts as 0 dB.
    EXPECT_EQ (ZedudeZ1Voice::polivoksDriveDbFor (36.0), 12.0);
    EXPECT_EQ (ZedudeZ1Voice::polivoksDriveDbFor (-12.0), -12.0);
    EXPECT_EQ (ZedudeZ1Voice::polivoksDriveDbFor (9.0), 3.0);
    EXPECT_EQ (ZedudeZ1Voice::polivoksDriveDbFor (std::nan ("")), 0.0);

    ZedudeZ1Parameters p;
    p.filter3Mode = 8;
    EXPECT_EQ (ZedudeZ1Voice::lightFilterModeFor (p, 0), 2);
    p.filterModel = 1;
    EXPECT_EQ (ZedudeZ1Voice::lightFilterModeFor (p, 0), 1);
    p.filterModel = 2;
    EXPECT_EQ (ZedudeZ1Voice::lightFilterModeFor (p, 0), 6);
    // filterModel is still 2 here, so getting 2 instead of 6 shows that vintage wins over the
    // model.
    p.filterVintage = true;
    EXPECT_EQ (ZedudeZ1Voice::lightFilterModeFor (p, 0), 2);
    // Filter 3 reports its own filter3Mode, whatever filter 1's model and vintage flag say.
    EXPECT_EQ (ZedudeZ1Voice::lightFilterModeFor (p, 2), 8);
}

TEST (VoiceRender, LightCpuModeEngagesAndReleasesWithoutClicks)
{
    for (const int model : { 0, 1, 2 })
    {
        auto p = sinePatch();
        p.rows[0].copies = 5;
        p.rows[0].unison = 0.3;
        p.filterModel = model;
        p.filterFrequency = 3000.0;
        p.filterResonance = 0.5;
        auto voice = makeVoice (p);
        voice->noteOn (57, 1.0f, 1);
        auto out = renderVoice (*voice, 9600);

        voice->requestLightCpuMode (true);
        EXPECT_FALSE (voice->isLightCpuMode()) << "a sounding voice fades out first";
        // The 4 ms fade is 192 samples, so 190 leave it just above 0 and the next 3 carry it past
        // the switch.
        append (out, renderVoice (*voice, 190));
        EXPECT_FALSE (voice->isLightCpuMode());
        EXPECT_LT (ZedudeZ1VoiceInspector::lightCpuFadeGain (*voice), 0.02);
        append (out, renderVoice (*voice, 3));
        EXPECT_TRUE (voice->isLightCpuMode()) << "switched when the 4 ms fade reached 0";
        // Brings the light stretch to 4800 samples, so the release falls at sample 14400, where
        // the windows below expect it.
        append (out, renderVoice (*voice, 4800 - 193));
        EXPECT_EQ (ZedudeZ1VoiceInspector::lightCpuFadeGain (*voice), 1.0);
        // Index 3 is the fourth of the five copies, the first one that light mode drops.
        EXPECT_EQ (ZedudeZ1VoiceInspector::copyGain (*voice, 0, 3), 0.0) << "three copies in light mode";
        EXPECT_GT (peak (out.left, 12000, 14400), 0.01) << "the substitute sounds";

        voice->requestLightCpuMode (false);
        append (out, renderVoice (*voice, 4800));
        EXPECT_FALSE (voice->isLightCpuMode());

        // The substitute may sound a little different; a click is a step larger
        // than either steady sound makes.
        const double steady = std::max ({ largestStep (out.left, 4800, 9600), largestStep (out.left, 12000, 14400),
                                          largestStep (out.left, 16800) });
        EXPECT_LT (largestStep (out.left, 9599, 10200), 1.3 * steady) << "engage, model " << model;
        EXPECT_LT (largestStep (out.left, 14399, 15000), 1.3 * steady) << "release, model " << model;
    }
}

TEST (VoiceRender, BadRenderCallsWriteNothing)
{
    auto voice = makeVoice (sinePatch());
    voice->noteOn (60, 1.0f, 1);
    // One sample longer than a block, so the oversized call has real memory behind it, and zeroed
    // so that a written sample shows up in the peak.
    std::vector<float> left (block + 1, 0.0f), right (block + 1, 0.0f);
    voice->render (left.data(), right.data(), block + 1);
    voice->render (left.data(), right.data(), 0);
    // One missing channel rejects the whole call: the valid buffer must stay at zero too.
    voice->render (nullptr, right.data(), 16);
    voice->render (left.data(), nullptr, 16);
    EXPECT_EQ (peak (left), 0.0);
    EXPECT_EQ (peak (right), 0.0);
    EXPECT_EQ (ZedudeZ1VoiceInspector::envelope (*voice, 0).getStage(), vornith::dsp::AmpEnvelope::Stage::Attack) << "and advance nothing";
}

// The editor as a host opens it through the built bundle, on the X server in
// $DISPLAY (run under xvfb-run -a -s "-screen 0 2400x1400x24"):
//
//   - open to first paint: from asking the instance for its editor to the
//     first picture on screen that is more than one colour (target 300 ms);
//   - reopen under a skin: the synth page shown under "silver-console" once,
//     then from asking for a new editor to the first picture that shows the
//     page under that skin again, from the artwork the process kept (target
//     300 ms; skipped when no skin is installed: the bundle's store, or
//     QUARMELO_SKIN_ROOT);
//   - idle: the process's CPU time while the open editor sits untouched, less
//     the same with the editor closed (target 2 % of one core);
//   - the 99th-percentile time of a 256-sample block rendered on an audio
//     thread with eight notes held, with the editor closed and open (target:
//     open within 10 % of closed, on a machine with at least 4 cores).
//
// Pin it to free cores, e.g. taskset -c 2-7.

#include "EditorSession.h"
#include "SkinnedWindow.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using quarmelo::host::EditorSession;

double cpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec * 1e-6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec * 1e-6;
}

/** The share of one core the process uses while its event loop idles for 5 s. */
double idleLoad()
{
    const double cpuBefore = cpuSeconds();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    EditorSession::pump (5000);
    return (cpuSeconds() - cpuBefore) / ((juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0);
}

/** Milliseconds from asking for the editor to its first painted picture. */
double openToFirstPaint (EditorSession& session)
{
    juce::String error;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    if (! session.openEditor (error, 0))
        return -1.0;
    while (! session.hasPainted())
    {
        EditorSession::pump (2);
        if (juce::Time::getMillisecondCounterHiRes() - start > 5000.0)
            return -1.0;
    }
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** Milliseconds from asking for an editor to the first picture of the page
    that matches `skinned` (within a twentieth of its pixels); -1 after 5 s. */
double openToSkinnedPicture (EditorSession& session, const juce::Image& skinned)
{
    juce::String error;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    if (! session.openEditor (error, 0))
        return -1.0;
    while (quarmelo::host::skinwindow::pageDifference (session, session.captureNow(), skinned) > 0.05)
    {
        EditorSession::pump (2);
        if (juce::Time::getMillisecondCounterHiRes() - start > 5000.0)
            return -1.0;
    }
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** Shows the synth page under the silver console once, then times reopening
    the editor to that picture five times; prints the median and the worst. */
void reportReopenUnderSkin (EditorSession& session)
{
    namespace skin = quarmelo::host::skinwindow;
    juce::String error;
    const auto vector = skin::selectSkinForTheRun ("silver-console", error) ? skin::vectorPicture (session, "synth", error)
                                                                            : std::nullopt;
    skin::useRunSkinRoot();
    const auto skinned = vector && skin::reopen (session, error) ? skin::waitForSkinnedPage (session, *vector, { *vector }, error)
                                                                 : std::nullopt;
    session.closeEditor();
    if (! skinned)
    {
        std::printf ("reopen under a skin: skipped, no skin shows (%s)\n", error.toRawUTF8());
        return;
    }

    std::vector<double> reopens;
    for (int i = 0; i < 5; ++i)
    {
        reopens.push_back (openToSkinnedPicture (session, *skinned));
        session.closeEditor();
    }
    std::sort (reopens.begin(), reopens.end());
    std::printf ("reopen under a skin to its picture: median %.1f ms, worst %.1f ms (target 300 ms; -1 never shown)\n",
                 reopens[2], reopens.front() < 0.0 ? -1.0 : reopens.back());
}

/** The 99th-percentile block time in microseconds while the main thread pumps
    its event loop for `seconds`. */
double blockTimeP99 (EditorSession& session, double seconds)
{
    auto& plugin = session.host().instance();
    std::atomic<bool> running { true };
    std::vector<double> times;
    times.reserve (100000);
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int note : { 48, 52, 55, 59, 62, 64, 67, 71 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        while (running.load())
        {
            buffer.clear();
            const auto start = juce::Time::getHighResolutionTicks();
            plugin.processBlock (buffer, midi);
            times.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1e6);
            midi.clear();
            // Paced at real time, as a host's audio thread is.
            std::this_thread::sleep_for (std::chrono::microseconds (5333 - (int) std::min (5000.0, times.back())));
        }
    });
    EditorSession::pump ((int) (seconds * 1000.0));
    running.store (false);
    audio.join();
    std::sort (times.begin(), times.end());
    return times.empty() ? 0.0 : times[(std::size_t) ((double) (times.size() - 1) * 0.99)];
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::String error;
    auto driver = quarmelo::host::XDisplayDriver::open (error);
    if (driver == nullptr)
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }
    driver->makeWindowManagerAtoms();

    EditorSession session (juce::File (argc > 1 ? argv[1] : QUARMELO_BENCH_BUNDLE), *driver);
    if (! session.loadNewInstance (error))
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    std::vector<double> opens;
    for (int i = 0; i < 7; ++i)
    {
        opens.push_back (openToFirstPaint (session));
        session.closeEditor();
    }
    std::sort (opens.begin(), opens.end());
    std::printf ("open to first paint: median %.1f ms, worst %.1f ms (target 300 ms)\n", opens[3], opens.back());
    reportReopenUnderSkin (session);

    const double closedP99 = blockTimeP99 (session, 6.0);

    const double idleClosed = idleLoad();
    session.openEditor (error);
    const double idleOpen = idleLoad();
    std::printf ("idle open editor: %.2f %% of one core more than closed (%.2f %% open, %.2f %% closed; target 2 %%)\n",
                 (idleOpen - idleClosed) * 100.0, idleOpen * 100.0, idleClosed * 100.0);

    const double openP99 = blockTimeP99 (session, 6.0);
    std::printf ("block time p99: closed %.1f us, open %.1f us, open/closed %.3f (target 1.10; %u cores)\n",
                 closedP99, openP99, openP99 / closedP99, std::thread::hardware_concurrency());
    session.closeEditor();
    return 0;
}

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
//     the same with the editor closed, the two in turns (target 2 % of one
//     core);
//   - idle while hidden: the same with the open editor's window minimised
//     as a window manager does, and with a window of the host's over it
//     (target: no more than the editor's timers cost);
//   - idle with four instances' editors open at once, tiled so that none
//     covers another, less the same four closed (target 2 % of one core each);
//   - the 99th-percentile time of a 256-sample block rendered on an audio
//     thread with eight notes held, with the editor closed and open in
//     turns, the thread in the real-time class where the system allows it,
//     as a host's is (target: open within 10 % of closed, on a machine with
//     at least 4 cores).
//
// Pin it to free cores, e.g. taskset -c 2-7. `--idle-only` after the bundle
// path runs only the idle parts, `--blocks-only` only the block times (each
// for a profiler, or for more runs of one row).

#include "EditorSession.h"
#include "SkinnedWindow.h"

#include "Plugin/Editor/EditorLayout.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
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

/** What the process's threads have used so far: CPU seconds and wake-ups
    (the times a thread gave up its core to wait; the kernel counts them
    whatever the machine's load, unlike the switches the load forces),
    and the CPU seconds of its thread pools' workers alone. */
struct ThreadTotals
{
    double cpu = 0.0;
    double workersCpu = 0.0;
    long long wakeUps = 0;
};

ThreadTotals threadTotals()
{
    ThreadTotals totals;
    const double tick = (double) sysconf (_SC_CLK_TCK);
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        // stat: "pid (comm) state ..."; utime and stime are the 12th and 13th fields after the name.
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 13)
        {
            const double seconds = (fields[12].getDoubleValue() + fields[13].getDoubleValue()) / tick;
            totals.cpu += seconds;
            if (stat.contains ("(Pool)"))
                totals.workersCpu += seconds;
        }
        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.startsWith ("voluntary_ctxt_switches:"))
                totals.wakeUps += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    }
    return totals;
}

/** Lets background work the plug-in started (skin art decoded on its pool)
    end before an idle measurement: waits until its workers used no CPU for
    a second, for at most 60 s. */
void waitForBackgroundWork()
{
    for (int second = 0; second < 60; ++second)
    {
        const double before = threadTotals().workersCpu;
        EditorSession::pump (1000);
        if (threadTotals().workersCpu - before < 0.005)
            return;
    }
}

/** The share of one core the process uses, and its wake-ups a second,
    while its event loop idles for 5 s. */
struct IdleLoad
{
    double cpu = 0.0;
    double wakeUpsPerSecond = 0.0;
};

IdleLoad idleLoad()
{
    waitForBackgroundWork();
    const auto before = threadTotals();
    const double cpuBefore = cpuSeconds();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    EditorSession::pump (5000);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0;
    return { (cpuSeconds() - cpuBefore) / seconds, (double) (threadTotals().wakeUps - before.wakeUps) / seconds };
}

/** An open's wall time, and the CPU time all the process's threads used in
    it, which compares across machines where the wall time does not. */
struct OpenTime
{
    double wallMs = -1.0;
    double cpuMs = 0.0;

    bool operator< (const OpenTime& other) const { return wallMs < other.wallMs; }
};

/** The mean of idle loads measured in turns. */
IdleLoad meanOf (const std::vector<IdleLoad>& loads)
{
    IdleLoad mean;
    for (const auto& load : loads)
    {
        mean.cpu += load.cpu / (double) loads.size();
        mean.wakeUpsPerSecond += load.wakeUpsPerSecond / (double) loads.size();
    }
    return mean;
}

/** How many turns each of the closed and the open editor idles for. */
constexpr int idleRounds = 5;

/** The idle load with the editor closed and open. One stretch of each
    compared the machine's drift as much as the editor (the same build
    measured 0.0 to 3.2 % apart): the two states take turns in rounds of
    5 s each, and each state's rounds are averaged. Three rounds left the
    difference of whole runs of one build 1.4 to 2.7 % of a core apart, so
    there are five, and the spread of the rounds' differences is printed
    beside them. Leaves the editor open. */
std::pair<IdleLoad, IdleLoad> idleClosedAndOpen (EditorSession& session)
{
    juce::String error;
    std::vector<IdleLoad> closed, open;
    for (int round = 0; round < idleRounds; ++round)
    {
        session.closeEditor();
        closed.push_back (idleLoad());
        session.openEditor (error);
        open.push_back (idleLoad());
    }
    std::printf ("idle turns, closed and open:");
    double lowest = 100.0, highest = -100.0;
    for (size_t round = 0; round < open.size(); ++round)
    {
        const auto difference = (open[round].cpu - closed[round].cpu) * 100.0;
        lowest = std::min (lowest, difference);
        highest = std::max (highest, difference);
        std::printf (" %.2f/%.2f %%", closed[round].cpu * 100.0, open[round].cpu * 100.0);
    }
    std::printf ("; open less closed per turn %.2f to %.2f %%\n", lowest, highest);
    return { meanOf (closed), meanOf (open) };
}

/** From asking for the editor to its first painted picture; a wall time of
    -1 when none came within 5 s. */
OpenTime openToFirstPaint (EditorSession& session)
{
    juce::String error;
    const auto cpuStart = cpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    if (! session.showEditor (error))
        return {};
    while (! session.hasPainted())
    {
        EditorSession::pump (2);
        if (juce::Time::getMillisecondCounterHiRes() - start > 5000.0)
            return {};
    }
    return { juce::Time::getMillisecondCounterHiRes() - start, (cpuSeconds() - cpuStart) * 1000.0 };
}

/** Milliseconds from asking for an editor to the first picture of the page
    that matches `skinned` (within a twentieth of its pixels); -1 after 5 s. */
double openToSkinnedPicture (EditorSession& session, const juce::Image& skinned)
{
    juce::String error;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    if (! session.showEditor (error))
        return -1.0;
    while (quarmelo::host::skinwindow::pageDifference (session, session.captureNow(), skinned) > 0.05)
    {
        EditorSession::pump (2);
        if (juce::Time::getMillisecondCounterHiRes() - start > 5000.0)
            return -1.0;
    }
    return juce::Time::getMillisecondCounterHiRes() - start;
}

/** Whether the bundle's editor can show a built-in skin: the skin root
    variable is set, or the bundle's resources name an artwork store or hold
    skins of their own. */
bool bundleHasSkins (const juce::File& bundle)
{
    if (const auto* root = std::getenv ("QUARMELO_SKIN_ROOT"); root != nullptr && *root != 0)
        return true;
    const auto resources = bundle.getChildFile ("Contents/Resources/QUARMELO");
    return resources.getChildFile ("shared-artwork.json").existsAsFile() || resources.getChildFile ("skins").isDirectory();
}

/** Shows the synth page under the silver console once, then times reopening
    the editor to that picture five times; prints the median and the worst. */
void reportReopenUnderSkin (EditorSession& session, const juce::File& bundle)
{
    namespace skin = quarmelo::host::skinwindow;
    // Without skins the scenario below would wait its whole bound (five
    // minutes) for a skinned page that cannot come.
    if (! bundleHasSkins (bundle))
    {
        std::printf ("reopen under a skin: skipped, the bundle names no skins and QUARMELO_SKIN_ROOT is not set\n");
        return;
    }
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

/** Raises the calling thread to the real-time class a host gives its audio
    thread, so that its block times are the plug-in's own and not waits for a
    core the scheduler gave another thread. False where the system refuses. */
bool runAsRealTime()
{
    sched_param param {};
    param.sched_priority = std::min (70, sched_get_priority_max (SCHED_FIFO));
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &param) == 0;
}

/** The times in microseconds of 256-sample blocks with eight notes held,
    rendered on an audio thread paced at real time while the main thread
    pumps its event loop for `seconds`. `realTime` is cleared when the
    thread could not run in the real-time class. */
std::vector<double> blockTimes (EditorSession& session, double seconds, bool& realTime)
{
    auto& plugin = session.host().instance();
    std::atomic<bool> running { true };
    std::atomic<bool> gotRealTime { false };
    std::vector<double> times;
    times.reserve (100000);
    std::thread audio ([&]
    {
        gotRealTime = runAsRealTime();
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
    realTime = realTime && gotRealTime.load();
    return times;
}

double percentile99 (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return times.empty() ? 0.0 : times[(std::size_t) ((double) (times.size() - 1) * 0.99)];
}

constexpr int blockRounds = 4;

/** The 99th-percentile block time with the editor closed and open. A single
    stretch of each, minutes apart, compared the machine's drift more than
    the editor: the two states take turns in rounds of 3 s, each after
    the plug-in's background work has ended, and each state's blocks are
    pooled. Leaves the editor open. */
void reportBlockTimes (EditorSession& session)
{
    juce::String error;
    bool realTime = true;
    std::vector<double> closed, open;
    double closedCpu = 0.0, openCpu = 0.0;
    // The process's CPU time over a round, audio thread included: the
    // difference between the states is what the open editor costs while
    // the instrument plays.
    const auto timedRound = [&] (std::vector<double>& times, double& cpu)
    {
        waitForBackgroundWork();
        const auto cpuBefore = cpuSeconds();
        const auto round = blockTimes (session, 3.0, realTime);
        cpu += cpuSeconds() - cpuBefore;
        times.insert (times.end(), round.begin(), round.end());
    };
    for (int round = 0; round < blockRounds; ++round)
    {
        session.closeEditor();
        timedRound (closed, closedCpu);
        session.openEditor (error);
        timedRound (open, openCpu);
    }
    const auto closedP99 = percentile99 (closed);
    const auto openP99 = percentile99 (open);
    std::printf ("block time p99: closed %.1f us, open %.1f us, open/closed %.3f (target 1.10; %u cores; %zu blocks each;"
                 " audio thread %s); CPU while playing %.2f %% of one core more with the editor open\n",
                 closedP99, openP99, openP99 / closedP99, std::thread::hardware_concurrency(), std::min (closed.size(), open.size()),
                 realTime ? "real-time" : "at normal priority, the system refused real-time",
                 (openCpu - closedCpu) / (3.0 * blockRounds) * 100.0);
}

/** The idle cost of the open editor while its window is minimised, and while
    a window of the host's covers it, less `idleClosed`. */
void reportHiddenIdle (EditorSession& session, quarmelo::host::XDisplayDriver& driver, const IdleLoad& idleClosed)
{
    const auto window = session.windowHandle();
    driver.setMinimised (window, true);
    EditorSession::pump (300);
    const auto minimised = idleLoad();
    driver.setMinimised (window, false);
    EditorSession::pump (300);

    driver.setCovered (window, true);
    EditorSession::pump (300);
    const auto covered = idleLoad();
    driver.setCovered (window, false);
    EditorSession::pump (300);
    std::printf ("idle hidden editor: minimised %.2f %%, covered %.2f %% of one core more than closed"
                 " (%.0f and %.0f more wake-ups a second)\n",
                 (minimised.cpu - idleClosed.cpu) * 100.0, (covered.cpu - idleClosed.cpu) * 100.0,
                 minimised.wakeUpsPerSecond - idleClosed.wakeUpsPerSecond, covered.wakeUpsPerSecond - idleClosed.wakeUpsPerSecond);
}

/** The idle cost of each editor with `count` instances' editors open at
    once, tiled on the screen (each at most half its width), less the same
    instances with their editors closed. */
void reportIdleOfInstances (const juce::File& bundle, quarmelo::host::XDisplayDriver& driver, int count)
{
    juce::String error;
    std::vector<std::unique_ptr<EditorSession>> sessions;
    for (int i = 0; i < count; ++i)
    {
        sessions.push_back (std::make_unique<EditorSession> (bundle, driver));
        if (! sessions.back()->loadNewInstance (error))
        {
            std::printf ("idle of %d editors: skipped (%s)\n", count, error.toRawUTF8());
            return;
        }
    }
    EditorSession::pump (1000);
    const auto closed = idleLoad();

    const auto screen = driver.screenBounds();
    const int columns = 2;
    for (int i = 0; i < count; ++i)
    {
        auto& session = *sessions[(std::size_t) i];
        session.openEditor (error);
        const int width = std::min (session.windowSize().getWidth(), screen.getWidth() / columns);
        session.resizeWindow (width, vornith::plugin::editorlayout::heightForWidth (width));
        const auto size = session.windowSize();
        session.moveWindow ({ (i % columns) * size.getWidth(), (i / columns) * size.getHeight() });
    }
    EditorSession::pump (3000);
    const auto open = idleLoad();
    std::printf ("idle of %d open editors: %.2f %% of one core each more than closed (%.2f %% open, %.2f %% closed; target 2 %%),"
                 " %.0f more wake-ups a second each\n",
                 count, (open.cpu - closed.cpu) * 100.0 / count, open.cpu * 100.0, closed.cpu * 100.0,
                 (open.wakeUpsPerSecond - closed.wakeUpsPerSecond) / count);
    for (auto& session : sessions)
        session->closeEditor();
}

/** Selects the silver console skin when one is installed and lets an editor
    load it once, so that the idle parts measure a settled skinned page. */
void settleUnderSkin (EditorSession& session)
{
    juce::String error;
    if (! quarmelo::host::skinwindow::selectSkinForTheRun ("silver-console", error))
        return;
    quarmelo::host::skinwindow::useRunSkinRoot();
    session.openEditor (error);
    waitForBackgroundWork();
    session.closeEditor();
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
    // A host has its desktop before it opens any editor. Made here, the
    // host's first look at the desktop (its theme asked of a child process
    // when no settings daemon runs, as under xvfb) stays out of the first
    // timed open; the plug-in's own desktop is still made inside it.
    juce::Desktop::getInstance();

    const juce::File bundle (argc > 1 ? argv[1] : QUARMELO_BENCH_BUNDLE);
    const juce::String only (argc > 2 ? argv[2] : "");
    const bool idleOnly = only == "--idle-only";
    const bool blocksOnly = only == "--blocks-only";
    EditorSession session (bundle, *driver);
    if (! session.loadNewInstance (error))
    {
        std::fprintf (stderr, "%s\n", error.toRawUTF8());
        return 1;
    }

    if (blocksOnly)
    {
        settleUnderSkin (session);
        reportBlockTimes (session);
        return 0;
    }

    if (idleOnly)
        settleUnderSkin (session);
    else
    {
        std::vector<OpenTime> opens;
        for (int i = 0; i < 7; ++i)
        {
            opens.push_back (openToFirstPaint (session));
            session.closeEditor();
        }
        std::sort (opens.begin(), opens.end());
        const auto worst = opens.front().wallMs < 0.0 ? OpenTime {} : opens.back();
        std::printf ("open to first paint: median %.1f ms, worst %.1f ms (target 300 ms; CPU %.1f and %.1f ms)\n",
                     opens[3].wallMs, worst.wallMs, opens[3].cpuMs, worst.cpuMs);
        reportReopenUnderSkin (session, bundle);
    }

    const auto [idleClosed, idleOpen] = idleClosedAndOpen (session);
    std::printf ("idle open editor: %.2f %% of one core more than closed (%.2f %% open, %.2f %% closed, each the mean of"
                 " %d turns of 5 s; target 2 %%), %.0f more wake-ups a second\n",
                 (idleOpen.cpu - idleClosed.cpu) * 100.0, idleOpen.cpu * 100.0, idleClosed.cpu * 100.0, idleRounds,
                 idleOpen.wakeUpsPerSecond - idleClosed.wakeUpsPerSecond);
    reportHiddenIdle (session, *driver, idleClosed);

    if (! idleOnly)
        reportBlockTimes (session);
    session.closeEditor();
    reportIdleOfInstances (bundle, *driver, 4);
    return 0;
}

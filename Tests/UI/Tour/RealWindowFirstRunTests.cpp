// The first-run check: the tour shows itself once per installation, in one
// editor of all running hosts. The tour sits in a real window on an X server
// (ctest label gui), and the timer's callbacks are driven directly instead of
// waiting for them. A helper process stands in for a second host.

#include "UI/Tour/WelcomeTour.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::WelcomeTour;
namespace tour = vornith::ui::tour;

// Used at teardown to remove the lock's file, so the folder chosen here has to agree with the one
// JUCE picks.
juce::File lockFileOf (const juce::String& lockName)
{
    // Where JUCE keeps an inter-process lock on this system.
    const juce::File varTmp ("/var/tmp");
    return (varTmp.isDirectory() ? varTmp : juce::File ("/tmp")).getChildFile (lockName);
}

// Each test gets its own folder and lock name, so it touches neither a real installation's files
// nor those of a test running beside it.
struct RealWindowFirstRun : ::testing::Test
{
    // A constructor cannot use ASSERT, so each test checks for itself that the host really got a
    // window.
    RealWindowFirstRun()
    {
        folder.createDirectory();
        host.setBounds (0, 0, 800, 450);
        host.addToDesktop (0);
        host.setVisible (true);
    }

    ~RealWindowFirstRun() override
    {
        // The tours go first, while their window and files still exist. Left to member destruction
        // they would outlive the folder deleted below.
        tours.clear();
        host.removeFromDesktop();
        lockFileOf (places.lockName).deleteFile();
        folder.deleteRecursively();
    }

    // Adds the tour as a hidden child, so a tour that is visible later has shown itself. The
    // reference stays valid when further editors are opened, because the vector holds pointers.
    WelcomeTour& openEditor()
    {
        auto& added = *tours.emplace_back (std::make_unique<WelcomeTour> (places));
        host.addChildComponent (added);
        added.setBounds (host.getLocalBounds());
        return added;
    }

    // The id file's folder must exist already, which is why tests create it first. A failed ASSERT
    // leaves only this helper, not the test.
    void install (const juce::String& text) { ASSERT_TRUE (places.installerIdFile.replaceWithText (text)); }

    /** A fresh id, so that what one test presents does not answer for another. */
    static juce::String newInstallationId() { return "install-" + juce::Uuid().toString(); }

    // Declared before places, whose paths are built from it.
    const juce::File folder { juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                  .getNonexistentChildFile ("tour-first-run", "") };
    // Nothing here creates the marker's Settings folder; the code under test has to do so when it
    // writes the marker.
    tour::FirstRunPlaces places { folder.getChildFile ("QUARMELO Factory").getChildFile ("installation-id"),
                                  "quarmelo-tour-test-" + juce::Uuid().toString(),
                                  folder.getChildFile ("Settings").getChildFile ("tour-installation-id") };
    juce::Component host;
    std::vector<std::unique_ptr<WelcomeTour>> tours;
};

TEST_F (RealWindowFirstRun, WithoutAnInstallationIdTheTourIsNotShownAfterFourReads)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";

    // The cast gives the three entries a common type, since a bare nullptr would not deduce as
    // const char*. No file, an empty file and one with only whitespace must all count as having no
    // id.
    for (const auto* installed : { (const char*) nullptr, "", "  \n" })
    {
        SCOPED_TRACE (installed == nullptr ? "no file" : "empty file");
        places.installerIdFile.deleteFile();
        places.installerIdFile.getParentDirectory().createDirectory();

        if (installed != nullptr)
            install (installed);

        // A new editor for each case, as the count of attempts belongs to the tour and has to
        // start from 0 again.
        auto& tour = openEditor();

        // The first three fruitless reads each schedule another a second later; the fourth stops
        // the timer for good. Calling the callback directly spares the test those seconds.
        for (int read = 1; read <= 3; ++read)
        {
            tour.timerCallback();
            EXPECT_TRUE (tour.isTimerRunning()) << read;
            EXPECT_EQ (tour.getTimerInterval(), 1000) << read;
        }

        tour.timerCallback();
        EXPECT_FALSE (tour.isTimerRunning());
        EXPECT_EQ (tour.firstRun().attempts(), 4);
        EXPECT_FALSE (tour.isVisible());
        EXPECT_FALSE (places.markerFile.exists());
    }
}

TEST_F (RealWindowFirstRun, ALateInstallationIdIsFoundOnALaterRead)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    auto& tour = openEditor();

    // This read finds no file and uses up one of the four attempts.
    tour.timerCallback();
    ASSERT_EQ (tour.getTimerInterval(), 1000);

    places.installerIdFile.getParentDirectory().createDirectory();
    const auto id = newInstallationId();
    install (id);
    tour.timerCallback();

    EXPECT_TRUE (tour.isVisible());
    EXPECT_EQ (places.markerFile.loadFileAsString(), id);
}

TEST_F (RealWindowFirstRun, ANewInstallationShowsTheTourAndWritesTheMarker)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    const auto id = newInstallationId();
    install ("  " + id + "\n");
    auto& tour = openEditor();

    tour.timerCallback();

    EXPECT_TRUE (tour.isVisible());
    EXPECT_EQ (tour.getStep(), 0);
    EXPECT_FALSE (tour.isTimerRunning());
    // Only fruitless tries are counted, so success on the first callback leaves 0.
    EXPECT_EQ (tour.firstRun().attempts(), 0);
    // The id alone, trimmed, as 8-bit text without a byte-order mark.
    juce::MemoryBlock marker;
    ASSERT_TRUE (places.markerFile.loadFileAsData (marker));
    EXPECT_EQ (marker.toString(), id);
    EXPECT_EQ (tour::TourFirstRun::presentedInstallationId(), id);
}

TEST_F (RealWindowFirstRun, AnInstallationTheMarkerAlreadyNamesShowsNothing)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    places.markerFile.getParentDirectory().createDirectory();
    const auto id = newInstallationId();
    install (id);
    // The trailing newline checks that the marker is trimmed before it is compared with the id.
    ASSERT_TRUE (places.markerFile.replaceWithText (id + "\n"));
    auto& tour = openEditor();

    tour.timerCallback();

    EXPECT_FALSE (tour.isVisible());
    EXPECT_FALSE (tour.isTimerRunning());
    // The id is recorded for the whole process even though nothing was shown, so later editors
    // here need not look at the files.
    EXPECT_EQ (tour::TourFirstRun::presentedInstallationId(), id);
}

TEST_F (RealWindowFirstRun, LaterEditorsOfTheSameProcessStopWithoutLookingAgain)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    install (newInstallationId());
    auto& first = openEditor();
    first.timerCallback();
    ASSERT_TRUE (first.isVisible());

    // Without the marker a fresh process would show the tour again; this one
    // has already handled the installation.
    ASSERT_TRUE (places.markerFile.deleteFile());
    auto& second = openEditor();
    second.timerCallback();

    EXPECT_FALSE (second.isVisible());
    EXPECT_FALSE (second.isTimerRunning());
    // A second look would have written the marker again; its absence shows that the editor stopped
    // on the process-wide record alone.
    EXPECT_FALSE (places.markerFile.exists());
}

TEST_F (RealWindowFirstRun, AMarkerThatCannotBeWrittenStillShowsTheTour)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    install (newInstallationId());
    // The marker's folder cannot be made: a file stands where it would be.
    ASSERT_TRUE (places.markerFile.getParentDirectory().replaceWithText ("in the way"));
    auto& tour = openEditor();

    tour.timerCallback();

    // Failing to record the installation must not cost the user the tour. The file in the way has
    // to survive the attempt as well.
    EXPECT_TRUE (tour.isVisible());
    EXPECT_FALSE (tour.isTimerRunning());
    EXPECT_TRUE (places.markerFile.getParentDirectory().existsAsFile());
}

// Two waits with different intervals: 180 ms while there is no showing window, 500 ms while
// canShow says no.
TEST_F (RealWindowFirstRun, TheCheckWaitsForAShowingWindowAndAnOpenGate)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    install (newInstallationId());

    // This tour is never given a parent, so it has no window at all; the next one has a window
    // that is hidden.
    WelcomeTour orphan (places);
    orphan.timerCallback();
    EXPECT_EQ (orphan.getTimerInterval(), 180);
    EXPECT_FALSE (orphan.isVisible());

    auto& tour = openEditor();
    host.setVisible (false);
    tour.timerCallback();
    EXPECT_EQ (tour.getTimerInterval(), 180);

    host.setVisible (true);
    bool aboutShowing = true;
    // The gate captures the flag by reference, so changing aboutShowing opens it without setting
    // canShow again.
    tour.canShow = [&] { return ! aboutShowing; };
    tour.timerCallback();
    EXPECT_EQ (tour.getTimerInterval(), 500);
    EXPECT_FALSE (tour.isVisible());
    // A waiting editor must not claim the installation: with the marker written this early, the
    // tour would be lost if the editor closed before the gate opened.
    EXPECT_FALSE (places.markerFile.exists());

    aboutShowing = false;
    tour.timerCallback();
    EXPECT_TRUE (tour.isVisible());
    EXPECT_TRUE (places.markerFile.exists());
}

// No installation id is written here, so a replay has to work without the first-run check. It
// stays pending for as long as the gate is closed.
TEST_F (RealWindowFirstRun, AReplayWaitsWhileTheGateIsClosedAndShowsWhenItOpens)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    auto& tour = openEditor();
    bool aboutShowing = true;
    tour.canShow = [&] { return ! aboutShowing; };

    tour.replay();
    for (int wait = 0; wait < 3; ++wait)
    {
        tour.timerCallback();
        EXPECT_TRUE (tour.isReplayPending());
        EXPECT_FALSE (tour.isVisible());
        EXPECT_EQ (tour.getTimerInterval(), 500);
    }

    aboutShowing = false;
    tour.timerCallback();
    EXPECT_FALSE (tour.isReplayPending());
    EXPECT_TRUE (tour.isVisible());
    EXPECT_EQ (tour.getStep(), 0);
    EXPECT_FALSE (tour.isTimerRunning());
}

// Holds the inter-process lock from a helper process for as long as this object lives. A second
// process is needed because on POSIX systems JUCE's lock is a file lock owned by the process,
// which does not conflict with itself. Two files carry the handshake: the holder waits for "ready"
// to appear and writes "release" to end the hold.
class LockHolder
{
public:
    LockHolder (const juce::String& lockName, const juce::File& handshake)
        : ready (handshake.getChildFile ("ready")), release (handshake.getChildFile ("release"))
    {
        handshake.createDirectory();

        // The 0 asks for no output pipes, since nothing here would read them. If the helper does
        // not start, "ready" never appears and holds() stays false.
        if (! process.start (juce::StringArray { QUARMELO_TOUR_TEST_HELPER, "hold", lockName,
                                                 ready.getFullPathName(), release.getFullPathName() },
                             0))
            return;

        // Waits up to 20 seconds in steps of 5 ms, but gives up at once when the helper exits
        // early.
        for (int waited = 0; waited < 20000 && process.isRunning() && ! ready.exists(); waited += 5)
            juce::Thread::sleep (5);
    }

    ~LockHolder() { letGo(); }

    bool holds() const { return ready.exists() && ! release.exists(); }

    // Waits for the helper to exit, because the lock is certain to be free only then. The
    // destructor calls this too, so a test that stops at a failed ASSERT still lets the helper go.
    void letGo()
    {
        release.replaceWithText ("go");
        process.waitForProcessToFinish (20000);
    }

private:
    juce::File ready, release;
    juce::ChildProcess process;
};

// Runs the check in a fresh process, which shares the files and the lock but not this process's
// record of handled installations. Reading the output blocks until the helper closes it. JUCE
// captures standard error too by default, so a stray message there would spoil the comparison with
// "present" or "finish".
juce::String runFirstRunInAnotherProcess (const tour::FirstRunPlaces& places)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray { QUARMELO_TOUR_TEST_HELPER, "check",
                                             places.installerIdFile.getFullPathName(), places.lockName,
                                             places.markerFile.getFullPathName() }))
        return "could not start the helper";

    const auto output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (20000);
    return output;
}

TEST_F (RealWindowFirstRun, WhileAnotherProcessHoldsTheLockThisEditorGivesUpAfterEightTries)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    const auto id = newInstallationId();
    install (id);

    LockHolder other (places.lockName, folder.getChildFile ("handshake"));
    ASSERT_TRUE (other.holds());
    auto& tour = openEditor();

    // Seven refused tries each schedule another after 500 ms; the eighth gives up. In a running
    // editor that spans about 7 x 500 ms = 3.5 seconds.
    for (int attempt = 1; attempt <= 7; ++attempt)
    {
        tour.timerCallback();
        EXPECT_EQ (tour.getTimerInterval(), 500) << attempt;
        EXPECT_FALSE (tour.isVisible()) << attempt;
    }

    tour.timerCallback();
    EXPECT_FALSE (tour.isTimerRunning());
    EXPECT_EQ (tour.firstRun().attempts(), 8);
    EXPECT_FALSE (tour.isVisible());
    EXPECT_FALSE (places.markerFile.exists());
    // The record is shared by the whole process and may still hold an earlier test's id, so the
    // check is that it is not this one, rather than that it is empty.
    EXPECT_TRUE (tour::TourFirstRun::presentedInstallationId() != id);
}

TEST_F (RealWindowFirstRun, OfTwoProcessesOnlyOneShowsTheTour)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    const auto id = newInstallationId();
    install (id);

    // The other process opens its editor first and shows the tour ...
    EXPECT_EQ (runFirstRunInAnotherProcess (places), "present");
    EXPECT_EQ (places.markerFile.loadFileAsString(), id);

    // ... so this one, opening later, does not.
    auto& tour = openEditor();
    // This process has no record of the id yet, so only the marker written by the helper can stop
    // it.
    tour.timerCallback();
    EXPECT_FALSE (tour.isVisible());
    EXPECT_FALSE (tour.isTimerRunning());

    // And a process opening after both shows nothing either.
    EXPECT_EQ (runFirstRunInAnotherProcess (places), "finish");
}

TEST_F (RealWindowFirstRun, TheLockIsFreeAgainOnceAnEditorHasDecided)
{
    ASSERT_NE (host.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    places.installerIdFile.getParentDirectory().createDirectory();
    install (newInstallationId());
    auto& tour = openEditor();
    tour.timerCallback();
    ASSERT_TRUE (tour.isVisible());

    // The first editor is still open and showing its tour at this point, so the lock must have
    // been released after the decision and not when the tour closes.
    LockHolder other (places.lockName, folder.getChildFile ("handshake"));
    EXPECT_TRUE (other.holds());
}
} // namespace

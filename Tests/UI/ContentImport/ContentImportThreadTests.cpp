// Inspection and installation jobs on the content workers while the message
// thread cancels, retries, replaces and destroys their panels. Also run
// under ThreadSanitizer.

#include "ContentImportRig.h"

namespace content_import_test
{
namespace
{
/** A random source of the calling worker's own: the system one is not
    meant for several threads at once. */
juce::Random& workerRandom()
{
    thread_local juce::Random random;
    return random;
}

TEST (ContentImportThreads, PanelsCancelledRetriedReplacedAndDestroyedWhileTheirJobsRun)
{
    PanelRig rig;
    rig.fake.inspectScript = [] (unsigned int, const ContentImportPanel::CancelTest& cancel,
                                 const ContentImportPanel::Progress& progress)
    {
        for (int step = 0; step < 4 && ! cancel(); ++step)
        {
            progress ("Checking presets", step, 3);
            juce::Thread::sleep (workerRandom().nextInt (2));
        }
        return drumBank();
    };
    rig.fake.publishScript = [] (const Plan& plan, unsigned int, const ContentImportPanel::CancelTest& cancel,
                                 const ContentImportPanel::Progress& progress)
    {
        auto& random = workerRandom();
        progress ("Installing", 1, 2);
        if (random.nextInt (4) == 0)
            throw std::runtime_error ("The content folder is full.");
        if (cancel() && random.nextBool())
            throw std::runtime_error ("Content import cancelled. Nothing was installed.");
        juce::Thread::sleep (random.nextInt (2));
        progress ("Verifying installed files", 2, 2);
        Result result;
        result.message = plan.name;
        return result;
    };

    juce::Random random (51);
    for (int round = 0; round < 200; ++round)
    {
        rig.open();
        for (int step = random.nextInt (4); --step >= 0;)
        {
            quarmelo::test::dispatchPendingMessages();
            switch (random.nextInt (6))
            {
                case 0: rig.panel->inspect (random.nextBool() ? 4u : 0u); break;
                case 1: rig.panel->dismiss(); break;
                case 2: rig.click (rig.toggle (random.nextInt (4))); break;
                case 3: juce::Thread::sleep (random.nextInt (3)); break;
                default:
                    // Import once the running job is done, or Retry after a failure.
                    pumpUntil ([&] { return ! rig.spinnerShown(); });
                    rig.click (rig.importButton());
                    break;
            }
        }
        if (random.nextBool())
            rig.panel.reset();   // destroyed; otherwise replaced by the next round's panel
    }
    rig.panel.reset();
    ASSERT_TRUE (pumpUntil ([&] { return rig.fake.idle(); }));
    ASSERT_TRUE (pumpUntil ([&] { return (int) rig.results->size() == rig.fake.calls->publishesFinished.load(); }));

    // Every installation that finished was reported exactly once, whatever
    // became of its panel.
    EXPECT_GT (rig.fake.calls->publishesFinished.load(), 0);
    EXPECT_EQ ((int) rig.results->size(), rig.fake.calls->publishesFinished.load());
    EXPECT_EQ (rig.fake.calls->refreshes.load(), rig.fake.calls->publishesFinished.load());
}
} // namespace
} // namespace content_import_test

// The rule every background job follows: nothing it throws escapes (that
// would end the host's process), and the shared worker pools stop
// cooperatively, their threads gone, when the last plug-in instance goes.

#include "JobFaults.h"
#include "LogRecorder.h"

#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"

#include <gtest/gtest.h>

#include <atomic>

namespace quarmelo::test
{
namespace
{
using vornith::state::failureOf;
using vornith::state::ProcessWorkerPool;
using vornith::state::ProcessWorkers;

TEST (JobFailure, EveryKindOfExceptionBecomesItsSentence)
{
    for (const auto& kind : jobFaultKinds())
        EXPECT_EQ (failureOf ("work", kind.raise).value_or ("(finished)"), kind.sentence) << kind.name;

    // An error without text must never read as success.
    EXPECT_EQ (failureOf ("work", [] { throw std::runtime_error ("  "); }).value_or ("(finished)"),
               "An unexpected error stopped this task.");
}

TEST (JobFailure, WorkThatFinishesReportsNothingAndFaultsHitOnlyTheirJob)
{
    int runs = 0;
    EXPECT_FALSE (failureOf ("work", [&runs] { ++runs; }).has_value());
    EXPECT_EQ (runs, 1);

    const ScopedJobFault fault ("other work", jobFaultKinds().front());
    EXPECT_FALSE (failureOf ("work", [&runs] { ++runs; }).has_value());
    EXPECT_EQ (failureOf ("other work", [&runs] { ++runs; }), jobFaultKinds().front().sentence);
    EXPECT_EQ (runs, 2) << "the faulted work must not run";
    EXPECT_EQ (ScopedJobFault::hits(), 1);
}

/** Waits, as a cooperative job does, until it is told to stop. */
void runUntilStopping (std::atomic<bool>& started, std::atomic<bool>& sawStop)
{
    started = true;

    for (int waited = 0; waited < 20000 && ! ProcessWorkers::stopping(); ++waited)
        juce::Thread::sleep (1);

    sawStop = ProcessWorkers::stopping();
}

class WorkerPools : public testing::Test
{
protected:
    static ProcessWorkerPool& first()
    {
        static ProcessWorkerPool pool (1);
        return pool;
    }

    static ProcessWorkerPool& second()
    {
        static ProcessWorkerPool pool (2);
        return pool;
    }

    LogRecorder log;
};

TEST_F (WorkerPools, TheLastInstanceStopsRunningAndQueuedJobsAndEndsEveryThread)
{
    std::atomic<bool> started { false }, sawStop { false };
    std::atomic<int> queuedRan { 0 }, chainedRan { 0 };
    auto instance = std::make_unique<ProcessWorkers::InstanceToken>();

    {
        const ProcessWorkers::InstanceToken another;
        first().threads().addJob ([&] { runUntilStopping (started, sawStop); });

        // Queued behind the running job; one of them queues more work on the
        // other pool while the pools stop.
        for (int i = 0; i < 4; ++i)
            first().threads().addJob ([&queuedRan, &chainedRan]
            {
                ++queuedRan;
                second().threads().addJob ([&chainedRan] { ++chainedRan; });
            });

        while (! started)
            juce::Thread::sleep (1);
    }

    // Another instance still lives: nothing stopped.
    EXPECT_FALSE (ProcessWorkers::stopping());
    EXPECT_TRUE (first().isRunning());

    instance.reset();

    EXPECT_TRUE (sawStop) << "the running job was never told to stop";
    EXPECT_EQ (queuedRan.load(), 4) << "queued jobs must still run, not be dropped";
    EXPECT_EQ (chainedRan.load(), 4) << "work queued while stopping must be waited for too";
    EXPECT_FALSE (first().isRunning());
    EXPECT_FALSE (second().isRunning());
    EXPECT_EQ (ProcessWorkers::runningPools(), 0);
    EXPECT_FALSE (ProcessWorkers::stopping());
    EXPECT_FALSE (log.text().contains ("killing thread")) << "a pool thread was killed by force";
}

TEST_F (WorkerPools, APoolUsedAfterAStopStartsAgain)
{
    first().threads().addJob ([] {});
    ProcessWorkers::stopAll();
    ASSERT_FALSE (first().isRunning());

    std::atomic<bool> ran { false };
    first().threads().addJob ([&ran] { ran = true; });

    for (int waited = 0; waited < 5000 && ! ran; ++waited)
        juce::Thread::sleep (1);

    EXPECT_TRUE (ran);
    EXPECT_TRUE (first().isRunning());
    ProcessWorkers::stopAll();
    EXPECT_FALSE (first().isRunning());
}
} // namespace
} // namespace quarmelo::test

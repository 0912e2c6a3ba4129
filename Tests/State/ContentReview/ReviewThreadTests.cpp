// Reviews run on the content workers: two at once while the installed
// catalogue is refreshed on the same pool, and plans let go of on another
// thread while the jobs that delete their staging run. Run under
// ThreadSanitizer by the test script.

#include "ReviewRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using namespace quarmelo::test;
using vornith::state::ContentLibrary;

juce::File library (ReviewRig& rig, const juce::String& name, int seed)
{
    return LibraryWriter ("lib." + juce::String (seed))
        .preset ("air", "Air", "Air.quarmelopreset", PresetLibraryRig::presetText ("Air", "PAD", {}, 900.0f + (float) seed))
        .oneShot ("kick", "Kick.wav", wavBytes (4800, seed))
        .wavetable ("glass", "Glass.wav", wavBytes (4096, seed + 7), 2)
        .skin ("expansion.threads", "Skin", SkinFixture ("expansion.threads", "Threads Skin"))
        .writeTo (rig.source (name));
}

struct Outcome
{
    std::shared_ptr<Plan> plan;
    juce::String refusal;
    juce::WaitableEvent done;
};

void reviewOnWorkers (ReviewRig& rig, const juce::File& source, Outcome& outcome)
{
    ContentLibrary::workers().addJob ([&rig, source, &outcome]
    {
        try
        {
            outcome.plan = rig.review (source);
        }
        catch (const std::exception& failure)
        {
            outcome.refusal = failure.what();
        }

        outcome.done.signal();
    });
}

TEST (ContentReviewThreads, TwoReviewsAtOnceWithACatalogueRefresh)
{
    ReviewRig rig;
    const auto first = library (rig, "First", 1);
    const auto second = library (rig, "Second", 2);

    for (int round = 0; round < 3; ++round)
    {
        Outcome a, b;
        reviewOnWorkers (rig, first, a);
        reviewOnWorkers (rig, second, b);

        for (int i = 0; i < 20; ++i)
        {
            ContentLibrary::refreshCatalog (rig.userFolder());
            ContentLibrary::catalog (rig.userFolder());
            juce::Thread::sleep (1);
        }

        ASSERT_TRUE (a.done.wait (60000));
        ASSERT_TRUE (b.done.wait (60000));
        ASSERT_NE (a.plan, nullptr) << a.refusal;
        ASSERT_NE (b.plan, nullptr) << b.refusal;
        EXPECT_EQ (a.plan->id, "lib.1");
        EXPECT_EQ (b.plan->id, "lib.2");
        EXPECT_NE (a.plan->stage->folder, b.plan->stage->folder);
        EXPECT_EQ (a.plan->items.size(), 4u);
    }

    ReviewRig::drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());
    EXPECT_TRUE (ContentLibrary::catalog (rig.userFolder())->error.isEmpty());
}

TEST (ContentReviewThreads, PlansReleasedWhileTheirDeletionJobsRun)
{
    ReviewRig rig;
    const auto source = library (rig, "Library", 3);
    std::vector<std::shared_ptr<Plan>> plans;

    for (int i = 0; i < 6; ++i)
        plans.push_back (rig.review (source));

    // Half go on a plain thread while the others go here and reviews go on.
    std::vector<std::shared_ptr<Plan>> elsewhere (plans.begin(), plans.begin() + 3);
    plans.erase (plans.begin(), plans.begin() + 3);
    std::atomic<bool> released { false };
    std::thread releaser ([&] { elsewhere.clear(); released = true; });

    Outcome during;
    reviewOnWorkers (rig, source, during);
    plans.clear();
    releaser.join();
    ASSERT_TRUE (during.done.wait (60000));
    ASSERT_NE (during.plan, nullptr) << during.refusal;
    EXPECT_TRUE (released.load());

    // The plan still held keeps its staging; the others are gone.
    ReviewRig::drainContentPool();
    EXPECT_EQ (rig.stagingLeft(), juce::StringArray ({ during.plan->stage->folder.getFileName() }));
    during.plan.reset();
    ReviewRig::drainContentPool();
    EXPECT_TRUE (rig.stagingLeft().isEmpty());
}
} // namespace

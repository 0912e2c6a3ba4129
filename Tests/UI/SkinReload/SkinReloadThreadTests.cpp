// Reload jobs on the metadata pool while the message thread moves the
// generation token on and destroys the editors that asked: stale jobs post
// nothing, posted results for closed editors find no editor, and the token
// is the only value both threads touch.

#include "MessagePump.h"
#include "ReloadFixture.h"

#include "UI/SkinReload/SkinReloadJob.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
namespace
{
using vornith::skin::SkinReloadJob;
using vornith::skin::SkinReloadResult;

using SkinReloadThreads = ReloadFixture;

TEST_F (SkinReloadThreads, JobsRunWhileTokensMoveAndEditorsClose)
{
    constexpr int editors = 6;
    constexpr int reloadsPerEditor = 5;
    std::vector<std::unique_ptr<juce::Component>> windows;
    std::vector<vornith::skin::SkinGenerationToken> tokens;
    std::vector<std::uint64_t> generations (editors, 0);
    std::vector<std::uint64_t> lastCurrent (editors, 0);
    int posted = 0;

    for (int e = 0; e < editors; ++e)
    {
        windows.push_back (std::make_unique<juce::Component>());
        tokens.push_back (std::make_shared<std::atomic<std::uint64_t>> (0));
    }

    for (int round = 0; round < reloadsPerEditor; ++round)
    {
        for (int e = 0; e < editors; ++e)
        {
            if (windows[(size_t) e] == nullptr)
                continue;

            auto made = request (e % 2 == 0 ? "silver-console" : "ember-walnut", e % 3 == 0);
            made.editor = windows[(size_t) e].get();
            made.token = tokens[(size_t) e];
            made.generation = ++generations[(size_t) e];
            tokens[(size_t) e]->store (made.generation);

            SkinReloadJob::start (made, [&, e] (SkinReloadResult& result)
            {
                ++posted;
                EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                EXPECT_EQ (result.editor == nullptr, windows[(size_t) e] == nullptr)
                    << "a result reaches its editor exactly while the editor exists";
                EXPECT_EQ (result.errorText, "");
                EXPECT_EQ (result.resolvedSkinId, "silver-console");

                if (result.generation == tokens[(size_t) e]->load())
                    lastCurrent[(size_t) e] = result.generation;
            });
        }

        // The message thread closes one editor per round, moving its token
        // on as closing does, while the pool is still working.
        if (round < editors)
        {
            auto& closing = windows[(size_t) round];
            tokens[(size_t) round]->store (++generations[(size_t) round]);
            closing.reset();
        }

        dispatchPendingMessages();
    }

    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (SkinReloadJob::metadataPool().getNumJobs() > 0 && juce::Time::getMillisecondCounter() < end)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (1);
    }

    // Waits for a job still running, so no result can arrive after the test.
    SkinReloadJob::metadataPool().removeAllJobs (false, 20000);
    dispatchPendingMessages();

    EXPECT_EQ (SkinReloadJob::metadataPool().getNumJobs(), 0);
    EXPECT_LE (posted, editors * reloadsPerEditor);
    // The editor left open sees the result of its latest request.
    EXPECT_EQ (lastCurrent.back(), generations.back());
}
} // namespace
} // namespace quarmelo::test

// The projection worker on the screen pool against a poster that behaves
// like the session's 20 Hz tick, only much faster: coalesced requests,
// generation changes, results taken while the job runs, and a session that
// stops while its job is in the middle of a warp. Run under ThreadSanitizer
// by the test command.

#include "UI/SkinSession/NativeSkinWorker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using namespace vornith::skin::native;
using State = NativeSkinWorkerState;

juce::Image seededCapture (int width, int height, int seed)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    image.clear ({ 0, 0, 1 + seed % (width - 1), height }, juce::Colour (0xff000000u | (static_cast<juce::uint32> (seed) * 2654435761u)));
    return image;
}

/** Posts as the session's tick does: the newest request replaces an unread
    one, and a job is started only when none is busy. */
void post (const std::shared_ptr<State>& state, State::Request request)
{
    ++state->requestsPosted;
    const std::scoped_lock lock (state->mutex);
    state->latestGeneration = request.generation;
    state->pending = std::move (request);

    if (state->busy)
        return;

    state->busy = true;
    screenPool().addJob (NativeSkinProjectionJob (state));
}

std::optional<State::Output> take (State& state)
{
    const std::scoped_lock lock (state.mutex);
    auto output = std::move (state.output);
    state.output.reset();
    return output;
}

bool settled (State& state)
{
    const std::scoped_lock lock (state.mutex);
    return ! state.busy && ! state.pending.has_value();
}

void waitUntilSettled (State& state)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (! settled (state) && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

const juce::Point<int> canvas { 320, 200 };

std::vector<State::Input> inputsFor (int tick)
{
    std::vector<State::Input> inputs;
    for (int display = 0; display < 4; ++display)
    {
        const auto x = 10.0 + 70.0 * display;
        const auto plane = DisplayPlane::fromQuad ("display-" + juce::String (display),
                                                   { { { x, 10 }, { x + 60, 12 }, { x + 58, 90 }, { x + 1, 88 } } }, canvas);
        // Two displays change every tick, two stay as they are.
        inputs.push_back ({ plane, seededCapture (120, 80, display < 2 ? tick : display) });
    }
    return inputs;
}

TEST (ProjectionWorkerThreads, CoalescedRequestsAndNewGenerationsEndWithTheNewestResult)
{
    auto state = std::make_shared<State>();
    auto package = std::make_shared<Package>();
    package->canvas = canvas;
    std::uint64_t generation = 1;
    std::optional<State::Output> newest;

    for (int tick = 0; tick < 300; ++tick)
    {
        if (tick % 60 == 59)
            ++generation;

        post (state, { generation, inputsFor (tick), package });

        if (auto output = take (*state))
        {
            // A result is never older than one the session already took, and
            // is whole: every display of its request, in order.
            EXPECT_GE (output->generation, newest.has_value() ? newest->generation : 0u);
            EXPECT_TRUE (output->error.isEmpty()) << output->error;
            ASSERT_EQ (output->patches.size(), 4u);
            EXPECT_EQ (output->patches[3].id, "display-3");
            newest = std::move (output);
        }

        if (tick % 7 == 0)
            std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    waitUntilSettled (*state);
    ASSERT_TRUE (settled (*state));

    if (auto last = take (*state))
        newest = std::move (last);

    // The last request changed two displays, so its result is the newest.
    ASSERT_TRUE (newest.has_value());
    EXPECT_EQ (newest->generation, generation);
    EXPECT_EQ (newest->patches[0].image.getBounds(), inputsFor (0)[0].plane.bounds.withZeroOrigin());

    // On a slow machine the loop can outrun the worker so that each
    // generation saw a single job; one more tick of the same generation
    // must then find the two unchanged displays in the cache.
    const auto reusedBefore = state->patchesReused.load();
    post (state, { generation, inputsFor (300), package });
    waitUntilSettled (*state);
    ASSERT_TRUE (settled (*state));
    EXPECT_GE (state->patchesReused.load(), reusedBefore + 2u);
}

TEST (ProjectionWorkerThreads, AStoppingSessionGetsNothingAndItsJobEnds)
{
    for (int round = 0; round < 20; ++round)
    {
        auto state = std::make_shared<State>();
        auto package = std::make_shared<Package>();
        package->canvas = canvas;
        const std::weak_ptr<State> watched = state;

        post (state, { 1, inputsFor (round), package });
        std::this_thread::sleep_for (std::chrono::microseconds (50 * round));

        // What the session's destructor does before letting go.
        state->stopping = true;
        {
            const std::scoped_lock lock (state->mutex);
            state->pending.reset();
            state->output.reset();
        }
        state.reset();

        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (! watched.expired() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        // The job let go of the state, so it ended; nothing is left to read.
        EXPECT_TRUE (watched.expired()) << round;
    }
}
} // namespace

// Scenes generated per second for each generator version. The message thread builds a
// scene on demand for every phrase change, so one scene should take well under 5 ms.
#include "engine/Generator.h"
#include "engine/Validation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The counter cycles through a range that depends on the version: 2 to 5 for 12, 0 to 5 for 13, 1
// to 5 for 15. With version 12, i = 7 gives 2 + 3 = 5.
int categoryFor (int version, std::uint64_t i)
{
    switch (version)
    {
        case 12: return 2 + (int) (i % 4);
        case 13: return (int) (i % 6);
        case 15: return 1 + (int) (i % 5);
        default: return -1;
    }
}

void generateScenes (benchmark::State& state)
{
    const int version = (int) state.range (0);
    auto scene = std::make_unique<tralvek::Scene>();
    std::uint64_t i = 0;
    for (auto _ : state)
    {
        tralvek::Request request;
        // Incrementing first keeps the seed off zero. The odd multiplier, wrapping modulo 2^64,
        // gives each iteration its own seed, and every run repeats the same sequence.
        request.seed = 0x9E3779B97F4A7C15ull * ++i;
        request.version = version;
        request.category = categoryFor (version, i);
        // A throwing request leaves the previous scene in place, and its time and iteration still
        // count towards the rate.
        try
        {
            *scene = tralvek::generate (request);
        }
        catch (const std::runtime_error&)
        {
        }
        benchmark::DoNotOptimize (scene->parts[2].count);
    }
    state.SetItemsProcessed ((std::int64_t) state.iterations());
    state.SetLabel ("scenes");
}

void validateScene (benchmark::State& state)
{
    tralvek::Request request;
    request.seed = 12345;
    request.version = (int) state.range (0);
    // A fixed counter of 1 gives category 2 for version 15 and -1 for version 10.
    request.category = categoryFor (request.version, 1);
    // Generated before the loop, so only validation is timed.
    const auto scene = std::make_unique<tralvek::Scene> (tralvek::generate (request));
    for (auto _ : state)
        benchmark::DoNotOptimize (tralvek::validate (*scene).size());
}
} // namespace

BENCHMARK (generateScenes)->Arg (9)->Arg (10)->Arg (11)->Arg (12)->Arg (13)->Arg (15)->Unit (benchmark::kMicrosecond);
BENCHMARK (validateScene)->Arg (10)->Arg (15)->Unit (benchmark::kMicrosecond);

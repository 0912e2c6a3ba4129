// What one publication costs on the message thread: compiling the session of a generated,
// an authored and an arranged cinematic phrase, and dealing phrases from the bag.

#include "engine/PhraseChoice.h"
#include "engine/PhraseCompiler.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace vornith::onenote;

namespace
{
struct NoVoice
{
};

void compilePhrase (benchmark::State& state)
{
    const int index = (int) state.range (0);
    auto session = std::make_unique<Session> (1);
    session->index = index;
    for (auto& sound : session->sounds)
        sound = index;
    auto prepared = std::make_unique<BasicPrepared<NoVoice>>();
    for (auto _ : state)
    {
        compileSession (*session, *prepared, [] (int, int, NoVoice&) { return false; });
        benchmark::DoNotOptimize (prepared->eventCount);
    }
}
// A version 11, a version 13 and a version 15 record, a first-set phrase and an arrangement.
BENCHMARK (compilePhrase)->Arg (0)->Arg (9)->Arg (2348)->Arg (2081)->Arg (3436)->Unit (benchmark::kMicrosecond);

void chooseNextPhrase (benchmark::State& state)
{
    auto session = std::make_unique<Session> (7);
    session->mood = (int) state.range (0);
    for (auto _ : state)
    {
        PhraseChoice::chooseNext (*session);
        benchmark::DoNotOptimize (session->index);
    }
}
BENCHMARK (chooseNextPhrase)->Arg (0)->Arg (6);
} // namespace

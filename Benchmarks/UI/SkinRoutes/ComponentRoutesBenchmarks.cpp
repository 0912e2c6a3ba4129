// Target: one route resolve over the artboard takes at most 0.2 ms. The
// artboard here has the tree size of the real editor (about 450
// components); a resolve walks the whole tree once per selector tried, so the
// routes measured are the one found last in tree order and a surface whose
// first candidate is hidden, which needs a second walk. Run pinned, e.g.
// taskset -c 2-7.

#include "RouteArtboard.h"
#include "RouteInventory.h"

#include "UI/SkinInteraction/ComponentRoutes.h"

#include <benchmark/benchmark.h>

namespace
{
using quarmelo::test::RouteArtboard;
using quarmelo::test::RouteInventory;
using vornith::skin::r25::ComponentRoutes;

struct RoutedArtboard
{
    RoutedArtboard() : board (400), inventory (true)
    {
        auto& upper = board.add ("upper", { 100, 600, 200, 100 });
        auto& lower = board.add ("lower", { 100, 600, 200, 100 });
        board.add ("filter.frequency", { 10, 10, 40, 40 }, &upper);
        board.add ("filter.frequency", { 10, 10, 40, 40 }, &lower);
        upper.setVisible (false);

        board.describeSurfaces (inventory);
        inventory.add ({ "cutoff", "KN-010", "knob", { 110, 610, 40, 40 } });
        routes = std::make_unique<ComponentRoutes> (board.root, board.rig.model.tree(), inventory.inventory(),
                                                    inventory.projection());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    RouteArtboard board;
    RouteInventory inventory;
    std::unique_ptr<ComponentRoutes> routes;
};

RoutedArtboard& routedArtboard()
{
    static RoutedArtboard routed;
    return routed;
}

void resolveOne (benchmark::State& state, const char* sourceId)
{
    auto& routed = routedArtboard();
    for (auto _ : state)
    {
        auto target = routed.routes->resolve (sourceId);
        benchmark::DoNotOptimize (target);
        if (target.isAbsent())
            state.SkipWithError ("the route found no component");
    }
}

void BM_ResolveLastInTreeOrder (benchmark::State& state) { resolveOne (state, "key-c4"); }
void BM_ResolvePastAHiddenCandidate (benchmark::State& state) { resolveOne (state, "cutoff"); }
void BM_ResolveRackGrip (benchmark::State& state) { resolveOne (state, "sat-grip"); }
} // namespace

BENCHMARK (BM_ResolveLastInTreeOrder)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ResolvePastAHiddenCandidate)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ResolveRackGrip)->Unit (benchmark::kMicrosecond);

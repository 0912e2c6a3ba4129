// Targets for the skin surface, on a generated skin the size of a built-in
// one (3072 x 1744 background, 40 rotaries of 112 x 112, a keyboard of
// 2688 x 290): a full repaint within 8 ms at 1210 x 679 and within 20 ms at
// 2304 x 1308 (timed from the second paint: the first after a resize builds
// the view-sized pictures); the repaint for one rotary whose shown frame changed (the
// poll that finds it and the clipped paint) within 0.3 ms; and a 30 Hz tick
// with nothing changed within 0.05 ms, allocating nothing (the "allocations"
// counter must read 0). Run pinned, e.g. taskset -c 2-7.

#include "AllocationCounter.h"
#include "BuiltInSizedSkin.h"

#include "UI/SkinSurface/NativeSkinSurface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using vornith::skin::native::NativeSkinSurface;

// The number at the end of a rotary id ("knob17" is 17), read without
// making a String: the tick must not allocate, and neither may its caller.
size_t rotaryIndex (juce::StringRef controlId) noexcept
{
    size_t index = 0;

    for (auto text = controlId.text; ! text.isEmpty(); ++text)
        if (text.isDigit())
            index = index * 10 + (size_t) (*text - '0');

    return index;
}

/** A surface with the built-in-sized skin installed, its rotaries at values
    spread over their travel. */
struct LoadedSurface
{
    LoadedSurface()
        : values ((size_t) quarmelo::bench::builtInRotaries, 0.0f),
          surface ([this] (juce::StringRef controlId, const juce::StringArray&) {
              return values[rotaryIndex (controlId)];
          })
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = (float) i / (float) values.size();

        const auto& skin = quarmelo::bench::builtInSizedSkin();
        surface.loadAsync (skin.manifestFile, skin.sha256, nullptr);

        while (surface.status().loading)
        {
            surface.refresh();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        surface.refresh();
    }

    bool whole() const { return surface.status().loaded && surface.status().controlCount == values.size() && surface.status().hasKeyboard; }

    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<float> values;
    NativeSkinSurface surface;
};

LoadedSurface& loaded()
{
    static LoadedSurface shared;
    return shared;
}

void paintInto (juce::Image& image, NativeSkinSurface& surface, juce::Rectangle<int> clip)
{
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    surface.paint (g);
}

void BM_FullRepaint (benchmark::State& state)
{
    auto& rig = loaded();
    if (! rig.whole())
        state.SkipWithError (("the skin did not load: " + rig.surface.status().error).toRawUTF8());

    rig.surface.setSize ((int) state.range (0), (int) state.range (1));
    juce::Image image (juce::Image::ARGB, rig.surface.getWidth(), rig.surface.getHeight(), true,
                       juce::SoftwareImageType());
    // The first paint after a resize builds the view-sized pictures.
    paintInto (image, rig.surface, rig.surface.getLocalBounds());

    for (auto _ : state)
        paintInto (image, rig.surface, rig.surface.getLocalBounds());
}
BENCHMARK (BM_FullRepaint)->Args ({ 1210, 679 })->Args ({ 2304, 1308 })->Unit (benchmark::kMillisecond);

void BM_OneRotaryFrameChange (benchmark::State& state)
{
    auto& rig = loaded();
    rig.surface.setSize (1210, 679);
    juce::Image image (juce::Image::ARGB, 1210, 679, true, juce::SoftwareImageType());
    paintInto (image, rig.surface, rig.surface.getLocalBounds());

    juce::Rectangle<int> dirty;
    rig.surface.onRepaintArea = [&dirty] (juce::Rectangle<int> area) { dirty = dirty.getUnion (area); };
    auto step = 0;

    for (auto _ : state)
    {
        // Half a turn each time: always another frame.
        rig.values[7] = (step++ % 2 == 0) ? 0.25f : 0.75f;
        dirty = {};
        rig.surface.refresh();
        paintInto (image, rig.surface, dirty);
    }

    rig.surface.onRepaintArea = nullptr;
    if (dirty.isEmpty() || dirty.getWidth() > 60)
        state.SkipWithError ("the changed rotary was not the only area repainted");
}
BENCHMARK (BM_OneRotaryFrameChange)->Unit (benchmark::kMicrosecond);

void BM_IdleTick (benchmark::State& state)
{
    auto& rig = loaded();
    rig.surface.refresh();
    std::size_t allocations = 0;

    for (auto _ : state)
    {
        const quarmelo::test::ScopedAllocationCounter counter;
        // What the timer does while the surface is showing.
        rig.surface.refresh();
        allocations += counter.allocations();
    }

    state.counters["allocations"] = (double) allocations;
}
BENCHMARK (BM_IdleTick)->Unit (benchmark::kMicrosecond);
} // namespace

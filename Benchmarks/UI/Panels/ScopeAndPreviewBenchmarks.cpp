// Targets: painting one oscillator preview costs at most 0.2 ms; a classic
// scope frame (the tick's hand-over and its paint) at most 1 ms; a visualiser
// frame at most 3 ms when the frame is new and at most 0.05 ms when the same
// picture is asked for again; the per-tick scope feed allocates nothing (the
// "allocations" counter, summed over every tick of the run).
//
// The previews are painted at their sizes on the artboard (208 x 34, 128 x 34
// in wavetable mode); the scope at the artboard's 305 x 172 and the main
// page's 318 x 108, fed with a held chord's worth of stereo output.

#include "AllocationCounter.h"

#include "DSP/OutputScope.h"
#include "Plugin/Editor/ScopeFeed.h"
#include "State/Samples/OneShotPreview.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
/** A model holding plain values and one one-shot preview per lane. */
class BenchModel final : public vornith::preview::UiModel
{
public:
    float getNormalizedValue (vornith::preview::Control c) const override { return values[(std::size_t) c]; }
    void beginControlGesture (vornith::preview::Control) override {}
    void setNormalizedValue (vornith::preview::Control c, float v) override { values[(std::size_t) c] = v; }
    void endControlGesture (vornith::preview::Control) override {}
    void noteOn (std::uint8_t, float) override {}
    void noteOff (std::uint8_t) override {}
    float getOutputMeterLevel (std::size_t) const override { return 0.0f; }
    std::shared_ptr<const vornith::preview::OneShotPreview> oneShotPreview (std::size_t lane) const override
    {
        return lane < 3 ? shot : nullptr;
    }

    std::array<float, vornith::preview::controlCount> values {};
    std::shared_ptr<const vornith::preview::OneShotPreview> shot;
};

/** A C major chord, a little detuned between the channels. */
void fillChord (float* left, float* right, std::size_t n, double& phase)
{
    constexpr double rate = 48000.0;
    for (std::size_t i = 0; i < n; ++i, phase += 1.0 / rate)
    {
        double l = 0.0, r = 0.0;
        for (const double hz : { 261.63, 329.63, 392.0 })
        {
            l += std::sin (juce::MathConstants<double>::twoPi * hz * phase);
            r += std::sin (juce::MathConstants<double>::twoPi * hz * 1.003 * phase + 0.3);
        }
        left[i] = (float) (0.2 * l);
        right[i] = (float) (0.2 * r);
    }
}

struct ScopeBench
{
    explicit ScopeBench (vornith::ui::orbelisk::View view, int width, int height)
    {
        ::setenv ("QUARMELO_SCOPE_SETTINGS_FILE", settings.getFullPathName().toRawUTF8(), 1);
        scope = std::make_unique<vornith::ui044::OutputScopeView>();
        scope->setVisualizerView (view);
        scope->setBounds (0, 0, width, height);
        image = juce::Image (juce::Image::ARGB, width, height, true);
        output.setConsumerActive (true);
    }
    ~ScopeBench()
    {
        scope.reset();
        settings.deleteFile();
    }

    /** What the audio thread produces between two ticks (1600 samples at 48 kHz). */
    void produce()
    {
        std::array<float, 1600> left {}, right {};
        fillChord (left.data(), right.data(), left.size(), phase);
        output.push (left.data(), right.data(), left.size());
    }

    void tick() { scope->pushSnapshot (feed.takeTickFrame()); }

    void paint()
    {
        juce::Graphics g (image);
        scope->paintEntireComponent (g, false);
    }

    juce::ScopedJuceInitialiser_GUI runtime;
    const juce::File settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("QuarmeloVisualizers", ".settings");
    vornith::dsp::OutputScope output;
    vornith::plugin::ScopeFeed feed { output };
    std::unique_ptr<vornith::ui044::OutputScopeView> scope;
    juce::Image image;
    double phase = 0.0;
};

//==============================================================================
void previewPaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    BenchModel model;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment environment;
    environment.model = &model;
    environment.registry = &registry;

    const auto kind = state.range (0);
    if (kind == 1)
    {
        model.values[222] = 1.0f; // wavetable mode
        model.values[223] = 4.0f / 9.0f;
        model.values[224] = 0.6f;
    }
    else if (kind == 2)
    {
        auto shot = std::make_shared<vornith::preview::OneShotPreview>();
        shot->hasSample = true;
        for (std::size_t i = 0; i < shot->overviewMaximum.size(); ++i)
        {
            const auto envelope = (float) std::exp (-(double) i / 60.0);
            shot->overviewMaximum[i] = envelope;
            shot->overviewMinimum[i] = -envelope;
        }
        model.shot = shot;
        model.values[473] = 1.0f;
    }
    else
    {
        model.values[0] = 7.0f / 7.0f; // sine
    }

    vornith::ui044::OscillatorPreview preview (environment, 0);
    preview.refresh();
    juce::Image image (juce::Image::ARGB, preview.getWidth(), preview.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        preview.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (previewPaint)->ArgName ("source")->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

/** Each iteration one tick with a new frame: taken, handed over, painted. */
void runNewFrames (benchmark::State& state, ScopeBench& bench)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.produce();
        state.ResumeTiming();
        bench.tick();
        bench.paint();
    }
}

/** The classic view's trace. */
void classicScopeFrame (benchmark::State& state)
{
    ScopeBench bench (vornith::ui::orbelisk::waveformView, (int) state.range (0), (int) state.range (1));
    runNewFrames (state, bench);
}
BENCHMARK (classicScopeFrame)->Args ({ 305, 172 })->Args ({ 318, 108 })->Unit (benchmark::kMicrosecond);

/** A new visualiser frame: handed over, rendered and painted. */
void visualiserNewFrame (benchmark::State& state)
{
    ScopeBench bench ((int) state.range (0), (int) state.range (1), (int) state.range (2));
    runNewFrames (state, bench);
}
BENCHMARK (visualiserNewFrame)
    ->ArgNames ({ "view", "w", "h" })
    ->Args ({ 1, 305, 172 })
    ->Args ({ 2, 305, 172 })
    ->Args ({ 1, 318, 108 })
    ->Args ({ 2, 318, 108 })
    ->Unit (benchmark::kMicrosecond);

/** The same frame asked for again: the picture comes from the cache. */
void visualiserReused (benchmark::State& state)
{
    ScopeBench bench ((int) state.range (0), 305, 172);
    bench.produce();
    bench.tick();
    bench.paint();
    juce::Image canvas (juce::Image::ARGB, 1, 1, true);
    for (auto _ : state)
    {
        juce::Graphics g (canvas);
        benchmark::DoNotOptimize (bench.scope->paintOrbelisk (g, { 8.0f, 8.0f, 289.0f, 156.0f }, juce::Colours::orange));
    }
}
BENCHMARK (visualiserReused)->ArgName ("view")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

/** The 30 Hz feed with the scope open: frames and empty ticks alike. */
void scopeFeedTick (benchmark::State& state)
{
    ScopeBench bench ((int) state.range (0), 305, 172);
    for (int i = 0; i < 8; ++i)
    {
        bench.produce();
        bench.tick();
    }
    std::size_t allocations = 0;
    int tick = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (++tick % 5 != 0) // every fifth tick finds no new frame
            bench.produce();
        state.ResumeTiming();
        const quarmelo::test::ScopedAllocationCounter counter;
        bench.tick();
        allocations += counter.allocations();
    }
    state.counters["allocations"] = (double) allocations;
}
BENCHMARK (scopeFeedTick)->ArgName ("view")->Arg (0)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace

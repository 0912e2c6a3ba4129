// Targets, with the scope running:
// - the capture part of a skin session tick over the synth page's live
//   widgets (content keys for every widget, re-rendering those whose key
//   changed or that have none) costs at most 3 ms on the message thread;
// - one projection of a 640 x 260 scope capture through a glass plane of
//   the same size costs at most 25 ms on the projection worker.
//
// The page is built over the real processor, as the editor builds it; its
// live widgets are those the page registered under a source id, less the
// knobs the skin shows with its own frames. The scope is timed in its
// classic trace (argument 0) and in the ribbon visualiser (2); the page's
// own scope update before each tick is not timed. The visualiser
// preference is read from a file of the benchmark's own.

#include "GlassOpticsWriter.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinContent.h"
#include "UI/SkinSession/NativeSkinWorker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace
{
using namespace vornith::skin::native;

struct LiveWidget
{
    juce::Component* component;
    juce::String ref;
};

void collectLiveWidgets (juce::Component& parent, std::vector<LiveWidget>& into)
{
    for (auto* child : parent.getChildren())
    {
        const auto& properties = child->getProperties();

        if (child->isVisible() && properties.contains ("r73.sourceId") && dynamic_cast<juce::Slider*> (child) == nullptr
            && child->getWidth() >= 1 && child->getHeight() >= 1)
            into.push_back ({ child, properties["r73.sourceRef"].toString() });

        collectLiveWidgets (*child, into);
    }
}

struct PageBench
{
    explicit PageBench (vornith::ui::orbelisk::View view)
    {
        settings.deleteFile();
        ::setenv ("QUARMELO_SCOPE_SETTINGS_FILE", settings.getFullPathName().toRawUTF8(), 1);
        environment.model = processor.get();
        environment.parameters = &processor->getParameterTree();
        environment.lookAndFeel = &look;
        environment.registry = &registry;
        page = std::make_unique<vornith::ui::r73::MainPage> (environment);
        page->setVisible (true);
        page->refreshFromModel();
        collectLiveWidgets (*page, widgets);

        for (const auto& widget : widgets)
            if (auto* scopeView = dynamic_cast<vornith::ui044::OutputScopeView*> (widget.component))
                scopeView->setVisualizerView (view);
    }

    ~PageBench()
    {
        ::unsetenv ("QUARMELO_SCOPE_SETTINGS_FILE");
        settings.deleteFile();
    }

    /** A new scope frame, as every editor tick brings while sound plays. */
    void advanceScope()
    {
        ++frameNumber;
        scope.count = 512;
        for (size_t i = 0; i < scope.count; ++i)
        {
            const auto phase = 0.07 * static_cast<double> (i) + 0.3 * static_cast<double> (frameNumber);
            scope.left[i] = 0.4f * static_cast<float> (std::sin (phase));
            scope.right[i] = 0.3f * static_cast<float> (std::cos (phase));
        }
        page->updateOutputScope (scope);
    }

    /** The capture part of a session tick: a key per widget, a new capture
        where it changed or is missing. Returns how many were re-rendered. */
    int captureTick()
    {
        int rendered = 0;

        for (const auto& widget : widgets)
        {
            auto key = nativeSkinContentKey (*widget.component, widget.ref);
            auto& entry = captured[widget.component];

            if (key.has_value() && entry.first == *key)
                continue;

            entry.second = captureNativeSkinContent (*widget.component, widget.ref, 2.0f);
            entry.first = key.value_or (juce::MemoryBlock());
            ++rendered;
        }

        return rendered;
    }

    const juce::File settings = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("quarmelo-capture-bench-visualiser.settings");
    juce::ScopedJuceInitialiser_GUI runtime;
    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    vornith::wireframe::QuarmeloLookAndFeel look;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment environment;
    std::unique_ptr<vornith::ui::r73::MainPage> page;
    vornith::dsp::OutputScopeSnapshot scope;
    std::uint64_t frameNumber = 0;
    std::vector<LiveWidget> widgets;
    std::map<juce::Component*, std::pair<juce::MemoryBlock, juce::Image>> captured;
};

void captureTickWithScopeRunning (benchmark::State& state)
{
    PageBench bench (static_cast<vornith::ui::orbelisk::View> (state.range (0)));
    bench.advanceScope();
    bench.captureTick();
    int rendered = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.advanceScope();
        state.ResumeTiming();
        rendered = bench.captureTick();
    }

    state.counters["widgets"] = static_cast<double> (bench.widgets.size());
    state.counters["rendered"] = rendered;
}
BENCHMARK (captureTickWithScopeRunning)->Arg (vornith::ui::orbelisk::waveformView)->Arg (vornith::ui::orbelisk::ribbonView)->Unit (benchmark::kMillisecond);

//==============================================================================
/** A scope frame: a trace that moves each frame over a clear screen, or,
    with `glowing`, over a glow that changes every pixel each frame, as the
    ribbon view's fading trail does. */
juce::Image scopeCapture (int width, int height, int frame, bool glowing)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    if (glowing)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff102030u).withBrightness (0.1f + 0.01f * (float) (frame % 50)),
                                                 0.0f, 0.0f, juce::Colour (0xff301008u), (float) width, (float) height, false));
        g.fillAll();
    }

    juce::Path trace;
    trace.startNewSubPath (0.0f, static_cast<float> (height) / 2.0f);

    for (int x = 1; x < width; x += 2)
        trace.lineTo (static_cast<float> (x),
                      static_cast<float> (height) * (0.5f + 0.4f * std::sin (0.03f * static_cast<float> (x + frame))));

    g.setColour (juce::Colour (0xffef8b61u));
    g.strokePath (trace, juce::PathStrokeType (2.0f));
    return image;
}

void projectionWithGlass (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    const auto folder = juce::File::createTempFile ("capture-bench");
    folder.createDirectory();

    const juce::Point<int> canvas { 700, 300 };
    auto writer = quarmelo::test::GlassOpticsWriter::standard();
    writer.withPlane ("r73-scope", { 30, 20, 640, 260 });
    auto package = std::make_shared<Package>();
    package->canvas = canvas;
    std::uint64_t counter = 0;
    package->optics = readGlassOptics (folder, writer.writeTo (folder), canvas, counter, nullptr, {});

    // A slightly tilted scope screen filling the glass plane.
    const auto plane = DisplayPlane::fromQuad ("r73-scope", { { { 31, 21 }, { 669, 24 }, { 668, 279 }, { 32, 276 } } }, canvas);
    auto worker = std::make_shared<NativeSkinWorkerState>();
    int frame = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        {
            const std::scoped_lock lock (worker->mutex);
            worker->pending = NativeSkinWorkerState::Request { 1, { { plane, scopeCapture (640, 260, ++frame, state.range (0) != 0) } }, package };
            worker->latestGeneration = 1;
            worker->busy = true;
        }
        state.ResumeTiming();

        NativeSkinProjectionJob job (worker);
        job();
    }

    state.counters["published"] = static_cast<double> (worker->outputsPublished.load());
    folder.deleteRecursively();
}
// Argument: 0 a trace moving over a clear screen, 1 every pixel changing.
BENCHMARK (projectionWithGlass)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

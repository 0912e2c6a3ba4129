// Targets for the open browser over 2000 presets: a search keystroke (rows,
// sort and the list's update) in 16 ms or less; scrolling the list by a page
// and repainting it in 16 ms or less at 1210 x 679 and 20 ms or less at 2304
// wide; opening the browser up to its first painted frame in 100 ms or less.
// Painting is the software renderer's, into an image the size of the editor.

#include "ComponentById.h"
#include "PresetBrowserBenchLibrary.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Presets/PresetBrowser.h"
#include "UI/Presets/PresetBrowserSettings.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace quarmelo::bench;
using vornith::ui::PresetBrowser;

/** An instrument whose preset manager lists the benchmark library. */
struct BrowserBench
{
    BrowserBench()
    {
        juce::PropertiesFile favourites (vornith::ui::PresetFavourites::settingsFile(),
                                         vornith::ui::PresetFavourites::settingsOptions());
        processor->getPresetManager().publishCatalog (libraryRows (favourites));
        favourites.save();
    }

    std::unique_ptr<PresetBrowser> open (int width, int height)
    {
        auto browser = std::make_unique<PresetBrowser> (processor->getPresetManager(), juce::File(),
                                                        vornith::ui::PresetBrowserState {});
        browser->setSize (width, height);
        return browser;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const ScratchLibrary library;
    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
};

template <typename ComponentType>
ComponentType& childWithId (juce::Component& root, const juce::String& id)
{
    return dynamic_cast<ComponentType&> (*quarmelo::test::findById (root, id));
}

void paintInto (juce::Image& image, juce::Component& component, juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    g.reduceClipRegion (area);
    component.paintEntireComponent (g, false);
}

void browserSearchKeystroke (benchmark::State& state)
{
    BrowserBench bench;
    auto browser = bench.open (1210, 679);
    auto& search = childWithId<juce::TextEditor> (*browser, "preset.browser.search");
    int keystroke = 0;

    for (auto _ : state)
    {
        // Typing and deleting a character in turn: the list changes each time.
        search.setText (++keystroke % 2 == 0 ? "preset 1" : "preset 12", false);
        browser->rebuild();
    }

    state.counters["listed"] = browser->getNumRows();
}

void scrollPage (benchmark::State& state)
{
    BrowserBench bench;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    auto browser = bench.open (width, height);
    auto& list = childWithId<juce::ListBox> (*browser, "preset.browser.results");
    auto& viewport = *list.getViewport();
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    // Scrolling repaints the list's area of the window.
    const auto listArea = browser->getLocalArea (&list, list.getLocalBounds()).expanded (1);
    const auto page = viewport.getViewHeight();
    const auto end = viewport.getViewedComponent()->getHeight() - page;
    int top = 0;

    for (auto _ : state)
    {
        top = top + page > end ? 0 : top + page;
        viewport.setViewPosition (0, top);
        paintInto (image, *browser, listArea);
    }

    state.counters["rows"] = browser->getNumRows();
}

void openToFirstPaint (benchmark::State& state)
{
    BrowserBench bench;
    juce::Image image (juce::Image::ARGB, 1210, 679, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        auto browser = bench.open (1210, 679);
        paintInto (image, *browser, image.getBounds());
    }
}

BENCHMARK (browserSearchKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (scrollPage)->Args ({ 1210, 679 })->Args ({ 2304, 1293 })->Unit (benchmark::kMillisecond);
BENCHMARK (openToFirstPaint)->Unit (benchmark::kMillisecond);
} // namespace

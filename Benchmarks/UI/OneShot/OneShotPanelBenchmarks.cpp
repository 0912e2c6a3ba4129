// Targets: painting the waveform editor from the 4,096-column tables costs at
// most 2 ms; repainting the open one-shot panel over a 1210 x 679 window
// costs at most 8 ms (software renderer).
//
// The panel shows a loaded, looped sample whose tables look like a decaying
// drum hit, with a library of the factory's size on the browse page.

#include "State/Samples/OneShotPreview.h"
#include "UI/Panels/OneShotPanel.h"
#include "UI/Panels/OneShotWaveformEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
using vornith::preview::OneShotPreview;

// Fills the preview by hand, with no audio behind it, so painting is measured without decoding or
// analysing a sample.
std::shared_ptr<const OneShotPreview> drumHit()
{
    auto p = std::make_shared<OneShotPreview>();
    p->revision = OneShotPreview::nextRevision();
    p->name = "Kick Deep 01";
    p->factoryId = "key-0";
    p->hasSample = true;
    p->durationSeconds = 1.2;
    // The loop from 0.3 to 0.7 lies inside the played range from 0.05 to 0.9, so all four
    // positions are distinct when drawn.
    p->playback.start = 0.05;
    p->playback.end = 0.9;
    p->playback.loopStart = 0.3;
    p->playback.loopEnd = 0.7;
    p->playback.loopMode = 1;
    for (std::size_t i = 0; i < OneShotPreview::detailColumns; ++i)
    {
        const double t = (double) i / OneShotPreview::detailColumns;
        // The bracket stays between 0.2 and 1, so the level is always positive and the minimum
        // never crosses the maximum. Column 0 has level 0.6 and spans -0.6 to 0.54; the decay
        // factor falls to about 0.018 at the end.
        const float level = (float) (std::exp (-4.0 * t) * (0.6 + 0.4 * std::sin (t * 900.0)));
        p->detailMinimum[i] = -level;
        p->detailMaximum[i] = level * 0.9f;
    }
    return p;
}

/** Just enough of the model for an open panel: lane 0 on, holding the hit. */
struct StillModel final : vornith::preview::UiModel
{
    // One control reads 1 and every other reads 0, whatever the panel sets, since the setters
    // below do nothing. The model therefore looks the same in every round.
    float getNormalizedValue (vornith::preview::Control c) const override
    {
        return vornith::preview::indexOf (c) == 473 ? 1.0f : 0.0f;
    }
    void beginControlGesture (vornith::preview::Control) override {}
    void setNormalizedValue (vornith::preview::Control, float) override {}
    void endControlGesture (vornith::preview::Control) override {}
    void noteOn (std::uint8_t, float) override {}
    void noteOff (std::uint8_t) override {}
    float getOutputMeterLevel (std::size_t) const override { return 0.0f; }
    // Lanes other than 0 return null, which stands for a lane without a preview.
    std::shared_ptr<const OneShotPreview> oneShotPreview (std::size_t lane) const override
    {
        return lane == 0 ? preview : nullptr;
    }
    // Returns a copy of the whole list, so a caller that asks while painting adds that copy to the
    // measured time.
    std::vector<vornith::preview::OneShotLibraryEntry> oneShotLibrary() const override { return library; }

    std::shared_ptr<const OneShotPreview> preview = drumHit();
    std::vector<vornith::preview::OneShotLibraryEntry> library;
};

void paintWaveformEditor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    vornith::ui::OneShotWaveformEditor editor;
    editor.setSize (628, 133);
    // The same shared preview goes to both setters, so the playback position belongs to the sample
    // on show.
    const auto hit = drumHit();
    editor.setPreview (hit, hit->playback);
    editor.setPlayback (0.42, hit);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (1, 1));
    }
}
BENCHMARK (paintWaveformEditor)->Unit (benchmark::kMicrosecond);

void repaintPanel (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI runtime;
    StillModel model;
    // Gives 105 entries, 35 in each of the three categories. The key of entry 0 equals the
    // factoryId of the loaded hit, so the library contains the sample that the lane holds.
    for (int i = 0; i < 105; ++i)
        model.library.push_back ({ "key-" + std::to_string (i), "Factory One-Shot " + std::to_string (i),
                                   i % 3 == 0 ? "Drums" : i % 3 == 1 ? "Bass" : "Fx" });
    juce::Component window;
    window.setSize (1210, 679);
    juce::Component owner;
    // Keeps a pointer to the model, which is declared earlier and so outlives the panel. The last
    // argument comes from the benchmark's "edit" value.
    vornith::ui::OneShotPanel panel (&model, 0, owner, state.range (0) != 0);
    window.addAndMakeVisible (panel);
    // Needs the parent, so it comes after the panel has been added to a window that already has
    // its size.
    panel.fitToParent();

    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Paints from the window down, so the panel is drawn as a child, with its own children
        // included.
        window.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (600, 300));
    }
    window.removeChildComponent (&panel);
}
// Runs the benchmark twice, with "edit" at 0 and at 1, so each form of the panel gets its own
// time.
BENCHMARK (repaintPanel)->ArgName ("edit")->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
} // namespace

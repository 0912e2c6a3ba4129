#pragma once

// The real processor and its editor at the preferred size, shown in a window
// of its own on the X server, as the skin session benchmarks measure them.

#include "SessionOverEditor.h"

#include "Plugin/Editor/EditorLayout.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace quarmelo::bench
{
/** The size the generated skins are drawn at: installed size, or
    QUARMELO_BENCH_SKIN_SCALE. */
inline double skinScale()
{
    const auto configured = juce::SystemStats::getEnvironmentVariable ("QUARMELO_BENCH_SKIN_SCALE", "1");
    return juce::jlimit (0.125, 1.0, configured.getDoubleValue());
}

/** False, with the benchmark skipped and told why, without an X server. */
inline bool displayAvailable (benchmark::State& state)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        return true;
    state.SkipWithError ("needs an X server: run under xvfb-run -a");
    return false;
}

struct EditorInWindow
{
    EditorInWindow()
    {
        processor.prepareToPlay (48000.0, 256);
        editor.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
        const auto width = vornith::plugin::editorlayout::preferredWidth;
        editor->setSize (width, vornith::plugin::editorlayout::heightForWidth (width));
        editor->addToDesktop (0);
        editor->setVisible (true);
        quarmelo::test::runMessagesFor (200);
    }

    ~EditorInWindow()
    {
        editor->removeFromDesktop();
        editor.reset();
        processor.releaseResources();
    }

    /** A block of sound, `midi` at its start: the processor publishes what
        the editor shows. */
    void playBlock (const juce::MidiBuffer& midi = {})
    {
        juce::AudioBuffer<float> buffer (2, 256);
        auto events = midi;
        processor.processBlock (buffer, events);
    }

    VornithAudioProcessor processor;
    std::unique_ptr<VornithAudioProcessorEditor> editor;
};
} // namespace quarmelo::bench

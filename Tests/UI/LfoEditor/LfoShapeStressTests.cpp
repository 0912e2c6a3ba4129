// The LFO panel's writes against a rendering processor, meant to run under
// ThreadSanitizer as well: a render thread plays notes that an LFO with a
// user shape modulates while the message thread publishes thousands of edits
// through the panel and refreshes it at the editor's rate. Every shape the
// engine takes must be one the panel published, never a mix of two.

#include "ProcessorRig.h"

#include "Plugin/Editor/ProcessorLfoShapes.h"
#include "UI/Panels/LfoPanel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using vornith::dsp::mod::EditableShape;

/** Edit k: evenly spaced points whose count, grids, heights and bends all
    follow from k, so words from two different edits do not fit together. */
EditableShape edit (int k)
{
    EditableShape shape;
    shape.points = {};
    shape.count = (std::uint32_t) (3 + k % 31);
    const float level = (float) (k % 200) / 100.0f - 1.0f;
    for (std::uint32_t i = 0; i < shape.count; ++i)
    {
        const bool interior = i > 0 && i + 1 < shape.count;
        shape.points[i] = { (float) i / (float) (shape.count - 1), interior ? level : 0.0f, interior ? level : 0.0f,
                            0 };
    }
    shape.timeGrid = shape.count - 2;
    shape.valueGrid = (std::uint32_t) (k % 65);
    return vornith::dsp::mod::sanitizeShape (shape);
}

/** Whether `shape` is one of the edits above (or the slot's first shape). */
bool isWhole (const EditableShape& shape)
{
    if (shape == EditableShape {} || shape == vornith::dsp::mod::sanitizeShape (EditableShape {}))
        return true;
    if (shape.timeGrid != shape.count - 2)
        return false;
    const float level = shape.points[1].y;
    for (std::uint32_t i = 1; i + 1 < shape.count; ++i)
        if (shape.points[i].y != level || shape.points[i].curve != level
            || shape.points[i].x != (float) i / (float) (shape.count - 1))
            return false;
    return true;
}

void storeNow (VornithAudioProcessor& p, const char* id, float value)
{
    const auto control = vornith::ui::controlForId (id);
    p.beginControlGesture (control);
    p.setNormalizedValue (control, value);
    p.endControlGesture (control);
}

TEST (LfoShapeStress, RenderingWhileThePanelPublishesTakesNoTornShape)
{
    quarmelo::test::ProcessorRig rig;
    auto& processor = *rig.processor;
    processor.prepareToPlay (48000.0, 128);
    storeNow (processor, "lfo1.shape.editable", 1.0f);
    storeNow (processor, "lfo1.depth", 1.0f);
    storeNow (processor, "lfo1.rate", 0.8f);
    rig.environment.matrixSnapshot = nullptr;

    vornith::plugin::ProcessorLfoShapes shapes (processor);
    vornith::ui044::LfoPanel panel (rig.environment, shapes);

    std::atomic<bool> editing { true };
    std::atomic<int> torn { 0 }, taken { 0 }, blocksRendered { 0 };
    std::thread render ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        EditableShape last;
        for (int block = 0; editing.load (std::memory_order_relaxed); ++block)
        {
            midi.clear();
            if (block % 50 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (block / 50) % 12, (juce::uint8) 100), 0);
            if (block % 50 == 40)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 5);
            buffer.clear();
            processor.processBlock (buffer, midi);
            const auto& applied = processor.getEngine().getLfoEngine().editableShape (0);
            if (! (applied == last))
            {
                last = applied;
                taken.fetch_add (1, std::memory_order_relaxed);
                if (! isWhole (applied))
                    torn.fetch_add (1, std::memory_order_relaxed);
            }
            blocksRendered.fetch_add (1, std::memory_order_release);
        }
    });

    // The edits and the blocks must overlap however the machine schedules the
    // two threads: every so many edits the editing waits (boundedly) for the
    // render thread to finish another block.
    const auto awaitAnotherBlock = [&blocksRendered] {
        const auto seen = blocksRendered.load (std::memory_order_acquire);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (blocksRendered.load (std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };

    constexpr int edits = 10000;
    int published = 0;
    auto nextRefresh = std::chrono::steady_clock::now();
    for (int k = 0; k < edits; ++k)
    {
        panel.publish (edit (k), nullptr);
        published += panel.getShape() == edit (k) ? 1 : 0;
        if (std::chrono::steady_clock::now() >= nextRefresh)
        {
            panel.refresh();
            nextRefresh += std::chrono::milliseconds (33);
        }
        if (k % 16 == 0)
            std::this_thread::yield();
        if (k % 250 == 0)
            awaitAnotherBlock();
    }
    editing.store (false);
    render.join();
    // One more block, on this thread now that the render thread has stopped,
    // so the engine has taken the last edit whatever the timing was.
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
    processor.releaseResources();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (taken.load(), 1);
    EXPECT_EQ (published, edits) << "no other writer: every edit is stored";
    EXPECT_EQ (processor.getEditableLfoShape (0), edit (edits - 1));
    EXPECT_EQ (processor.getEngine().getLfoEngine().editableShape (0), edit (edits - 1));
}
} // namespace

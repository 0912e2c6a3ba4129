#pragma once

#include "Plugin/PluginProcessor.h"
#include "UI/Panels/LfoShapeSource.h"

namespace vornith::plugin
{
/** The processor as the LFO panel reads and writes it: the shape slots, a
    hold on the state lock that never waits, the live LFO rates and sample
    rate, and shape edits as the processor's edit transactions (which record
    the user shapes, so undo puts them back through the slots). */
class ProcessorLfoShapes final : public ui044::LfoShapeSource
{
public:
    explicit ProcessorLfoShapes (VornithAudioProcessor& p) noexcept : processor (p) {}

    std::uint32_t lfoShapeGeneration (std::size_t lfo) const override
    {
        return processor.getEditableShapeGeneration (lfo);
    }
    dsp::mod::EditableShape lfoShape (std::size_t lfo) const override { return processor.getEditableLfoShape (lfo); }
    bool tryPublishLfoShape (std::size_t lfo, const dsp::mod::EditableShape& shape, std::uint32_t generation) override
    {
        return processor.trySetEditableLfoShape (lfo, shape, generation);
    }
    bool tryLockState() override { return processor.tryLockStateForEditor(); }
    void unlockState() override { processor.unlockStateForEditor(); }
    double lfoRateHz (std::size_t lfo) const override { return processor.getEngine().getLfoEffectiveRateHz (lfo); }
    double sampleRate() const override { return processor.getEngine().getPreparedSampleRate(); }
    void beginLfoShapeEdit() override { processor.beginEditTransaction(); }
    void endLfoShapeEdit() override { processor.endEditTransaction(); }

private:
    VornithAudioProcessor& processor;
};
} // namespace vornith::plugin

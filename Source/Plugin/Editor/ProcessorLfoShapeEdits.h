#pragma once

#include "Plugin/PluginProcessor.h"
#include "UI/Panels/LfoShapeEdits.h"

namespace vornith::plugin
{
/** The LFO panel's undo steps as the processor's edit transactions, which
    record the user shapes and every parameter a nested gesture moves. */
class ProcessorLfoShapeEdits final : public ui044::LfoShapeEdits
{
public:
    explicit ProcessorLfoShapeEdits (VornithAudioProcessor& p) noexcept : processor (p) {}

    void beginLfoShapeEdit() override { processor.beginEditTransaction(); }
    void endLfoShapeEdit() override { processor.endEditTransaction(); }

private:
    VornithAudioProcessor& processor;
};
} // namespace vornith::plugin

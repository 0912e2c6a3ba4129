#pragma once

// A control environment over a real processor in this process, for tests
// that check what an edit does to the instrument: undo steps, stored values,
// matrix routes.

#include "EditHistoryInspector.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <memory>

namespace quarmelo::test
{
struct ProcessorRig
{
    ProcessorRig()
    {
        firstSlots.fill (-1);
        environment.model = processor.get();
        environment.parameters = &processor->getParameterTree();
        environment.lookAndFeel = &look;
        environment.matrix = processor.get();
        environment.firstSlots = &firstSlots;
        environment.matrixSnapshot = &snapshot;
    }

    std::size_t undoSteps() const
    {
        return vornith::state::EditHistoryInspector::undoList (processor->getEditHistory()).size();
    }

    float value (const char* id) const { return processor->getNormalizedValue (vornith::ui::controlForId (id)); }

    std::unique_ptr<VornithAudioProcessor> processor = std::make_unique<VornithAudioProcessor>();
    vornith::wireframe::QuarmeloLookAndFeel look;
    vornith::ui::ControlEnvironment::FirstSlotTable firstSlots {};
    vornith::preview::ModMatrixSnapshot snapshot {};
    vornith::ui::ControlEnvironment environment;
};
} // namespace quarmelo::test

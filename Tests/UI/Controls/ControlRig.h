/*
 * Wires a control environment to members of the same object, so a control under test runs its
 * normal paths while a test reads plain lists and counters afterwards. Edits arrive in the model's
 * call list, and the callbacks append to the rig's own vectors. The environment holds pointers to
 * these members and lambdas that capture the rig, so a rig must not be copied or moved and has to
 * outlive the controls built on it.
 */
#pragma once

// An environment over the recording model with every callback written down:
// the readouts shown and hidden, the sources selected and the matrix slots
// opened.

#include "RecordingModel.h"

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

#include <vector>

namespace quarmelo::test
{
struct ControlRig
{
    ControlRig()
    {
        // Marks every control as having no slot. The table is zero-initialised, and 0 would be
        // read as matrix slot 0.
        firstSlots.fill (-1);
        environment.model = &model;
        environment.parameters = &model.tree();
        environment.lookAndFeel = &look;
        environment.registry = &registry;
        environment.showReadout = [this] (juce::Component*, const juce::String& text) { readouts.push_back (text); };
        environment.hideReadout = [this] (juce::Component*) { ++readoutsHidden; };
        environment.matrix = &model;
        environment.firstSlots = &firstSlots;
        environment.matrixSnapshot = &model.snapshot;
        environment.selectedSource = &selectedSource;
        // Only notes the request: the selected source the environment points to stays at 1 unless
        // a test changes it.
        environment.selectModSource = [this] (int source) { selected.push_back (source); };
        environment.openModMatrix = [this] (int slot) { opened.push_back (slot); };
    }

    static vornith::preview::Control control (const char* id) { return RecordingModel::controlOf (id); }

    /** Puts a route into the matrix and makes it the control's first slot. */
    void route (int slot, int source, const char* id, float depth, bool bipolar = false)
    {
        const auto c = control (id);
        model.snapshot.routes[(std::size_t) slot] = { source, model.destinationIndexForControl (c), depth, bipolar };
        // The earliest call wins, not the lowest slot: routing slot 5 and then slot 2 to one
        // control leaves 5 in the table.
        if (firstSlots[vornith::preview::indexOf (c)] < 0)
            firstSlots[vornith::preview::indexOf (c)] = (std::int8_t) slot;
    }

    // Gives an empty string when nothing has been shown, so a test may ask without checking first.
    juce::String lastReadout() const { return readouts.empty() ? juce::String() : readouts.back(); }

    RecordingModel model;
    vornith::wireframe::QuarmeloLookAndFeel look;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment::FirstSlotTable firstSlots {};
    int selectedSource = 1;
    vornith::ui::ControlEnvironment environment;

    std::vector<juce::String> readouts;
    int readoutsHidden = 0;
    std::vector<int> selected;
    std::vector<int> opened;
};
} // namespace quarmelo::test

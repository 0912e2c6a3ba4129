#pragma once

#include "Preview/Control.h"
#include "Preview/ModMatrixModel.h"
#include "Preview/ModMatrixTypes.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::ui::moddrag
{
/** The "kind" every modulation-source drag carries, so drop targets can tell
    it from other drags in the same container. */
inline constexpr const char* payloadKind = "quarmelo.mod.source";

/** The description a modulation-source drag carries: an object with "kind",
    "source" (1..18) and "slot" (the matrix slot the dragged route occupies,
    -1 for a fresh source). */
juce::var makePayload (int source, int slot);

/** True when the description is an object of the modulation-source kind. */
bool isModSourcePayload (const juce::var& description);

/** What a drop carries once read: a source 0..18 and a slot -1..23. */
struct DroppedSource
{
    int source = 0;
    int slot = -1;
};

/** Reads a drag description. Nothing when it is not a modulation-source
    description or when its source is not an integer 0..18 or its slot (when
    present) not an integer -1..23: such a drop comes from no drag of this
    program and must not touch the matrix. A missing slot reads as -1. */
std::optional<DroppedSource> readPayload (const juce::var& description);

/** The name of modulation source 0..18, empty for any other number. */
juce::String sourceName (int source);

/** What a drop onto a control does with the matrix. */
struct KnobDropPlan
{
    bool ok = false;        ///< the route is to be written to targetSlot
    int targetSlot = -1;
    int existingSlot = -1;  ///< the slot the route is, or already was, in
    preview::ModRouting route {};
    juce::String message;   ///< what the control tells the user, may be empty
};

/** Decides what dropping `source` (dragged out of matrix `slot`, or -1 for a
    fresh source) onto `control`, whose normalised value is `value`, does:
    moving a dragged route keeps its source, depth and mode; a fresh source
    already routed to the control is refused; otherwise a new route in the
    first free slot covers the knob's remaining travel upwards (at least 5 %),
    or the whole range both ways when the knob is centred. Refuses silently a
    source outside 1..18, a slot outside -1..23 and a control that is no
    destination. Changes nothing. */
KnobDropPlan planKnobDrop (const preview::ModMatrixModel& matrix, const preview::ModMatrixSnapshot& snapshot,
                           preview::Control control, float value, int source, int slot);
} // namespace vornith::ui::moddrag

// The panel's side of the shape exchange with the processor: mirroring the
// shown LFO's slot into the graphs, checking before an edit that the graphs
// still show the slot, and writing edits back with the generation they were
// based on.

#include "UI/Panels/LfoExpandedEditor.h"
#include "UI/Panels/LfoPanel.h"
#include "UI/Panels/LfoPreviewShape.h"

#include <algorithm>
#include <cmath>

namespace vornith::ui044
{
namespace
{
    constexpr int lfoSourceNumbers[3] { 1, 2, 17 };
    constexpr int squareWaveform = 4;
    constexpr int randomStepWaveform = 5;
    /** How far the square preview's edge may drift with the rate before the
        preview is rebuilt: far below what the eye sees, far above the jitter
        of a rate that moves continuously. */
    constexpr float squareEdgeTolerance = 0.005f;

    bool edgeMoved (float shown, float now) noexcept
    {
        return std::abs (now - shown) > squareEdgeTolerance * std::max (std::abs (shown), std::abs (now));
    }
} // namespace

bool LfoPanel::currentEditable() const
{
    return environment.model != nullptr && environment.model->getNormalizedValue (lfoControl ("shape.editable")) > 0.5f;
}

int LfoPanel::currentWaveform() const
{
    if (environment.model == nullptr)
        return 0;
    return std::clamp ((int) std::lround (5.0f * ui::storedValue (environment, lfoControl ("shape"))), 0, 5);
}

float LfoPanel::liveSourceValue()
{
    const auto* s = snapshot();
    const auto source = (std::size_t) lfoSourceNumbers[bank];
    return s != nullptr && source < s->sourceValues.size() ? s->sourceValues[source] : 0.5f;
}

bool LfoPanel::anyGraphDragging() const
{
    return graph.dragging || (expanded != nullptr && expanded->graph.dragging);
}

void LfoPanel::showInGraphs (const dsp::mod::EditableShape& shape, const LfoGraph* except)
{
    if (&graph != except)
        graph.showShape (shape);
    if (expanded != nullptr && &expanded->graph != except)
        expanded->graph.showShape (shape);
}

bool LfoPanel::mirrorShape (bool& changed)
{
    changed = false;
    const bool editable = currentEditable();
    const auto generation = processor.lfoShapeGeneration ((std::size_t) bank);
    const int index = currentWaveform();
    const double rate = processor.lfoRateHz ((std::size_t) bank);
    const double sampleRate = processor.sampleRate();
    const bool live = ! editable && index == randomStepWaveform && ! anyGraphDragging()
                   && ! (isPageGraphEditing && isPageGraphEditing());
    const bool squareStale = ! editable && index == squareWaveform
                          && edgeMoved (lastSquareEdge, squareEdgeWidth (rate, sampleRate));

    const bool sameSlot = (int) generation == lastGeneration && index == lastShapeIndex && editable == lastEditable;
    if (sameSlot && ! live && ! squareStale)
        return true;

    const auto stored = processor.lfoShape ((std::size_t) bank);
    if ((generation & 1u) != 0 || processor.lfoShapeGeneration ((std::size_t) bank) != generation)
        return false; // a write is in flight; the next refresh tries again

    const auto shown = editable ? stored : previewShape (stored, { index, liveSourceValue(), rate, sampleRate });
    const bool levelUnchanged = live && sameSlot && shown.points[0].y == graph.shape.points[0].y;
    if (! levelUnchanged)
        showInGraphs (shown, nullptr);

    lastGeneration = (int) generation;
    lastShapeIndex = index;
    lastEditable = editable;
    lastRate = rate;
    lastSampleRate = sampleRate;
    lastSquareEdge = squareEdgeWidth (rate, sampleRate);
    changed = true;
    return true;
}

bool LfoPanel::reconcileBeforeEdit()
{
    // The rate is not compared: a square preview whose edge drifts with a
    // moving rate stays editable (the refresh rebuilds it when it shows).
    if ((int) processor.lfoShapeGeneration ((std::size_t) bank) == lastGeneration
        && currentWaveform() == lastShapeIndex && currentEditable() == lastEditable)
        return true;
    refresh();
    return false;
}

void LfoPanel::setControlInOneGesture (preview::Control control, float value)
{
    ui::editAsOneGesture (environment, control, value);
}

void LfoPanel::publish (dsp::mod::EditableShape shape, LfoGraph* source)
{
    TryStateLock lock (processor);
    if (! lock.owns())
    {
        // Someone else is writing the state: the edit is dropped and the next
        // refresh shows the processor's shape.
        lastGeneration = -1;
        graph.showShape (graph.shape);
        if (expanded != nullptr)
            expanded->graph.showShape (expanded->graph.shape);
        return;
    }

    if (! processor.tryPublishLfoShape ((std::size_t) bank, shape, (std::uint32_t) lastGeneration))
    {
        refresh();
        return;
    }
    lastGeneration += 2;

    if (! currentEditable())
        setControlInOneGesture (lfoControl ("shape.editable"), 1.0f);
    lastEditable = true;
    lastShapeIndex = currentWaveform();

    showInGraphs (shape, source);
    setShapeCaption (waveformCaption (true, lastShapeIndex));
}

void LfoPanel::resetShape()
{
    TryStateLock lock (processor);
    if (! lock.owns())
        return;
    const ScopedLfoShapeEdit step (&processor);
    setControlInOneGesture (lfoControl ("shape.editable"), 0.0f);
    lastGeneration = -1;
    refresh();
}
} // namespace vornith::ui044

#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/LfoShapeSource.h"
#include "UI/Panels/PitchGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui044
{
/** The companion LFO panel the synth pages' LFO display follows: which of
    the three LFOs is selected, its user shape as the processor published it,
    and the pitch grid of the route that LFO drives.

    Interim: it mirrors the shape and works out the grid; it neither edits
    shapes nor opens an expanded editor or a shape menu, so edits from a
    page are refused (`reconcileBeforeEdit` is false). */
class LfoPanel : public juce::Component
{
public:
    LfoPanel (const ui::ControlEnvironment& environment, LfoShapeSource& shapes);

    /** Selects LFO 0..2 (clamped) and refreshes. */
    void selectBank (int lfo);
    int getSelectedLfo() const noexcept { return bank; }

    /** Mirrors the selected LFO's published shape and generation. */
    void refresh();

    /** The shape of the selected LFO, as last mirrored. */
    const dsp::mod::EditableShape& getShape() const noexcept { return shape; }

    /** Which pitch range the selected LFO sweeps, for a graph's semitone grid.
        The grid's text is rebuilt only when the route changes. */
    const PitchGrid& pitchGrid() const;

    /** Whether an edit of the shape may start: the panel mirrors the latest
        shape first, and refuses while it cannot edit shapes itself. */
    bool reconcileBeforeEdit();

    /** Publishes `shape` for the selected LFO when the processor still holds
        the generation the panel mirrored; false when refused. */
    bool publish (const dsp::mod::EditableShape& shape);

    /** Forgets any drag in progress on the panel's own graph. */
    void resetDragState() noexcept {}

    /** Whether the open page's LFO graph is being edited. */
    std::function<bool()> isPageGraphEditing;

private:
    /** What the grid is worked out from. */
    struct PitchRoute
    {
        float step = 0.0f;
        int destination = -1; ///< -1: no pitch route
        float depth = 0.0f;
        int matrixSlot = -1;  ///< -1: the LFO's own destination
        bool bipolar = false;
        bool operator== (const PitchRoute&) const = default;
    };
    PitchRoute pitchRoute() const;
    static PitchGrid gridFor (const PitchRoute& route);

    float normalised (preview::Control control) const;
    enum class LfoParameter { pitchSnap = 0, destination = 1, depth = 2 };
    /** The control of that parameter of LFO 0..2. */
    static preview::Control lfoControl (int lfo, LfoParameter parameter);

    const ui::ControlEnvironment& environment;
    LfoShapeSource& shapes;
    int bank = 0;
    dsp::mod::EditableShape shape;
    std::uint32_t generation = 0;
    mutable PitchRoute shownRoute;
    mutable PitchGrid shownGrid;
    mutable bool gridMade = false;
};
} // namespace vornith::ui044

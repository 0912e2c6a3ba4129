#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/EditorAction.h"
#include "UI/Panels/EditorTabs.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/LfoShapeFileDialog.h"
#include "UI/Panels/LfoShapeSource.h"
#include "UI/Panels/PitchGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vornith::ui044
{
/** The compact LFO section of the editor: tabs for LFO 1..3, the shown LFO's
    knobs and selectors, its point graph, the SHAPE menu, "+" to save the
    shape, and GRID to open the large LFO editor over the page. It owns the
    option menus the large editor's buttons open and works out the pitch grid
    both graphs snap to.

    The shape is mirrored from the processor's slot of the shown LFO and
    written back optimistically: the panel remembers the slot generation its
    graphs show, every write names it, and every edit first checks that the
    picture is still current (`reconcileBeforeEdit`). The panel never listens
    to parameters; the editor's 30 Hz refresh calls `refresh`. */
class LfoPanel : public juce::Component
{
public:
    class Expanded;

    LfoPanel (ui::ControlEnvironment& environment, LfoShapeSource& processor);
    ~LfoPanel() override;

    /** True while the open page's own LFO graph is being dragged. */
    std::function<bool()> isPageGraphEditing;
    /** Runs before the large editor is built (the owner closes the other
        expanded editor there). */
    std::function<void()> onBeforeExpand;

    /** Shows LFO 0..2 (clamped): forgets the mirrored generation and pitch
        route, replaces an open large editor with one for that LFO. */
    void selectBank (int lfo);
    int getSelectedLfo() const noexcept { return bank; }

    /** Pulls the row visibility, shape, captions and grids from the model and
        the processor. */
    void refresh();

    /** The pitch range the shown LFO sweeps, for graph snapping. */
    PitchGrid pitchGrid();

    /** The parameter's plain value; 0 without tree or parameter. */
    float raw (preview::Control control) const;

    /** True when the graphs still show the processor's state; otherwise
        refreshes and returns false. */
    bool reconcileBeforeEdit();
    /** Writes a shape for the shown LFO. `source` is the graph it came from
        (it keeps its own state); null updates both panel graphs. */
    void publish (dsp::mod::EditableShape shape, LfoGraph* source);
    /** Switches the shown LFO back to its factory waveform; the stored user
        shape stays in the slot. */
    void resetShape();

    void openExpanded();
    /** Destroys the large editor on a later message-loop turn. */
    void closeExpandedSoon();
    /** Destroys the large editor now (the owner does this when pages change). */
    void closeExpanded();
    Expanded* getExpanded() const noexcept { return expanded.get(); }

    //==============================================================================
    // Option menus: shown asynchronously; the answers are public so tests and
    // the menus share them.
    struct MenuContext
    {
        int bank = 0;
        int generation = -1;
    };
    MenuContext menuContext() const noexcept { return { bank, lastGeneration }; }

    void openGridMenu (bool time);
    void openPitchMenu();
    void openRouteMenu();
    void openTimeModeMenu();
    void openPhaseMenu();
    void openPresetMenu (juce::Component* anchor);
    /** The SHAPE menu's answer to item `id`, chosen from a menu opened in
        `context`. */
    void applyPresetMenu (MenuContext context, int id);
    /** Opens the save or load dialog; nothing while one is open. */
    void chooseShapeFile (bool save);
    bool isChooserOpen() const noexcept { return shapeFiles != nullptr && shapeFiles->isOpen(); }
    /** Puts another file dialog in place of the system's (tests). */
    void setShapeFileChooser (std::unique_ptr<ShapeFileChooser> chooser);

    void applyGridMenu (MenuContext context, bool time, int id);
    void applyPitchMenu (MenuContext context, int id);
    void applyRouteMenu (MenuContext context, int id);
    void applyTimeModeMenu (MenuContext context, int id);
    void applyPhaseMenu (MenuContext context, int id);

    juce::PopupMenu gridMenu() const;
    juce::PopupMenu pitchMenu() const;
    juce::PopupMenu routeMenu() const;
    juce::PopupMenu timeModeMenu() const;
    juce::PopupMenu phaseMenu() const;

    //==============================================================================
    /** The per-LFO controls of parameter `suffix` ("rate", "depth", ...). */
    preview::Control lfoControl (const char* suffix) const { return lfoControlOf (bank, suffix); }
    static preview::Control lfoControlOf (int lfo, const char* suffix);
    int pitchRouteSlotInUse() const noexcept { return pitchRouteSlot; }

    LfoGraph& getGraph() noexcept { return graph; }
    const dsp::mod::EditableShape& getShape() const noexcept { return graph.shape; }
    EditorAction& getShapeAction() noexcept { return shapeAction; }
    EditorTabs& getBankTabs() noexcept { return bankTabs; }
    /** The controls of LFO 0..2 in layout order. */
    const std::vector<std::unique_ptr<juce::Component>>& getRowControls (int lfo) const
    {
        return rowControls[(std::size_t) std::clamp (lfo, 0, 2)];
    }
    /** Ends any drag on the panel's graphs. */
    void resetDragState() noexcept;

    void paint (juce::Graphics&) override;

private:
    friend class Expanded;

    void buildRowControls (int lfo);
    void showBankRows();
    void enableDependentControls();
    void setShapeCaption (const juce::String& text);
    juce::String waveformCaption (bool editable, int index) const;

    /** The shape part of `refresh`: false when the slot is being written and
        the refresh should stop. `changed` tells whether anything was read. */
    bool mirrorShape (bool& changed);
    int currentWaveform() const;
    bool currentEditable() const;
    float liveSourceValue();
    const preview::ModMatrixSnapshot* snapshot();
    bool anyGraphDragging() const;
    void showInGraphs (const dsp::mod::EditableShape& shape, const LfoGraph* except);
    void setControlInOneGesture (preview::Control control, float value);

    using MenuAnswer = std::function<void (LfoPanel&, MenuContext, int id)>;
    /** Shows the menu asynchronously at `target`; the answer runs only while
        the panel exists and for an item (id above 0). */
    void showMenu (juce::PopupMenu menu, juce::Component* target, MenuAnswer answer);
    /** Where a menu opens: at the large editor's `button` while it is open,
        else at the compact panel's `compact`. */
    juce::Component* menuTarget (juce::Component* compact, EditorAction Expanded::*button) const;

    ui::ControlEnvironment& environment;
    LfoShapeSource& processor;
    EditorTabs bankTabs;
    EditorAction shapeAction;
    EditorAction expandAction;
    EditorAction saveAction;
    LfoGraph graph;
    /** The undo step of a press in the compact graph, open until release. */
    LfoShapeEditSpan graphEdit { &processor };
    std::array<std::vector<std::unique_ptr<juce::Component>>, 3> rowControls;
    std::array<juce::Component*, 3> divisionSelectors {};
    std::array<juce::Component*, 3> startValues {};
    std::unique_ptr<Expanded> expanded;
    /** The save and load dialogs of shape files (one at a time). */
    std::unique_ptr<LfoShapeFileDialog> shapeFiles;
    preview::ModMatrixSnapshot snapshotCopy;
    double lastRate = 0.0;
    double lastSampleRate = 0.0;
    int bank = 0;
    int lastShapeIndex = -1;
    int pitchRouteSlot = -2;
    int lastGeneration = -1;
    bool lastEditable = false;
    /** The edge width the square preview was built with. */
    float lastSquareEdge = 0.0f;

    /** What the last pitch grid was made from, and the grid. */
    struct GridKey
    {
        bool hasModel;
        float snap;
        int direct;
        float depth;
        int bank;
        int routeSlot;
        std::array<preview::ModRouting, preview::modMatrixSlotCount> routes;
        bool operator== (const GridKey&) const = default;
    };
    std::optional<GridKey> gridKey;

    juce::RangedAudioParameter* parameterOf (preview::Control control) const;
    struct CachedParameter
    {
        const juce::AudioProcessorValueTreeState* tree = nullptr;
        juce::RangedAudioParameter* parameter = nullptr;
    };
    mutable std::array<CachedParameter, preview::controlCount> parameterCache {};
    int gridSlotAfter = -2;
    PitchGrid shownGrid;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LfoPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};
} // namespace vornith::ui044

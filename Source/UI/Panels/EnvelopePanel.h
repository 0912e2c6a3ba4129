#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/ModSourceDrag.h"
#include "UI/Panels/EditorAction.h"
#include "UI/Panels/EditorTabs.h"
#include "UI/Panels/EnvelopeGraph.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::ui044
{
/** The editor of the six envelopes (amp, three filter envelopes, two utility
    envelopes), in two forms built by the same constructor: the compact panel
    the artboard keeps beside the LFO panel, and the dark expanded editor the
    compact panel opens over the artboard with larger graphs, seven knobs per
    row and value captions.

    Each form shows two rows: the upper one the amp envelope or the envelope a
    filter uses, the lower one a utility envelope. Which envelope each row
    shows is the compact panel's selection; the expanded editor reads and
    changes it there, so both forms always agree. */
class EnvelopePanel : public juce::Component
{
public:
    /** The sample rate the processor was last prepared with; the graphs time
        their envelopes at it. */
    using SampleRateSource = std::function<double()>;

    /** The modulation source each bank's drag handle offers. */
    static const std::array<int, 6> bankSources;
    /** The envelope sources a filter may use, by decoded index. */
    static const std::array<const char*, 6> sourceNames;
    /** The bank the upper row shows for decoded sources 1..5. */
    static const std::array<int, 5> sourceBanks;

    /** The compact panel is built without `expanded` and without an owner;
        `openExpanded` builds the expanded editor with the compact panel as
        its owner. */
    EnvelopePanel (ui::ControlEnvironment& environment, SampleRateSource sampleRate, bool expanded = false,
                   EnvelopePanel* owner = nullptr);
    ~EnvelopePanel() override;

    /** Set on an expanded editor by its owner; run by its "×". */
    std::function<void()> onClose;
    /** Run before the compact panel opens its expanded editor. */
    std::function<void()> onBeforeExpand;

    /** Pulls the selection and the model into the panel, and into its
        expanded editor when one is open. */
    void refresh();
    /** Opens the expanded editor over the parent (compact panel only). */
    void openExpanded();
    /** Shows the source menu of the selected filter. */
    void openSourceMenu();
    /** What choosing menu item `result` (1..6) for filter 0..2 does: writes
        that filter's source as one gesture. Anything else does nothing. */
    void chooseSource (int filter, int result);
    /** The source 0..5 filter 0..2 uses. */
    int decodedSource (int filter) const;

    /** Ends the graphs' drags, here and in the expanded editor. */
    void finishDrags();

    /** The utility envelope tab (0 ENV1, 1 ENV2) of the compact panel. */
    int getTab() const noexcept { return root().utilityBank; }
    void setTab (int index) noexcept { root().utilityBank = index == 1 ? 1 : 0; }

    EnvelopePanel* getExpandedEditor() const noexcept { return expandedEditor.get(); }
    /** Closes the expanded editor at once (the owner's page changes). */
    void closeExpanded();

    /** How the expanded editor prints plain value `plain` of a bank's
        control `index`: times as "12.5ms" or "1.25s", the sustain as "70.0%",
        curves as "-0.25". */
    static juce::String valueText (int index, float plain);

    /** Where an expanded editor sits in `area`: scaled down to fit with a
        12 px margin, never above its design size, in the top right corner. */
    static juce::AffineTransform expandedPlacement (juce::Rectangle<int> area);

    /** The bank each row shows, as the last refresh chose it. */
    int upperBank() const noexcept { return shownBanks[0]; }
    int lowerBank() const noexcept { return shownBanks[1]; }

    void paint (juce::Graphics&) override;

    ui::ControlEnvironment& environment;
    const SampleRateSource sampleRateSource;
    const bool expanded;
    EnvelopePanel* const owner;

    EnvelopeGraph upperGraph;
    EnvelopeGraph lowerGraph;
    EditorTabs familyTabs;
    EditorTabs targetTabs;
    EditorTabs utilityTabs;
    EditorAction sourceAction;
    EditorAction expandAction;

    /** The value controls of each bank in each row. */
    std::array<std::array<std::vector<std::unique_ptr<juce::Component>>, 6>, 2> rowControls;
    std::array<std::array<std::unique_ptr<ui::moddrag::ModSourceHandle>, 6>, 2> rowHandles;
    std::unique_ptr<EnvelopePanel> expandedEditor;

    int family = 0;      ///< 0 AMP, 1 FIL ENV
    int target = 0;      ///< the selected filter 0..2
    int utilityBank = 0; ///< 0 ENV1, 1 ENV2

private:
    EnvelopePanel& root() noexcept { return owner != nullptr ? *owner : *this; }
    const EnvelopePanel& root() const noexcept { return owner != nullptr ? *owner : *this; }

    void addGraphsTabsAndActions();
    void addBank (int bank);
    void addRow (int row, int bank);
    void layOutTabsAndActions();

    // Refresh steps.
    void refreshTabs();
    void refreshSourceLabel (int source);
    void refreshGraph (EnvelopeGraph& graph, int bank, bool enabled);
    void refreshSampleRate();
    void refreshRows (bool upperEnabled);

    // Painting the expanded editor (EnvelopePanelExpanded.cpp).
    void paintExpanded (juce::Graphics& g);
    void paintRowValues (juce::Graphics& g, int bank, int y);
    juce::String shownValueText (int bank, int index) const;

    std::array<int, 2> shownBanks { -1, -1 };
    int shownSource = -1;
    std::array<float, 14> shownValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopePanel)
};
} // namespace vornith::ui044

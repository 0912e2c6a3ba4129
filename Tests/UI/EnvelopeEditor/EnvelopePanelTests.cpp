// The envelope panel against a recording model: how a filter's source is
// decoded and chosen, which envelope each row shows and whether it is live,
// the tabs of both forms changing the one selection, the expanded editor's
// placement, texts and closing, and the quiet refresh.

#include "AllocationCounter.h"
#include "ControlRig.h"
#include "MessagePump.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Panels/EnvelopePanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;
using quarmelo::test::SyntheticMouse;
using vornith::ui044::EnvelopePanel;

// The marks are escaped UTF-8 bytes passed through fromUTF8, because the plain const char*
// constructor of juce::String expects ASCII. sourceMark ends the source label in both forms.
const juce::String sourceMark = juce::String::fromUTF8 (" \xe2\x96\xbe");      // " ▾"
// Stands in front of the source name in the expanded editor only; the compact panel's label starts
// with the name itself.
const juce::String sourcePrefix = juce::String::fromUTF8 ("SOURCE \xc2\xb7 "); // "SOURCE · "

// A compact panel inside a parent, on a recording model. The parent matters: openExpanded does
// nothing without one, and the expanded editor becomes a second child of it, beside the panel
// rather than inside it.
struct PanelRig
{
    PanelRig() { parent.setBounds (0, 0, 1600, 1000); parent.addAndMakeVisible (panel); panel.setBounds (1296, 16, 276, 470); }

    // Takes normalised values. Filters 1 and 3 have six choices, so one step is 0.2; filter 2 has
    // a legacy mode in front of the same six, so one step is 1/6. The link counts only while
    // filter 2 is in that legacy mode. This writes the model alone: decodedSource reads it
    // directly, but labels, banks and enabled states follow only after refresh.
    void storeSources (float filter1, float filter2, float filter3, float link = 0.0f)
    {
        rig.model.store (ControlRig::control ("filter.env.source"), filter1);
        rig.model.store (ControlRig::control ("filter2.env.source"), filter2);
        rig.model.store (ControlRig::control ("filter3.env.source"), filter3);
        rig.model.store (ControlRig::control ("filter2.env.link"), link);
    }

    /** The value controls of `bank` in `row` that are visible. */
    int visibleControls (const EnvelopePanel& p, int row, int bank) const
    {
        // Both rows hold controls for all six banks at once, and a bank change only switches
        // visibility. Counting the visible ones therefore shows which bank a row presents. Row 0
        // is the upper one.
        int visible = 0;
        for (const auto& control : p.rowControls[(std::size_t) row][(std::size_t) bank])
            visible += control->isVisible() ? 1 : 0;
        return visible;
    }

    // The order of these three members matters. They are destroyed from the last to the first, so
    // the panel goes while its parent and the environment it was built from still exist.
    ControlRig rig;
    juce::Component parent;
    EnvelopePanel panel { rig.environment, [] { return 44100.0; } };
};

//==============================================================================
TEST (EnvelopeSources, EachFilterDecodesItsSourceAndFilter2ItsLegacyLink)
{
    PanelRig r;
    struct Case
    {
        float filter1, filter2, filter3, link;
        // Decoded sources share one scale for the three filters: 0 is OFF, 1 to 3 are FILTER ENV 1
        // to 3, 4 is ENV1 and 5 is ENV2.
        std::array<int, 3> decoded;
    };
    // Filters 1 and 3 decode as the rounded value times 5: 0.69 gives 3.45 and so 3, 0.11 gives
    // 0.55 and so 1. Filter 2 rounds the value times 6 and takes one off, so 4/6 gives 3. If it
    // rounds to 0, as 0.05 does with 0.3, the link decides: 1.0 means source 1, while 0.5 still
    // counts as not linked and means source 2.
    const Case cases[] {
        { 0.0f, 1.0f / 6.0f, 0.0f, 0.0f, { 0, 0, 0 } },     // all off
        { 0.2f, 2.0f / 6.0f, 0.4f, 0.0f, { 1, 1, 2 } },     // FILTER ENV 1, FILTER ENV 1, FILTER ENV 2
        { 0.6f, 4.0f / 6.0f, 1.0f, 0.0f, { 3, 3, 5 } },     // FILTER ENV 3 and ENV2
        { 0.69f, 1.0f, 0.11f, 0.0f, { 3, 5, 1 } },          // rounded to the nearest choice
        { 0.0f, 0.0f, 0.0f, 1.0f, { 0, 1, 0 } },            // filter 2's legacy mode, linked: FILTER ENV 1
        { 0.0f, 0.0f, 0.0f, 0.5f, { 0, 2, 0 } },            // ... not linked: its own
        { 0.0f, 0.05f, 0.0f, 1.0f, { 0, 1, 0 } },           // rounds to the legacy mode
    };
    for (const auto& c : cases)
    {
        r.storeSources (c.filter1, c.filter2, c.filter3, c.link);
        for (int filter = 0; filter < 3; ++filter)
            EXPECT_EQ (r.panel.decodedSource (filter), c.decoded[(std::size_t) filter])
                << filter << ": " << c.filter1 << " " << c.filter2 << " " << c.filter3 << " " << c.link;
    }

    // Without a model the defaults answer. Filter 2 then reads as 2, the same as its legacy mode
    // without the link, while the other two read as off.
    r.rig.environment.model = nullptr;
    EXPECT_EQ (r.panel.decodedSource (0), 0);
    EXPECT_EQ (r.panel.decodedSource (1), 2);
    EXPECT_EQ (r.panel.decodedSource (2), 0);
    // The model goes back before the rig is torn down, so the panel is destroyed with the same
    // model it was built with.
    r.rig.environment.model = &r.rig.model;
}

TEST (EnvelopeSources, AChosenSourceIsOneGestureInTheFiltersOwnScale)
{
    PanelRig r;
    using RM = RecordingModel;
    // The recording model logs a control by its index rather than its id, so the ids are
    // translated once for the expected calls.
    const int filter1 = (int) vornith::preview::indexOf (ControlRig::control ("filter.env.source"));
    const int filter2 = (int) vornith::preview::indexOf (ControlRig::control ("filter2.env.source"));
    const int filter3 = (int) vornith::preview::indexOf (ControlRig::control ("filter3.env.source"));
    struct Case
    {
        // The result is what the source menu returns: 0 when it is dismissed, otherwise the choice
        // counted from 1.
        int filter, result;
        std::vector<RM::Call> calls;
    };
    // Filters 1 and 3 write (result - 1) / 5, so result 5 becomes 0.8. Filter 2 writes result / 6,
    // which starts at 1/6 and can therefore never select the legacy mode again. A dismissed menu,
    // a result past 6 and a filter past 2 must not even open a gesture, since an empty begin and
    // end pair would show up in the list.
    const Case cases[] {
        { 0, 1, { RM::begin (filter1), RM::set (filter1, 0.0f), RM::end (filter1) } },
        { 0, 6, { RM::begin (filter1), RM::set (filter1, 1.0f), RM::end (filter1) } },
        { 1, 1, { RM::begin (filter2), RM::set (filter2, 1.0f / 6.0f), RM::end (filter2) } }, // leaves the legacy mode
        { 1, 6, { RM::begin (filter2), RM::set (filter2, 1.0f), RM::end (filter2) } },
        { 2, 5, { RM::begin (filter3), RM::set (filter3, 0.8f), RM::end (filter3) } },
        { 2, 0, {} }, // dismissed
        { 1, 7, {} },
        { 3, 2, {} },
    };
    for (const auto& c : cases)
    {
        // Clearing the log for each case lets the comparison below cover the order of the calls
        // and the absence of extra ones, not just the value written.
        r.rig.model.calls.clear();
        r.panel.chooseSource (c.filter, c.result);
        EXPECT_EQ (r.rig.model.calls, c.calls) << c.filter << " " << c.result;
    }

    // The legacy link decodes as FILTER ENV 1 until a choice writes 1..6.
    r.storeSources (0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ (r.panel.decodedSource (1), 1);
    // Result 3 writes 3/6, which decodes as 3 - 1 = 2. The link is still stored as 1 but no longer
    // has a say, because filter 2 has left its legacy mode.
    r.panel.chooseSource (1, 3);
    EXPECT_EQ (r.panel.decodedSource (1), 2);
    EXPECT_NEAR (r.rig.model.getNormalizedValue (ControlRig::control ("filter2.env.source")), 0.5f, 1e-6f);
}

//==============================================================================
TEST (EnvelopePanelRows, EachRowShowsTheChosenEnvelopeAndTheUpperOneIsLiveUnlessItsSourceIsOff)
{
    PanelRig r;
    struct Case
    {
        const char* name;
        // family 0 is the amp envelope and 1 the filters. target picks the filter and has no
        // effect on the upper row while family is 0, as the second case shows. utility picks ENV1
        // or ENV2 for the lower row.
        int family, target, utility;
        float filter1, filter2, filter3;
        // Banks are not numbered like sources: 0 is the amp envelope, 1 and 2 are FILTER ENV 1 and
        // 2, 3 is ENV1, 4 is FILTER ENV 3 and 5 is ENV2. Source 3 therefore shows bank 4 and
        // source 4 shows bank 3, so a source must not be used as a bank index.
        int upper, lower;
        bool upperEnabled;
        const char* sourceName;
    };
    // The two cases with a filter switched off show that filter's own envelope, bank 2 for filter
    // 2 and bank 4 for filter 3, but disabled. The source name is expected in the amp cases as
    // well: the label is kept up to date while it is hidden.
    const Case cases[] {
        { "amp", 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 3, true, "OFF" },
        { "amp with ENV2 below", 0, 2, 1, 0.0f, 0.0f, 0.0f, 0, 5, true, "OFF" },
        { "filter 1 on its own", 1, 0, 0, 0.2f, 0.0f, 0.0f, 1, 3, true, "FILTER ENV 1" },
        { "filter 2 off", 1, 1, 0, 0.0f, 1.0f / 6.0f, 0.0f, 2, 3, false, "OFF" },
        { "filter 3 off", 1, 2, 0, 0.0f, 0.0f, 0.0f, 4, 3, false, "OFF" },
        { "filter 3 on ENV1", 1, 2, 1, 0.0f, 0.0f, 0.8f, 3, 5, true, "ENV1" },
        { "filter 1 on FILTER ENV 3", 1, 0, 0, 0.6f, 0.0f, 0.0f, 4, 3, true, "FILTER ENV 3" },
        { "filter 2 linked", 1, 1, 0, 0.0f, 0.0f, 0.0f, 2, 3, true, "FILTER ENV 2" },
    };
    for (const auto& c : cases)
    {
        // The link stays at its default of 0 here, so a filter 2 value of 0 reads as FILTER ENV 2
        // and not as off.
        r.storeSources (c.filter1, c.filter2, c.filter3);
        r.panel.family = c.family;
        r.panel.target = c.target;
        r.panel.utilityBank = c.utility;
        // The selection fields are set directly, which updates nothing on its own; refresh is what
        // carries them over to graphs, labels and visibility.
        r.panel.refresh();

        EXPECT_EQ (r.panel.upperBank(), c.upper) << c.name;
        EXPECT_EQ (r.panel.lowerBank(), c.lower) << c.name;
        EXPECT_EQ (r.panel.upperGraph.bank, c.upper) << c.name;
        EXPECT_EQ (r.panel.lowerGraph.bank, c.lower) << c.name;
        EXPECT_EQ (r.panel.upperGraph.isEnabled(), c.upperEnabled) << c.name;
        // The lower row shows a utility envelope whatever the filters use, so a source that is off
        // must not disable it.
        EXPECT_TRUE (r.panel.lowerGraph.isEnabled()) << c.name;
        EXPECT_EQ (r.panel.sourceAction.label, juce::String (c.sourceName) + sourceMark) << c.name;
        EXPECT_EQ (r.panel.targetTabs.isVisible(), c.family == 1) << c.name;
        EXPECT_EQ (r.panel.sourceAction.isVisible(), c.family == 1) << c.name;

        for (int row = 0; row < 2; ++row)
            for (int bank = 0; bank < 6; ++bank)
            {
                // The panel is reused from case to case, so checking all twelve pairs of row and
                // bank also catches controls that stayed visible from the case before.
                const bool shown = bank == (row == 0 ? c.upper : c.lower);
                EXPECT_EQ (r.visibleControls (r.panel, row, bank), shown ? 4 : 0) << c.name << " " << row << " " << bank;
                EXPECT_EQ (r.panel.rowHandles[(std::size_t) row][(std::size_t) bank]->isVisible(), shown);
            }
        // The value fields have to follow the graph above them; otherwise a greyed-out envelope
        // could still be edited by its numbers.
        for (const auto& field : r.panel.rowControls[0][(std::size_t) c.upper])
            EXPECT_EQ (field->isEnabled(), c.upperEnabled) << c.name;
    }
}

TEST (EnvelopePanelRows, BothRowsEditTheSameEnvelopeWhenAFilterUsesAUtilityEnvelope)
{
    PanelRig r;
    // 0.8 times 5 is 4, which is ENV1 and bank 3. The lower row starts on ENV1 too, so both rows
    // now show the same controls of the model through separate components.
    r.storeSources (0.0f, 0.0f, 0.8f); // filter 3 on ENV1
    r.panel.family = 1;
    r.panel.target = 2;
    r.panel.refresh();
    ASSERT_EQ (r.panel.upperBank(), 3);
    ASSERT_EQ (r.panel.lowerBank(), 3);

    // The rows keep their controls under a common base type, so the cast is needed to read the
    // shown number. Index 2 is sustain.
    auto* upperSustain = dynamic_cast<vornith::ui044::ParameterValue*> (r.panel.rowControls[0][3][2].get());
    auto* lowerSustain = dynamic_cast<vornith::ui044::ParameterValue*> (r.panel.rowControls[1][3][2].get());
    ASSERT_NE (upperSustain, nullptr);
    ASSERT_NE (lowerSustain, nullptr);

    // The value is stored in the model and not set through either field, so neither row has an
    // advantage: both must pick it up in the refresh.
    r.rig.model.store (ControlRig::control ("aux.env.sustain"), 0.3f);
    r.panel.refresh();
    EXPECT_FLOAT_EQ (upperSustain->shownValue(), 0.3f);
    EXPECT_FLOAT_EQ (lowerSustain->shownValue(), 0.3f);
    EXPECT_NEAR (r.panel.upperGraph.raw (2), r.panel.lowerGraph.raw (2), 1e-9f);
}

TEST (EnvelopePanelRows, TheGraphsAreTimedAtThePreparedSampleRate)
{
    ControlRig rig;
    double rate = 96000.0;
    // The rate is passed as a callback and not as a number, because it can change after the panel
    // is built. The lambda holds a reference, so assigning to rate below is enough to change the
    // answer.
    EnvelopePanel panel (rig.environment, [&rate] { return rate; });
    // No refresh has run yet, so the constructor must already have asked for the rate.
    EXPECT_EQ (panel.upperGraph.sampleRate, 96000.0);
    EXPECT_EQ (panel.lowerGraph.sampleRate, 96000.0);

    // Zero, negative, infinite and NaN rates are refused, and so is denorm_min, which would pass a
    // plain check for a positive, finite number. NaN needs care because every ordered comparison
    // with it is false.
    for (const double refused : { 0.0, -1.0, std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min() })
    {
        rate = refused;
        panel.refresh();
        // A refused rate leaves the last accepted one in force; it does not fall back to a
        // default.
        EXPECT_EQ (panel.upperGraph.sampleRate, 96000.0) << refused;
    }
}

TEST (EnvelopePanelRows, ABankChangeEndsTheDragOfTheGraphThatShowedIt)
{
    PanelRig r;
    auto& graph = r.panel.lowerGraph;
    SyntheticMouse mouse (graph);
    // The end handle moves release alone, so the press opens exactly one gesture, and it does so
    // before any movement.
    mouse.press (graph.positions().end);
    ASSERT_EQ (r.rig.model.openGestures(), 1);

    // The bank changes while the button is still down. The open gesture belongs to a control of
    // bank 3, and once the graph shows bank 5 a later release would no longer match it, so refresh
    // has to close it first.
    r.panel.utilityBank = 1;
    r.panel.refresh();
    EXPECT_EQ (graph.bank, 5);
    EXPECT_EQ (r.rig.model.openGestures(), 0);
}

//==============================================================================
TEST (EnvelopePanelTabs, TheTabsOfEitherFormChangeTheCompactPanelsSelection)
{
    PanelRig r;
    r.panel.openExpanded();
    auto* expanded = r.panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);

    // Clicks the centre of a tab as the tab strip itself lays it out, so the test does not depend
    // on tab widths.
    const auto click = [] (vornith::ui044::EditorTabs& tabs, int index)
    {
        SyntheticMouse (tabs).click (tabs.tabArea (index).getCentre().toFloat());
    };

    // No refresh is called anywhere in this test. A click has to bring both forms up to date by
    // itself, whichever of them it lands in.
    click (r.panel.familyTabs, 1);
    EXPECT_EQ (r.panel.family, 1);
    EXPECT_EQ (expanded->familyTabs.selected, 1);
    EXPECT_TRUE (expanded->targetTabs.isVisible());

    click (expanded->targetTabs, 2);
    EXPECT_EQ (r.panel.target, 2);
    EXPECT_EQ (expanded->target, 0) << "the expanded editor keeps no selection of its own";
    EXPECT_EQ (r.panel.targetTabs.selected, 2);
    EXPECT_EQ (expanded->targetTabs.selected, 2);

    click (expanded->utilityTabs, 1);
    EXPECT_EQ (r.panel.utilityBank, 1);
    // The owner's tab number is the utility bank under another name: getTab reads it, and setTab
    // below writes it.
    EXPECT_EQ (r.panel.getTab(), 1);
    EXPECT_EQ (expanded->lowerBank(), 5);
    EXPECT_EQ (r.panel.lowerBank(), 5);

    // Going back to the amp envelope hides the filter tabs and the source label in both forms, as
    // neither applies there.
    click (expanded->familyTabs, 0);
    EXPECT_EQ (r.panel.family, 0);
    EXPECT_FALSE (r.panel.targetTabs.isVisible());
    EXPECT_FALSE (expanded->sourceAction.isVisible());

    // The owner's own tab (the utility envelope) goes to the compact panel
    // from either form.
    expanded->setTab (0);
    EXPECT_EQ (r.panel.utilityBank, 0);
}

TEST (EnvelopePanelTabs, TheChildrenCarryTheirIds)
{
    PanelRig r;
    r.panel.openExpanded();
    auto* expanded = r.panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);

    // Both forms are the same class and give their children the same ids. A search by id must
    // therefore start from the form it means, since the two sit under one parent.
    for (auto* p : { &r.panel, expanded })
    {
        EXPECT_EQ (p->upperGraph.getComponentID(), "envelope.upper.curve");
        EXPECT_EQ (p->lowerGraph.getComponentID(), "envelope.lower.curve");
        EXPECT_EQ (p->familyTabs.getComponentID(), "envelope.family");
        EXPECT_EQ (p->targetTabs.getComponentID(), "envelope.target");
        EXPECT_EQ (p->utilityTabs.getComponentID(), "envelope.utility.bank");
        EXPECT_EQ (p->sourceAction.getComponentID(), "envelope.source");
    }
    EXPECT_EQ (r.panel.getComponentID(), "envelope.editor");
    // One member serves two purposes: expandAction opens the editor in the compact form and closes
    // it in the expanded one, with its own id and label for each.
    EXPECT_EQ (r.panel.expandAction.getComponentID(), "envelope.expand");
    EXPECT_EQ (r.panel.expandAction.label, "EDIT");
    EXPECT_EQ (expanded->getComponentID(), "envelope.expanded");
    EXPECT_EQ (expanded->expandAction.getComponentID(), "envelope.close");
    EXPECT_EQ (expanded->expandAction.label, juce::String::fromUTF8 ("\xc3\x97"));
    EXPECT_TRUE ((bool) expanded->getProperties()["quarmelo.dark.editor"]);
    EXPECT_TRUE (expanded->isOpaque());
    EXPECT_TRUE (expanded->isAlwaysOnTop());

    // Compact: four value fields per bank and row; expanded: seven knobs.
    for (int row = 0; row < 2; ++row)
        for (int bank = 0; bank < 6; ++bank)
        {
            EXPECT_EQ (r.panel.rowControls[(std::size_t) row][(std::size_t) bank].size(), 4u);
            EXPECT_NE (dynamic_cast<vornith::ui044::ParameterValue*> (r.panel.rowControls[(std::size_t) row][(std::size_t) bank][0].get()), nullptr);
            EXPECT_EQ (expanded->rowControls[(std::size_t) row][(std::size_t) bank].size(), 7u);
            // Index 6 is the last of the seven, so this also shows that the controls the compact
            // form lacks are knobs.
            EXPECT_NE (dynamic_cast<vornith::ui::ParameterRotary*> (expanded->rowControls[(std::size_t) row][(std::size_t) bank][6].get()), nullptr);
            // What a handle drags depends on its bank and not on its row, so the same envelope
            // gives the same source from either place.
            EXPECT_EQ (r.panel.rowHandles[(std::size_t) row][(std::size_t) bank]->getSource(),
                       EnvelopePanel::bankSources[(std::size_t) bank]);
        }
}

//==============================================================================
TEST (EnvelopeExpandedEditor, ItIsPlacedInTheTopRightCornerAndNeverGrows)
{
    struct Case
    {
        juce::Rectangle<int> area;
        float scale;
    };
    // The editor is 784 by 740 and keeps 12 pixels free on each side. For 600 by 500 that leaves
    // 576 by 476, and the tighter ratio, 476/740, wins. A width of 808 is 784 + 24, the narrowest
    // that still gives full size; the larger area is capped at 1 instead of growing the editor.
    const Case cases[] {
        { { 0, 0, 600, 500 }, std::min (576.0f / 784.0f, 476.0f / 740.0f) }, // 0.643...
        { { 64, 112, 1888, 982 }, 1.0f },
        { { 0, 0, 808, 2000 }, 1.0f },
        { { 0, 0, 2000, 400 }, 376.0f / 740.0f },
    };
    for (const auto& c : cases)
    {
        const auto placement = EnvelopePanel::expandedPlacement (c.area);
        EXPECT_FLOAT_EQ (placement.mat00, c.scale) << c.area.toString();
        EXPECT_FLOAT_EQ (placement.mat11, c.scale) << c.area.toString();
        // The editor's own top right corner must land 12 pixels inside the area's corner at any
        // scale. For the second area that is x 64 + 1888 - 12 = 1940 and y 112 + 12 = 124.
        const auto topRight = juce::Point<float> (784.0f, 0.0f).transformedBy (placement);
        EXPECT_FLOAT_EQ (topRight.x, (float) (c.area.getRight() - 12)) << c.area.toString();
        EXPECT_FLOAT_EQ (topRight.y, (float) (c.area.getY() + 12)) << c.area.toString();
    }
    EXPECT_NEAR (EnvelopePanel::expandedPlacement ({ 0, 0, 600, 500 }).mat00, 0.643, 5e-4);

    // An area with no room still gives a transform that can be inverted.
    EXPECT_FALSE (EnvelopePanel::expandedPlacement ({ 0, 0, 10, 10 }).isSingularity());
}

TEST (EnvelopeExpandedEditor, OpensOverTheMenuLayerOnceAndOnlyWithAParent)
{
    PanelRig r;
    // The layer is found by its component id. It is smaller than the parent, so the scale shows
    // which one was used: 0.643 from the layer, where the parent's 1600 by 1000 would have given
    // 1.
    juce::Component layer;
    layer.setComponentID ("quarmelo.menu-layer");
    layer.setBounds (64, 112, 600, 500);
    r.parent.addAndMakeVisible (layer);

    // This panel is never added to a parent, so there is nowhere to put an editor and openExpanded
    // must return without making one.
    EnvelopePanel orphan (r.rig.environment, {});
    orphan.openExpanded();
    EXPECT_EQ (orphan.getExpandedEditor(), nullptr);

    int beforeExpand = 0;
    r.panel.onBeforeExpand = [&] { ++beforeExpand; };
    SyntheticMouse (r.panel.expandAction).click ({ 10.0f, 10.0f });
    auto* expanded = r.panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    EXPECT_EQ (beforeExpand, 1);
    EXPECT_EQ (expanded->getParentComponent(), &r.parent);
    // The bounds stay at full size and only the transform shrinks the editor, so its inner layout
    // is the same at every scale.
    EXPECT_EQ (expanded->getBounds(), juce::Rectangle<int> (0, 0, 784, 740));
    EXPECT_NEAR (expanded->getTransform().mat00, 0.643, 5e-4);
    // The layer was added after the panel, yet the editor has to end up in front of both; the last
    // child is the one drawn on top.
    EXPECT_EQ (r.parent.getChildren().getLast(), expanded);

    // Opening again while the editor is there keeps the same object and does not call
    // onBeforeExpand a second time.
    r.panel.openExpanded();
    EXPECT_EQ (r.panel.getExpandedEditor(), expanded);
    EXPECT_EQ (beforeExpand, 1);
    expanded->openExpanded(); // the expanded editor opens nothing of its own
    EXPECT_EQ (expanded->getExpandedEditor(), nullptr);
}

TEST (EnvelopeExpandedEditor, ItsCrossClosesItOnALaterTurn)
{
    PanelRig r;
    r.panel.openExpanded();
    auto* expanded = r.panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);

    // The cross is a child of the editor it closes. Destroying the editor inside the click would
    // delete the button while its own mouse handler is still running, so the close is posted as a
    // message.
    SyntheticMouse (expanded->expandAction).click ({ 12.0f, 12.0f });
    EXPECT_EQ (r.panel.getExpandedEditor(), expanded) << "closed only on a later turn";
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (r.panel.getExpandedEditor(), nullptr);
    // Only the compact panel is left, so the editor was removed from the parent as well as
    // forgotten by the panel.
    EXPECT_EQ (r.parent.getNumChildComponents(), 1);

    // It opens again afterwards.
    r.panel.openExpanded();
    EXPECT_NE (r.panel.getExpandedEditor(), nullptr);
}

TEST (EnvelopeExpandedEditor, ClosingFromTheCrossWhileADragRunsOrAfterThePanelWentIsClean)
{
    // Run under AddressSanitizer: neither order touches a destroyed panel or
    // leaves a gesture open.
    ControlRig rig;
    juce::Component parent;
    parent.setBounds (0, 0, 1600, 1000);
    // The panel is held by pointer, unlike in PanelRig, because this test has to destroy it
    // halfway through while the parent and the model live on.
    auto panel = std::make_unique<EnvelopePanel> (rig.environment, EnvelopePanel::SampleRateSource {});
    parent.addAndMakeVisible (*panel);
    panel->openExpanded();
    auto* expanded = panel->getExpandedEditor();
    ASSERT_NE (expanded, nullptr);

    SyntheticMouse drag (expanded->upperGraph);
    // This handle moves decay and sustain together, which is why one press opens two gestures.
    drag.press (expanded->upperGraph.positions().sustainStart);
    ASSERT_EQ (rig.model.openGestures(), 2);

    // A second mouse presses the cross while the first still holds the handle. The drag never gets
    // a release, so the graph must end both gestures when it is destroyed.
    SyntheticMouse (expanded->expandAction).click ({ 12.0f, 12.0f });
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (panel->getExpandedEditor(), nullptr);
    EXPECT_EQ (rig.model.openGestures(), 0);

    panel->openExpanded();
    SyntheticMouse (panel->getExpandedEditor()->expandAction).click ({ 12.0f, 12.0f });
    // The close message is already queued when its panel disappears. When it is delivered it must
    // find out that the panel is gone and do nothing.
    panel.reset(); // the panel goes before the close runs
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST (EnvelopeExpandedEditor, ItPrintsEachControlsValueAndHelp)
{
    // Indexes 0, 1 and 3 are times in seconds, printed in milliseconds with one decimal below one
    // second and in seconds with two from there on, so 0.999 and 1.0 fall on either side of the
    // switch. Index 2 is a percentage; 4 and 6 are plain numbers with two decimals.
    const std::tuple<int, float, const char*> cases[] {
        { 0, 0.0125f, "12.5ms" }, { 1, 1.25f, "1.25s" },  { 3, 0.999f, "999.0ms" }, { 3, 1.0f, "1.00s" },
        { 2, 0.7f, "70.0%" },     { 2, 0.0f, "0.0%" },    { 4, -0.25f, "-0.25" },    { 6, 1.0f, "1.00" },
    };
    for (const auto& [index, plain, text] : cases)
        EXPECT_EQ (EnvelopePanel::valueText (index, plain), text) << index << " " << plain;

    PanelRig r;
    r.panel.openExpanded();
    auto* expanded = r.panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    // At scale 1 a pixel of the picture has the same coordinates as the point in the editor, so
    // positions from getBounds can be used directly below.
    const auto picture = expanded->createComponentSnapshot (expanded->getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (400, 650), juce::Colour (0xff191c1au)) << "ground";
    EXPECT_EQ (picture.getPixelAt (0, 300), juce::Colour (0xff55594fu)) << "border";

    // The drag grip beside each row shows in light ink on the dark ground.
    const auto grip = expanded->rowHandles[0][0]->getBounds().getCentre();
    EXPECT_GT (picture.getPixelAt (grip.x, grip.y).getBrightness(), 0.5f);

    // Counts pixels that differ from the ground in the band where the help text stands. The
    // threshold is low, so the test proves that text is there without depending on the font or its
    // smoothing.
    int helpInk = 0;
    for (int y = 666; y < 686; ++y)
        for (int x = 24; x < 760; ++x)
            helpInk += picture.getPixelAt (x, y) != juce::Colour (0xff191c1au) ? 1 : 0;
    EXPECT_GT (helpInk, 200) << "the first help line";
}

TEST (EnvelopeExpandedEditor, ItsSourceLabelNamesTheSourceAfterAPrefix)
{
    PanelRig r;
    r.storeSources (0.0f, 1.0f / 6.0f, 0.0f); // filter 2 off
    r.panel.family = 1;
    r.panel.target = 1;
    r.panel.refresh();
    r.panel.openExpanded();
    auto* expanded = r.panel.getExpandedEditor();
    ASSERT_NE (expanded, nullptr);
    EXPECT_EQ (r.panel.sourceAction.label, "OFF" + sourceMark);
    EXPECT_EQ (expanded->sourceAction.label, sourcePrefix + "OFF" + sourceMark);
    EXPECT_FALSE (expanded->upperGraph.isEnabled());
    EXPECT_EQ (expanded->upperBank(), 2);

    // Result 5 writes 5/6 to filter 2, which decodes as 4 and so bank 3. The choice is made in the
    // expanded editor, yet both labels and the enabled state change with no refresh from the test.
    expanded->chooseSource (1, 5); // ENV1
    EXPECT_EQ (expanded->sourceAction.label, sourcePrefix + "ENV1" + sourceMark);
    EXPECT_EQ (r.panel.sourceAction.label, "ENV1" + sourceMark);
    EXPECT_EQ (expanded->upperBank(), 3);
    EXPECT_TRUE (expanded->upperGraph.isEnabled());
}

//==============================================================================
TEST (EnvelopePanelRefresh, AQuietRefreshAllocatesNothing)
{
    PanelRig r;
    r.panel.family = 1;
    r.panel.openExpanded();
    // Two refreshes go first, so work done only once after opening is over before the counter
    // exists. The editor is open, so the measurement is taken with both forms present.
    r.panel.refresh();
    r.panel.refresh();

    quarmelo::test::ScopedAllocationCounter counter;
    for (int tick = 0; tick < 30; ++tick)
        r.panel.refresh();
    EXPECT_EQ (counter.allocations(), 0u);
}

TEST (EnvelopePanelRefresh, WithoutAModelTheSourcesReadTheirDefaultsAndTheValuesStayEmpty)
{
    ControlRig rig;
    // The model is removed before the panel is built, so the constructor has to cope without one
    // too.
    rig.environment.model = nullptr;
    juce::Component parent;
    parent.setBounds (0, 0, 1600, 1000);
    EnvelopePanel panel (rig.environment, {});
    parent.addAndMakeVisible (panel);
    panel.family = 1;
    panel.target = 1;
    panel.refresh();
    EXPECT_EQ (panel.sourceAction.label, "FILTER ENV 2" + sourceMark);
    EXPECT_EQ (panel.upperBank(), 2);

    // With nothing to write to, the choice is dropped, and filter 2 goes on reading as its
    // default.
    panel.chooseSource (1, 1); // changes nothing
    EXPECT_EQ (panel.decodedSource (1), 2);

    panel.openExpanded();
    ASSERT_NE (panel.getExpandedEditor(), nullptr);
    // Cuts out only the spot where a value's text would stand. Its pixels must all be ground
    // colour: no model means no text, not a zero.
    const auto blank = [] (juce::Component& c) { return c.createComponentSnapshot ({ 26, 325, 92, 18 }, true, 1.0f); };
    const auto picture = blank (*panel.getExpandedEditor());
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            ASSERT_EQ (picture.getPixelAt (x, y), juce::Colour (0xff191c1au)) << "no value text at " << x << "," << y;
}
} // namespace

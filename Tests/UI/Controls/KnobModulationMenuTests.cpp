// The knob's modulation menu: what it lists for the matrix as it is, what
// each choice does, and the knob carrying the choices out.

#include "ControlRig.h"

#include "UI/Controls/KnobModulationMenu.h"
#include "UI/Controls/ParameterRotary.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::RecordingModel;
using vornith::ui::KnobModulationMenu;
using vornith::ui::MenuEntry;
using Action = KnobModulationMenu::Action;

// The parts of a menu entry that these tests compare. Children and the enabled state are left out,
// so submenus have to be checked separately.
struct Row
{
    MenuEntry::Kind kind;
    int id;
    juce::String text;
    bool ticked;
};

// Copies the top level only and keeps its order, because the position of headers and separators is
// part of what is tested.
std::vector<Row> rowsOf (const vornith::ui::MenuEntries& entries)
{
    std::vector<Row> rows;
    for (const auto& e : entries)
        rows.push_back ({ e.kind, e.id, e.text, e.ticked });
    return rows;
}

// Needed for comparing whole vectors of rows with EXPECT_EQ.
bool operator== (const Row& a, const Row& b)
{
    return a.kind == b.kind && a.id == b.id && a.text == b.text && a.ticked == b.ticked;
}

// GoogleTest finds this by its name and argument type and uses it to print rows when a comparison
// fails; without it they would appear as raw bytes.
void PrintTo (const Row& row, std::ostream* os)
{
    *os << (int) row.kind << " " << row.id << " \"" << row.text << "\" " << row.ticked;
}

// Each route is given as source, destination, depth and bipolar flag, and destination 0 is the
// cutoff. Slots 2 and 5 are the routes the menu should find; 7 and 9 are there to be passed over.
vornith::preview::ModMatrixSnapshot routesToCutoff()
{
    vornith::preview::ModMatrixSnapshot snapshot;
    snapshot.routes[2] = { 1, 0, 25.0f, false };    // LFO 1 -> CUTOFF
    snapshot.routes[5] = { 16, 0, -12.5f, true };   // ENV2 -> CUTOFF
    snapshot.routes[7] = { 2, 3, 50.0f, false };    // elsewhere
    snapshot.routes[9] = { 0, 0, 80.0f, false };    // no source: not a route
    return snapshot;
}

TEST (KnobModulationMenu, ListsTheRoutesOfTheDestinationAndWhatCanBeDoneWithTheFirst)
{
    using K = MenuEntry::Kind;
    // Asks for destination 0 with slot 2 as its first slot. Ids carry the slot counted from 0
    // while the labels count from 1, so slot 2 becomes id 1002 and the text 03. The tick marks the
    // first slot.
    const auto rows = rowsOf (KnobModulationMenu::items (routesToCutoff(), 0, 2));
    const std::vector<Row> expected {
        { K::sectionHeader, 0, "MODULATION", false },
        { K::item, 1002, "03   LFO 1   +25.0 %", true },
        { K::item, 1005, "06   ENV2   -12.5 %", false },
        { K::separator, 0, "", false },
        { K::item, 2000, "Set depth to zero", false },
        { K::item, 3002, "Remove LFO 1", false },
        { K::item, 4000, "Remove all modulation", false },
        { K::separator, 0, "", false },
        { K::item, 5000, "Open MOD MATRIX", false },
    };
    EXPECT_EQ (rows, expected);

    // Without a first slot the depth and remove items go.
    const auto withoutFirst = rowsOf (KnobModulationMenu::items (routesToCutoff(), 0, -1));
    // Nine rows shrink to seven, which moves the item that removes everything from position 6 to
    // position 4.
    ASSERT_EQ (withoutFirst.size(), 7u);
    EXPECT_EQ (withoutFirst[4].id, 4000);
}

TEST (KnobModulationMenu, WithoutARouteItOffersTheSourcesToAssignOrNothing)
{
    // An empty matrix and a valid destination leave one entry, the submenu of sources.
    const auto entries = KnobModulationMenu::items ({}, 12, -1);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].kind, MenuEntry::Kind::subMenu);
    EXPECT_EQ (entries[0].text, "Assign");
    ASSERT_EQ (entries[0].children.size(), 18u);
    // Ids are 6000 plus the source number. Sources run from 1 to 18, since 0 means no source.
    EXPECT_EQ (entries[0].children.front().id, 6001);
    EXPECT_EQ (entries[0].children.front().text, "LFO 1");
    EXPECT_EQ (entries[0].children.back().id, 6018);
    EXPECT_EQ (entries[0].children.back().text, "FILTER ENV 3");

    // A destination of -1 stands for a control that cannot be modulated, so there is nothing to
    // offer, not even the sources.
    EXPECT_TRUE (KnobModulationMenu::items ({}, -1, -1).empty());
}

TEST (KnobModulationMenu, EachChoiceMapsToItsAction)
{
    const auto snapshot = routesToCutoff();
    struct Case
    {
        int id;
        Action action;
    };
    // Ids 1005 and 3002 carry a slot in their last digits, while 2000 and 5000 take the first slot
    // from the argument. Id 4000 gathers slots 2 and 5 from the snapshot. A dismissed menu (0), an
    // id in no range (999) and the ids on either side of the sources (6000 and 6019) give the
    // empty action.
    const Case cases[] = {
        { 0, {} },
        { 1005, { Action::Kind::selectSource, 16, {} } },
        { 2000, { Action::Kind::zeroDepth, 0, { 2 } } },
        { 3002, { Action::Kind::clearSlots, 0, { 2 } } },
        { 4000, { Action::Kind::clearSlots, 0, { 2, 5 } } },
        { 5000, { Action::Kind::openMatrix, 2, {} } },
        { 6001, { Action::Kind::assignSource, 1, {} } },
        { 6018, { Action::Kind::assignSource, 18, {} } },
        { 6000, {} },
        { 6019, { } },
        { 999, {} },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (KnobModulationMenu::actionFor (c.id, snapshot, 0, 2) == c.action) << c.id;

    // Setting the depth to zero needs a first slot, so with -1 the same id does nothing.
    EXPECT_TRUE (KnobModulationMenu::actionFor (2000, snapshot, 0, -1) == Action {});
}

TEST (KnobModulationMenu, TheKnobCarriesOutEveryAction)
{
    ControlRig rig;
    rig.model.snapshot = routesToCutoff();
    // The snapshot was replaced as a whole, without the rig's route function, so the first slot
    // has to be entered by hand.
    rig.firstSlots[vornith::preview::indexOf (ControlRig::control ("filter.frequency"))] = 2;
    vornith::ui::ParameterRotary knob (rig.environment, ControlRig::control ("filter.frequency"));

    knob.performMenuAction ({ Action::Kind::selectSource, 16, {} });
    EXPECT_EQ (rig.selected, (std::vector<int> { 16 }));

    knob.performMenuAction ({ Action::Kind::zeroDepth, 0, { 2 } });
    knob.performMenuAction ({ Action::Kind::clearSlots, 0, { 2, 5 } });
    // The depth change is a full gesture on its slot, while clearing is a single call for each
    // slot, in the order the action lists them.
    EXPECT_EQ (rig.model.calls, (std::vector<RecordingModel::Call> {
                                    RecordingModel::beginDepth (2), RecordingModel::setDepth (2, 0.0f),
                                    RecordingModel::endDepth (2), RecordingModel::clear (2), RecordingModel::clear (5) }));

    knob.performMenuAction ({ Action::Kind::openMatrix, 2, {} });
    EXPECT_EQ (rig.opened, (std::vector<int> { 2 }));

    // Assigning routes the source like a drop: the cutoff knob sits at its
    // default, so the new route covers the travel above it.
    rig.model.calls.clear();
    // Unlike the actions above, this one names no slot. The knob has to find a free one, and slot
    // 0 is unused in this snapshot.
    knob.performMenuAction ({ Action::Kind::assignSource, 3, {} });
    ASSERT_EQ (rig.model.calls.size(), 1u);
    EXPECT_EQ (rig.model.calls[0].kind, RecordingModel::Kind::setRouting);
    EXPECT_EQ (rig.model.calls[0].target, 0);
    EXPECT_EQ (rig.model.calls[0].routing.source, 3);
    EXPECT_EQ (rig.model.calls[0].routing.destination, 0);
    // Assigning a source also selects it, in addition to the route that was set.
    EXPECT_EQ (rig.selected.back(), 3);
    EXPECT_EQ (rig.lastReadout(), "AMP -> CUTOFF");
}

// LFO 1 already drives the cutoff through slot 2. The first-slot table is left at -1 here, so the
// duplicate has to be found among the routes themselves.
TEST (KnobModulationMenu, ADuplicateAssignmentIsRefusedWithItsMessage)
{
    ControlRig rig;
    rig.model.snapshot = routesToCutoff();
    vornith::ui::ParameterRotary knob (rig.environment, ControlRig::control ("filter.frequency"));
    knob.applyDrop (1, -1);
    // A refused drop must not touch the matrix; the message is its one visible result.
    EXPECT_TRUE (rig.model.calls.empty());
    EXPECT_EQ (rig.lastReadout(), "LFO 1 -> CUTOFF: ALREADY ASSIGNED");
}
} // namespace

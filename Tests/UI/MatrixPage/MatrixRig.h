#pragma once

// A matrix page over the recording model, sized as the artboard shows it,
// with its callbacks written down.

#include "ControlRig.h"

#include "UI/Pages/Matrix/ModMatrixPage.h"
#include "UI/Pages/Matrix/ModMatrixRow.h"
#include "UI/Pages/Matrix/ModSourcePalette.h"

#include <memory>
#include <vector>

namespace quarmelo::test
{
struct MatrixRig
{
    explicit MatrixRig (int height = vornith::ui::ModMatrixPage::designHeight)
    {
        page = std::make_unique<vornith::ui::ModMatrixPage> (rig.environment, &rig.model, true);
        page->setBounds (0, 0, vornith::ui::ModMatrixPage::designWidth, height);
        page->onSourceSelected = [this] (int source) { selected.push_back (source); };
        page->onClose = [this] { ++closes; };
        page->onEditUtilityEnvelope = [this] { ++utilityRequests; };
        refresh();
    }

    void refresh() { page->refreshFromModel (rig.model.getModMatrixSnapshot()); }

    vornith::ui::ModMatrixRow& row (int slot) { return page->getRow (slot); }
    vornith::ui::ModSourcePalette& palette() { return page->getPalette(); }

    /** Puts a route into the model and lets the page see it. */
    void route (int slot, vornith::preview::ModRouting routing)
    {
        rig.model.snapshot.routes[(std::size_t) slot] = routing;
        refresh();
        rig.model.calls.clear();
    }

    ControlRig rig;
    std::unique_ptr<vornith::ui::ModMatrixPage> page;
    std::vector<int> selected;
    int closes = 0;
    int utilityRequests = 0;
};

/** The centre of a row's column at x in row units. */
inline juce::Point<float> rowPoint (float x) { return { x, 28.0f }; }
} // namespace quarmelo::test

// The projected interaction layer that the native projection measured on
// the real synth page builds over it: every kept control is reached at the
// place it is drawn, and a knob on the page is dragged through the picture
// as one gesture.

#include "InteractionRig.h"
#include "PageRig.h"
#include "SyntheticMouse.h"
#include "SyntheticPage.h"

#include "UI/Controls/ParameterRotary.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/SkinSurface/NativeProjection.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quarmelo::test::RecordingModel;
using vornith::skin::native::NativeProjection;
using vornith::skin::r27::ProjectedInteraction;
namespace geometry = vornith::ui::r73::geometry;

/** The page drawn twice as large, every control row at its design frame. */
juce::var recordedProjection()
{
    quarmelo::test::ProjectionWriter writer;
    writer.crop = { 0, 0, 2.0 * geometry::pageWidth, 2.0 * geometry::pageHeight };
    writer.fullSize = { 2.0 * geometry::pageWidth, 2.0 * geometry::pageHeight };
    for (const auto& row : geometry::controls)
        writer.add (row.sourceId, juce::Rectangle<int> (row.frame.x, row.frame.y, row.frame.w, row.frame.h).toDouble(), row.sourceRef);
    return writer.write();
}

struct ProjectedMainPage : ::testing::Test
{
    ProjectedMainPage()
    {
        page.setSize (geometry::pageWidth, geometry::pageHeight);
        page.refreshFromModel();
        // The layer shows the whole render at half size: layer points are page points.
        layer->setBounds (0, 0, geometry::pageWidth, geometry::pageHeight);
        layer->setVisible (true);
    }

    quarmelo::test::PageRig rig;
    vornith::ui::r73::MainPage& page = *rig.page;
    NativeProjection adapter { page, recordedProjection(),
                               [this] (juce::StringRef sourceId, juce::StringRef) {
                                   return quarmelo::test::sessionTargetFor (page.findSourceNode (juce::String (sourceId)));
                               },
                               nullptr };
    std::unique_ptr<ProjectedInteraction> layer = adapter.createInteraction();
};

TEST_F (ProjectedMainPage, EveryKeptControlIsReachedWhereItIsDrawn)
{
    const auto* kept = adapter.contract()["controls"].getArray();
    ASSERT_NE (kept, nullptr);
    int reached = 0;

    for (const auto& control : *kept)
    {
        const auto sourceId = control["sourceId"].toString();
        SCOPED_TRACE (sourceId);
        auto* widget = page.findSourceNode (sourceId);
        const auto drawn = layer->projectedBounds (sourceId);

        // A widget the page has disabled or hidden for now takes no input.
        if (! widget->isEnabled() || ! widget->isVisible())
        {
            EXPECT_TRUE (drawn.isEmpty());
            const auto centre = page.getLocalArea (widget, widget->getLocalBounds()).toFloat().getCentre();
            EXPECT_NE (layer->hitAt (centre).sourceId, sourceId);
            continue;
        }

        ++reached;
        ASSERT_FALSE (drawn.isEmpty());
        EXPECT_NEAR (drawn.getX(), (float) page.getLocalArea (widget, widget->getLocalBounds()).getX(), 1e-2f);

        const auto hit = layer->hitAt (drawn.getCentre());
        ASSERT_TRUE (hit.isHit());
        EXPECT_EQ (hit.sourceId, sourceId);
        EXPECT_EQ (hit.target.component.getComponent(), widget);
        EXPECT_EQ (layer->projectedScreenBoundsFor (*widget), layer->localAreaToGlobal (drawn.getSmallestIntegerContainer()));
    }

    EXPECT_GT (reached, 40);
}

TEST_F (ProjectedMainPage, AKnobOnThePageIsDraggedThroughThePictureAsOneGesture)
{
    vornith::ui::ParameterRotary* knob = nullptr;
    juce::String knobId;
    for (const auto& control : *adapter.contract()["controls"].getArray())
        if (auto* rotary = dynamic_cast<vornith::ui::ParameterRotary*> (page.findSourceNode (control["sourceId"].toString())))
        {
            knob = rotary;
            knobId = control["sourceId"].toString();
            break;
        }
    ASSERT_NE (knob, nullptr) << "no knob among the kept controls";

    rig.rig.model.calls.clear();
    quarmelo::test::SyntheticMouse mouse (*layer);
    const auto centre = layer->projectedBounds (knobId).getCentre();
    mouse.press (centre);
    EXPECT_EQ (layer->capturedSourceId(), knobId);
    mouse.dragTo (0.0f, -30.0f);
    mouse.dragTo (0.0f, -300.0f); // far outside the knob's picture
    mouse.release();

    const auto gestures = rig.rig.model.gestureCalls();
    ASSERT_GE (gestures.size(), 3u);
    EXPECT_EQ (gestures.front().kind, RecordingModel::Kind::begin);
    EXPECT_EQ (gestures.back().kind, RecordingModel::Kind::end);
    for (std::size_t i = 1; i + 1 < gestures.size(); ++i)
        EXPECT_EQ (gestures[i].kind, RecordingModel::Kind::set);
    EXPECT_GT (gestures[gestures.size() - 2].value, gestures[1].value) << "dragged up, the value rose";
}
} // namespace

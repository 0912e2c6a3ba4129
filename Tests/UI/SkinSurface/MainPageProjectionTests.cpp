// The native projection over the real synth page: a projection recorded from
// the page's own layout rows matches the live page laid out at its design
// size, and a widget moved by one pixel is caught by name.

#include "PageRig.h"
#include "SyntheticPage.h"

#include "UI/Pages/Main/MainPageGeometry.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using vornith::skin::native::NativeProjection;
namespace geometry = vornith::ui::r73::geometry;

// Writes a layout row the way a skin records it: the frame in page units and the four corners at
// twice that size, clockwise from the top left. A row at (10, 20) of 40 by 30 gives (20, 40),
// (100, 40), (100, 100) and (20, 100).
juce::var controlFor (const geometry::ControlRow& row)
{
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("x", row.frame.x);
    frame->setProperty ("y", row.frame.y);
    frame->setProperty ("width", row.frame.w);
    frame->setProperty ("height", row.frame.h);

    const auto x = row.frame.x * 2.0, y = row.frame.y * 2.0, w = row.frame.w * 2.0, h = row.frame.h * 2.0;
    auto* control = new juce::DynamicObject();
    control->setProperty ("sourceId", row.sourceId);
    control->setProperty ("ref", row.sourceRef);
    control->setProperty ("frameNativeDocument", frame);
    control->setProperty ("sourcePlaneQuadFullPixels",
                          juce::Array<juce::var> { juce::Array<juce::var> { x, y }, juce::Array<juce::var> { x + w, y },
                                                   juce::Array<juce::var> { x + w, y + h }, juce::Array<juce::var> { x, y + h } });
    return control;
}

juce::var recordedProjection()
{
    juce::Array<juce::var> controls;
    for (const auto& row : geometry::controls)
        controls.add (controlFor (row));

    auto* framing = new juce::DynamicObject();
    // The crop covers the whole render at the same factor of two as the corners, so quads and
    // framing share one coordinate space.
    framing->setProperty ("crop", juce::Array<juce::var> { 0, 0, 2 * geometry::pageWidth, 2 * geometry::pageHeight });
    framing->setProperty ("fullRenderSize", juce::Array<juce::var> { 2 * geometry::pageWidth, 2 * geometry::pageHeight });
    auto* projection = new juce::DynamicObject();
    projection->setProperty ("framing", framing);
    projection->setProperty ("controls", controls);
    return projection;
}

// What a skin session hands the adapter: the page's own lookup.
NativeProjection::Resolver resolverOf (vornith::ui::r73::MainPage& page)
{
    // The ref is ignored, so a row is found by its id or not at all. The page is captured by
    // reference and must outlive the projection and its routing.
    return [&page] (juce::StringRef sourceId, juce::StringRef) {
        return quarmelo::test::sessionTargetFor (page.findSourceNode (juce::String (sourceId)));
    };
}

TEST (MainPageProjection, TheRecordedLayoutMatchesTheLivePage)
{
    quarmelo::test::PageRig rig;
    auto& page = *rig.page;
    // Sizing and refreshing come before the measurement, because the adapter compares the frames
    // the widgets have at that moment.
    page.setSize (geometry::pageWidth, geometry::pageHeight);
    page.refreshFromModel();

    const NativeProjection adapter (page, recordedProjection(), resolverOf (page), nullptr);
    const auto* kept = adapter.contract()["controls"].getArray();
    ASSERT_NE (kept, nullptr);

    // Every input-taking widget the rows name is kept, each once.
    std::set<juce::String> expected;
    // The expected set is worked out from the widgets themselves. A row without a widget on the
    // page is left out.
    for (const auto& row : geometry::controls)
        if (auto* widget = page.findSourceNode (row.sourceId))
        {
            bool self = false, children = false;
            widget->getInterceptsMouseClicks (self, children);
            // What counts is whether the widget takes clicks itself; one that merely lets its
            // children take them is not expected.
            if (self)
                expected.insert (row.sourceId);
        }

    std::set<juce::String> keptIds;
    for (const auto& control : *kept)
        keptIds.insert (control["sourceId"].toString());

    // Guards the comparison below: two empty sets would be equal as well.
    EXPECT_GT (keptIds.size(), 40u);
    EXPECT_EQ (keptIds, expected);

    const auto routing = adapter.layerRouting();
    // The ids were gathered in a set, so a control kept twice would make these two counts differ.
    EXPECT_EQ (routing.expectedRoutes, keptIds.size());
    for (const auto& row : geometry::controls)
        if (keptIds.count (row.sourceId) != 0)
        {
            EXPECT_EQ (routing.sourceIdForRef (row.sourceRef), juce::String (row.sourceId));
            // Compares the component itself, not just its name, so a route to some other widget
            // would be noticed.
            EXPECT_EQ (routing.resolve (row.sourceId).component.getComponent(), page.findSourceNode (row.sourceId));
        }
}

TEST (MainPageProjection, AWidgetMovedByOnePixelIsNamed)
{
    quarmelo::test::PageRig rig;
    auto& page = *rig.page;
    page.setSize (geometry::pageWidth, geometry::pageHeight);
    page.refreshFromModel();

    // Any row would do, as long as its widget exists and takes input; a paint-only one would be
    // skipped without its frame being compared.
    const auto& row = geometry::controls.front();
    auto* widget = page.findSourceNode (row.sourceId);
    ASSERT_NE (widget, nullptr);
    // The move comes after the layout and before the measurement. The recorded x stays where it
    // was, so the two differ by exactly one.
    widget->setTopLeftPosition (widget->getPosition() + juce::Point<int> (1, 0));

    try
    {
        // The measurement happens in the constructor, so a temporary is enough to provoke the
        // refusal.
        NativeProjection (page, recordedProjection(), resolverOf (page), nullptr);
        FAIL() << "a moved widget was accepted";
    }
    catch (const std::invalid_argument& refusal)
    {
        // The text holds both the ref and the id, so a failed measurement points straight at one
        // widget.
        EXPECT_EQ (juce::String (refusal.what()), "Native control frame differs from measured source plane: "
                                                      + juce::String (row.sourceRef) + " (" + row.sourceId + ")");
    }
}
} // namespace

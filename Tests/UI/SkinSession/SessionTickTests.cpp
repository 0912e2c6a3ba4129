// The session's 20 Hz tick in a real window on an X server: the first tick
// after a mount posts a projection request, an unchanged page posts nothing
// more, and a changed widget posts again.

#include "MessagePump.h"
#include "PageRig.h"
#include "SkinPackageFixture.h"

#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/SkinSession/NativeSkinSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using quarmelo::test::PageRig;
using quarmelo::test::SkinPackageFixture;
using vornith::skin::native::NativeSkinSession;
namespace geometry = vornith::ui::r73::geometry;

constexpr int canvasWidth = geometry::pageWidth / 2;
constexpr int canvasHeight = geometry::pageHeight / 2;

enum Metric
{
    projected,
    reused,
    published,
    posted,
    skipped
};

juce::var halvedControl (const geometry::ControlSpec& spec)
{
    auto* frame = new juce::DynamicObject();
    frame->setProperty ("x", spec.frame.x);
    frame->setProperty ("y", spec.frame.y);
    frame->setProperty ("width", spec.frame.w);
    frame->setProperty ("height", spec.frame.h);

    const auto x = spec.frame.x * 0.5, y = spec.frame.y * 0.5, w = spec.frame.w * 0.5, h = spec.frame.h * 0.5;
    auto* control = new juce::DynamicObject();
    control->setProperty ("sourceId", spec.sourceId);
    control->setProperty ("ref", spec.sourceRef);
    control->setProperty ("frameNativeDocument", frame);
    control->setProperty ("sourcePlaneQuadFullPixels",
                          juce::Array<juce::var> { juce::Array<juce::var> { x, y }, juce::Array<juce::var> { x + w, y },
                                                   juce::Array<juce::var> { x + w, y + h }, juce::Array<juce::var> { x, y + h } });
    return control;
}

const geometry::ControlSpec& row (const char* ref)
{
    for (const auto& spec : geometry::controls)
        if (juce::String (spec.sourceRef) == ref)
            return spec;
    throw std::logic_error ("no such row");
}

struct SessionTick : ::testing::Test
{
    SessionTick()
    {
        SkinPackageFixture::set (skin.manifest, "canvas", quarmelo::test::numbers ({ canvasWidth, canvasHeight }));
        SkinPackageFixture::set (skin.manifest, "background",
                                 skin.pngFile ("pictures/background.png", { canvasWidth, canvasHeight, 1 }));
        skin.write();

        auto& page = *pages.page;
        window.setBounds (0, 0, geometry::pageWidth, geometry::pageHeight);
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());
        page.refreshFromModel();

        openSession();
        window.addToDesktop (0);
        window.setVisible (true);
    }

    /** A session whose ticks the test makes itself, one at a time. */
    void openSession()
    {
        session = std::make_unique<NativeSkinSession> (*pages.page, pages.rig.model.tree(), &window);
        session->stopTimer();
        window.addAndMakeVisible (*session);
        session->setBounds (window.getLocalBounds());
        statusCalls = 0;
        session->onStatusChanged = [this] { ++statusCalls; };
    }

    ~SessionTick() override
    {
        session.reset();
        window.removeFromDesktop();
    }

    void mount()
    {
        juce::Array<juce::var> controls { halvedControl (row ("TAB-007")), halvedControl (row ("KN-063")) };
        auto* framing = new juce::DynamicObject();
        framing->setProperty ("crop", juce::Array<juce::var> { 0, 0, canvasWidth, canvasHeight });
        framing->setProperty ("fullRenderSize", juce::Array<juce::var> { canvasWidth, canvasHeight });
        auto* projection = new juce::DynamicObject();
        projection->setProperty ("framing", framing);
        projection->setProperty ("controls", controls);

        session->loadAsync (skin.manifestFile, skin.sha256, projection, false, nullptr);
        waitFor ([this] { return statusCalls > 0; });
        ASSERT_TRUE (session->message().isEmpty()) << session->message();
        ASSERT_NE (session->interactionLayer(), nullptr);
    }

    bool waitFor (const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (! done() && std::chrono::steady_clock::now() < deadline)
        {
            session->skinSurface().refresh();
            quarmelo::test::dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return done();
    }

    juce::Component* findTab() { return pages.page->findSourceNode (row ("TAB-007").sourceId); }

    std::uint64_t metric (Metric which) const { return session->contentMetrics()[(size_t) which]; }

    SkinPackageFixture skin;
    PageRig pages;
    juce::Component window;
    std::unique_ptr<NativeSkinSession> session;
    int statusCalls = 0;
};

TEST_F (SessionTick, AnUnchangedPagePostsNothingAfterTheFirstTick)
{
    mount();
    ASSERT_TRUE (session->isShowing());

    session->timerCallback();
    EXPECT_EQ (metric (posted), 1u);
    ASSERT_TRUE (waitFor ([this] { return metric (published) == 1; }));
    EXPECT_EQ (metric (projected), 1u); // the tab; the knob is left to the frames

    session->timerCallback();
    session->timerCallback();
    EXPECT_EQ (metric (posted), 1u);
    EXPECT_EQ (metric (skipped), 2u);

    // A new mode on the tab re-renders it and posts again.
    pages.rig.model.store (pages.rig.control ("osc1.mode"), 1.0f);
    pages.page->refreshFromModel();
    session->timerCallback();
    EXPECT_EQ (metric (posted), 2u);
    EXPECT_TRUE (session->message().isEmpty()) << session->message();

    // Nothing re-rendered, but the tab is no longer shown: one input fewer
    // is news for the worker, and an empty request goes out.
    findTab()->setVisible (false);
    session->timerCallback();
    EXPECT_EQ (metric (posted), 3u);
    session->timerCallback();
    EXPECT_EQ (metric (posted), 3u);
}

TEST_F (SessionTick, NothingIsCapturedWhileTheSurfaceIsHidden)
{
    mount();
    session->skinSurface().setVisible (false);
    session->timerCallback();
    session->timerCallback();
    EXPECT_EQ (metric (posted), 0u);
    EXPECT_EQ (metric (skipped), 0u);
}

TEST_F (SessionTick, ADestroyedSessionLeavesItsJobToFinishAlone)
{
    mount();
    session->timerCallback();
    // Destroyed while the job may still be warping: nothing may reach the
    // freed session, and the pool stays usable for the next one.
    session.reset();
    openSession();
    mount();
    session->timerCallback();
    EXPECT_TRUE (waitFor ([this] { return metric (published) == 1; }));
}
} // namespace

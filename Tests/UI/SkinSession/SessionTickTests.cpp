// The session's 20 Hz tick in a real window on an X server: the first tick
// after a mount posts a projection request, an unchanged page posts nothing
// more, and a changed widget posts again.

#include "MessagePump.h"
#include "PageRig.h"
#include "SessionSkin.h"

#include "UI/SkinSession/NativeSkinSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using quarmelo::test::HalfSizeSkin;
using quarmelo::test::PageRig;
using quarmelo::test::sessionskin::row;
using vornith::skin::native::NativeSkinSession;
namespace geometry = vornith::ui::r73::geometry;

enum Metric
{
    projected,
    reused,
    published,
    posted,
    skipped
};

struct SessionTick : ::testing::Test
{
    SessionTick()
    {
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
        session->loadAsync (skin.fixture.manifestFile, skin.fixture.sha256, quarmelo::test::sessionskin::projection(), false,
                            nullptr);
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

    HalfSizeSkin skin;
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

// The session over the real synth page, with small skins written at test
// time: refusals that leave the page as it was, mounts and remounts, and
// (in a real window, label `gui`) the tick that re-renders only what
// changed.

#include "MessagePump.h"
#include "PageRig.h"
#include "SessionSkin.h"
#include "SyntheticLookup.h"

#include "UI/SkinSession/NativeSkinSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using quarmelo::test::HalfSizeSkin;
using quarmelo::test::PageRig;
using vornith::skin::native::NativeSkinSession;
namespace geometry = vornith::ui::r73::geometry;
using quarmelo::test::sessionskin::controlOf;
using quarmelo::test::sessionskin::projection;
using quarmelo::test::sessionskin::row;
using quarmelo::test::sessionskin::scaledControl;

// Owns a page, its model and a session bound to both, and turns the asynchronous load into a
// blocking call. Members are destroyed in reverse order, so the session goes before the page it
// covers unless a test resets one of them earlier.
struct SessionRig
{
    SessionRig()
    {
        // The page is sized first because the session copies its bounds just once, below.
        page().setBounds (0, 0, geometry::pageWidth, geometry::pageHeight);
        page().refreshFromModel();
        session = std::make_unique<NativeSkinSession> (page(), pages.rig.model.tree(), nullptr);
        session->setBounds (page().getBounds());
        session->onStatusChanged = [this] { ++statusCalls; };
    }

    vornith::ui::r73::MainPage& page() { return *pages.page; }

    /** Starts a load and waits for its outcome; false when none arrives. */
    bool load (const HalfSizeSkin& skin, const juce::var& recorded, bool allowProof = false, const juce::String& sha = {})
    {
        // Read before loadAsync, which may report a refusal before it returns; read later, the
        // loop would sit out its ten seconds and the load would count as unanswered.
        const auto calls = statusCalls;
        session->loadAsync (skin.fixture.manifestFile, sha.isEmpty() ? skin.fixture.sha256 : sha, recorded,
                            allowProof, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (statusCalls == calls && std::chrono::steady_clock::now() < deadline)
        {
            session->skinSurface().refresh();
            quarmelo::test::dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        // True means that an outcome arrived, not that the skin was mounted. A refused load also
        // returns true, so tests look at message() afterwards.
        return statusCalls > calls;
    }

    juce::Component* tab() { return page().findSourceNode (row ("TAB-007").sourceId); }

    PageRig pages;
    std::unique_ptr<NativeSkinSession> session;
    int statusCalls = 0;
};

TEST (NativeSkinSession, StartsHiddenAndSaysWhoItIs)
{
    SessionRig rig;
    EXPECT_EQ (rig.session->getComponentID(), "quarmelo.native-skin-session");
    EXPECT_FALSE (rig.session->skinSurface().isVisible());
    EXPECT_EQ (rig.session->interactionLayer(), nullptr);
    // Both flags start as the opposite of what is expected, so a call that left them untouched
    // would fail the test.
    bool self = true, children = false;
    rig.session->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_TRUE (rig.session->message().isEmpty());
}

TEST (NativeSkinSession, ALoadAfterThePageIsGoneStartsNothing)
{
    SessionRig rig;
    HalfSizeSkin skin;
    // Only the page goes; the session outlives it and has to notice that by itself.
    rig.pages.page.reset();

    rig.session->loadAsync (skin.fixture.manifestFile, skin.fixture.sha256, projection(), false, nullptr);
    EXPECT_EQ (rig.session->message(), "Native page is no longer available");
    // No messages are pumped in this test, so the one report must have come from within loadAsync.
    // The request generation still being 0 shows that no request was started.
    EXPECT_EQ (rig.statusCalls, 1);
    EXPECT_FALSE (rig.session->status().loading);
    EXPECT_EQ (rig.session->status().requestGeneration, 0u);
}

TEST (NativeSkinSession, AProjectionThatNoLongerFitsFailsBeforeAnyArtworkIsRead)
{
    SessionRig rig;
    const auto& tab = row ("TAB-007");
    const auto moved = projection ({});
    // Copies of a var share the same object, so this edit reaches the projection although `moved`
    // is const. Only the recorded x is one unit off; the picture quad stays as it was.
    moved["controls"][0]["frameNativeDocument"].getDynamicObject()->setProperty ("x", tab.frame.x + 1);

    // No artwork on disk at all: the projection is refused first.
    rig.session->loadAsync (juce::File ("/nonexistent/skin.json"), juce::String::repeatedString ("0", 64), moved, false,
                            nullptr);
    EXPECT_EQ (rig.session->message(), "Native control frame differs from measured source plane: TAB-007 ("
                                           + juce::String (tab.sourceId) + ")");
    EXPECT_EQ (rig.statusCalls, 1);
    EXPECT_FALSE (rig.session->status().loading);
    EXPECT_EQ (rig.session->status().requestGeneration, 0u);
    EXPECT_FALSE (rig.session->skinSurface().isVisible());
}

TEST (NativeSkinSession, AMountedSkinRoutesThePictureToTheLiveWidgets)
{
    SessionRig rig;
    HalfSizeSkin skin;
    ASSERT_TRUE (rig.load (skin, projection()));
    EXPECT_TRUE (rig.session->message().isEmpty()) << rig.session->message();
    EXPECT_TRUE (rig.session->skinSurface().isVisible());
    auto* layer = rig.session->interactionLayer();
    ASSERT_NE (layer, nullptr);
    EXPECT_TRUE (layer->isVisible());
    EXPECT_EQ (layer->getBounds(), rig.session->getLocalBounds());
    EXPECT_EQ (rig.session->skinSurface().getBounds(), rig.session->getLocalBounds());

    const auto anchor = layer->projectedBounds (row ("TAB-007").sourceId);
    ASSERT_FALSE (anchor.isEmpty());
    EXPECT_EQ (layer->hitAt (anchor.getCentre()).target.component.getComponent(), rig.tab());
}

TEST (NativeSkinSession, TheCoveredPageStaysLiveButIsNotPaintedUnderThePicture)
{
    SessionRig rig;
    rig.page().setVisible (true);
    rig.session->setVisible (true);
    // A visible session alone does not cover the page; that takes a mounted skin.
    EXPECT_EQ (rig.page().getAlpha(), 1.0f);

    HalfSizeSkin skin;
    ASSERT_TRUE (rig.load (skin, projection()));
    // The page is made transparent rather than hidden, so it still counts as visible while the
    // picture covers it.
    EXPECT_TRUE (rig.page().isVisible());
    EXPECT_EQ (rig.page().getAlpha(), 0.0f);

    // Hiding the session shows the page again; showing it covers it again.
    rig.session->setVisible (false);
    EXPECT_EQ (rig.page().getAlpha(), 1.0f);
    rig.session->setVisible (true);
    EXPECT_EQ (rig.page().getAlpha(), 0.0f);

    // Destroying the session while it covers the page must give the page its opacity back.
    rig.session.reset();
    EXPECT_EQ (rig.page().getAlpha(), 1.0f);
}

TEST (NativeSkinSession, AProofIsRefusedUnlessAllowedAndThePreviousProjectionComesBack)
{
    SessionRig rig;
    HalfSizeSkin first, proof (true, 2);
    ASSERT_TRUE (rig.load (first, projection()));
    // Kept as text, so later checks compare the contents whichever object holds them.
    const auto mounted = juce::JSON::toString (rig.session->projectionInUse());

    // Only the tab this time, so the restored projection can be told apart.
    auto tabOnly = projection();
    // Index 1 is the unison knob, which leaves one control where the first projection has two.
    tabOnly["controls"].getArray()->remove (1);

    ASSERT_TRUE (rig.load (proof, tabOnly, false));
    EXPECT_EQ (rig.session->message(), "Artwork package is still a partial production proof");
    // The refused proof takes the earlier picture and its layer down, yet the projection in use is
    // the earlier one again. Compare the digest failure in the next test, where the first skin
    // stays up.
    EXPECT_FALSE (rig.session->skinSurface().isVisible());
    EXPECT_EQ (rig.page().getAlpha(), 1.0f);
    EXPECT_EQ (rig.session->interactionLayer(), nullptr);
    EXPECT_EQ (juce::JSON::toString (rig.session->projectionInUse()), mounted);

    ASSERT_TRUE (rig.load (proof, tabOnly, true));
    EXPECT_TRUE (rig.session->message().isEmpty()) << rig.session->message();
    EXPECT_TRUE (rig.session->skinSurface().isVisible());
    ASSERT_NE (rig.session->interactionLayer(), nullptr);
    // One control shows that the tab-only projection is now in use; the restored one would give
    // two.
    EXPECT_EQ (rig.session->projectionInUse()["controls"].getArray()->size(), 1);
}

TEST (NativeSkinSession, AFailingSecondLoadLeavesTheFirstVisibleAndClickable)
{
    SessionRig rig;
    HalfSizeSkin first, second (false, 3);
    ASSERT_TRUE (rig.load (first, projection()));
    auto* layer = rig.session->interactionLayer();
    ASSERT_NE (layer, nullptr);

    // A digest that does not match the manifest on disk.
    ASSERT_TRUE (rig.load (second, projection(), false, juce::String::repeatedString ("f", 64)));
    EXPECT_FALSE (rig.session->message().isEmpty());
    EXPECT_EQ (rig.session->message(), rig.session->status().error);
    EXPECT_TRUE (rig.session->skinSurface().isVisible());
    // The same pointer as before: the failed load did not rebuild the layer, so the one fetched
    // earlier can still be used below.
    ASSERT_EQ (rig.session->interactionLayer(), layer);

    const auto anchor = layer->projectedBounds (row ("TAB-007").sourceId);
    EXPECT_EQ (layer->hitAt (anchor.getCentre()).target.component.getComponent(), rig.tab());

    // The next load clears the message.
    ASSERT_TRUE (rig.load (first, projection()));
    EXPECT_TRUE (rig.session->message().isEmpty());
}

TEST (NativeSkinSession, AMountThatCannotMeasureItsTemplateKeepsThePageAsItWas)
{
    SessionRig rig;
    HalfSizeSkin first;
    ASSERT_TRUE (rig.load (first, projection()));
    const auto mounted = juce::JSON::toString (rig.session->projectionInUse());

    // The One Note panel is painted, not a widget, so the measurement
    // passes it over; as the template of the dice button, recorded without
    // a size, nothing can be measured from it.
    auto broken = scaledControl ("r44-ea04a50b3e3e838ca37a0067", "PN-097", { 1358, 540, 60, 64 });
    // The width is cleared after the quad was worked out, so only the native frame lacks a size.
    // The quad still spans (679, 270) to (709, 302), half of the recorded frame.
    broken["frameNativeDocument"].getDynamicObject()->setProperty ("width", 0);

    ASSERT_TRUE (rig.load (first, projection ({ broken })));
    EXPECT_EQ (rig.session->message(), "Missing parent plane frame");
    // This failure comes at the mount, so the earlier picture goes too and the page is left bare.
    // The projection falls back to the first one with its two controls, without the broken third.
    EXPECT_FALSE (rig.session->skinSurface().isVisible());
    EXPECT_EQ (rig.session->interactionLayer(), nullptr);
    EXPECT_EQ (juce::JSON::toString (rig.session->projectionInUse()), mounted);
}
} // namespace

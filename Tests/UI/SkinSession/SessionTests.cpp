// The session over the real synth page, with small skins written at test
// time: refusals that leave the page as it was, mounts and remounts, and
// (in a real window, label `gui`) the tick that re-renders only what
// changed.

#include "MessagePump.h"
#include "PageRig.h"
#include "SkinPackageFixture.h"
#include "SyntheticLookup.h"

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

// Pictures are drawn at half the design size.
constexpr int canvasWidth = geometry::pageWidth / 2;
constexpr int canvasHeight = geometry::pageHeight / 2;

const geometry::ControlSpec& row (const char* ref)
{
    for (const auto& spec : geometry::controls)
        if (juce::String (spec.sourceRef) == ref)
            return spec;
    throw std::logic_error ("no such row");
}

juce::var controlFor (const char* sourceId, const char* ref, juce::Rectangle<double> frame)
{
    auto control = quarmelo::test::SyntheticPage::control (sourceId, ref, frame);
    const auto r = frame * 0.5;
    control.getDynamicObject()->setProperty (
        "sourcePlaneQuadFullPixels",
        juce::Array<juce::var> { juce::Array<juce::var> { r.getX(), r.getY() }, juce::Array<juce::var> { r.getRight(), r.getY() },
                                 juce::Array<juce::var> { r.getRight(), r.getBottom() },
                                 juce::Array<juce::var> { r.getX(), r.getBottom() } });
    return control;
}

juce::var controlFor (const geometry::ControlSpec& spec)
{
    return controlFor (spec.sourceId, spec.sourceRef,
                       { (double) spec.frame.x, (double) spec.frame.y, (double) spec.frame.w, (double) spec.frame.h });
}

/** A projection of the oscillator 1 mode tab and its unison knob. */
juce::var recordedProjection (juce::Array<juce::var> extra = {})
{
    juce::Array<juce::var> controls { controlFor (row ("TAB-007")), controlFor (row ("KN-063")) };
    controls.addArray (extra);
    auto* framing = new juce::DynamicObject();
    framing->setProperty ("crop", juce::Array<juce::var> { 0, 0, canvasWidth, canvasHeight });
    framing->setProperty ("fullRenderSize", juce::Array<juce::var> { canvasWidth, canvasHeight });
    auto* projection = new juce::DynamicObject();
    projection->setProperty ("framing", framing);
    projection->setProperty ("controls", controls);
    return projection;
}

/** A skin of the page's proportions; `proof` marks it a production proof. */
struct Skin
{
    explicit Skin (bool proof = false, std::uint32_t seed = 1)
    {
        SkinPackageFixture::set (fixture.manifest, "canvas", quarmelo::test::numbers ({ canvasWidth, canvasHeight }));
        SkinPackageFixture::set (fixture.manifest, "background",
                                 fixture.pngFile ("pictures/background.png", { canvasWidth, canvasHeight, seed }));
        SkinPackageFixture::set (fixture.manifest, "proofOnly", proof);
        fixture.write();
    }

    SkinPackageFixture fixture;
};

struct SessionRig
{
    SessionRig()
    {
        page().setBounds (0, 0, geometry::pageWidth, geometry::pageHeight);
        page().refreshFromModel();
        session = std::make_unique<NativeSkinSession> (page(), pages.rig.model.tree(), nullptr);
        session->setBounds (page().getBounds());
        session->onStatusChanged = [this] { ++statusCalls; };
    }

    vornith::ui::r73::MainPage& page() { return *pages.page; }

    /** Starts a load and waits for its outcome; false when none arrives. */
    bool load (const Skin& skin, const juce::var& projection, bool allowProof = false, const juce::String& sha = {})
    {
        const auto calls = statusCalls;
        session->loadAsync (skin.fixture.manifestFile, sha.isEmpty() ? skin.fixture.sha256 : sha, projection,
                            allowProof, nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (statusCalls == calls && std::chrono::steady_clock::now() < deadline)
        {
            session->skinSurface().refresh();
            quarmelo::test::dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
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
    bool self = true, children = false;
    rig.session->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_TRUE (rig.session->message().isEmpty());
}

TEST (NativeSkinSession, ALoadAfterThePageIsGoneStartsNothing)
{
    SessionRig rig;
    Skin skin;
    rig.pages.page.reset();

    rig.session->loadAsync (skin.fixture.manifestFile, skin.fixture.sha256, recordedProjection(), false, nullptr);
    EXPECT_EQ (rig.session->message(), "Native page is no longer available");
    EXPECT_EQ (rig.statusCalls, 1);
    EXPECT_FALSE (rig.session->status().loading);
    EXPECT_EQ (rig.session->status().requestGeneration, 0u);
}

TEST (NativeSkinSession, AProjectionThatNoLongerFitsFailsBeforeAnyArtworkIsRead)
{
    SessionRig rig;
    const auto& tab = row ("TAB-007");
    const auto moved = recordedProjection ({});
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
    Skin skin;
    ASSERT_TRUE (rig.load (skin, recordedProjection()));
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

TEST (NativeSkinSession, AProofIsRefusedUnlessAllowedAndThePreviousProjectionComesBack)
{
    SessionRig rig;
    Skin first, proof (true, 2);
    ASSERT_TRUE (rig.load (first, recordedProjection()));
    const auto mounted = juce::JSON::toString (rig.session->projectionInUse());

    // Only the tab this time, so the restored projection can be told apart.
    auto tabOnly = recordedProjection();
    tabOnly["controls"].getArray()->remove (1);

    ASSERT_TRUE (rig.load (proof, tabOnly, false));
    EXPECT_EQ (rig.session->message(), "Artwork package is still a partial production proof");
    EXPECT_FALSE (rig.session->skinSurface().isVisible());
    EXPECT_EQ (rig.session->interactionLayer(), nullptr);
    EXPECT_EQ (juce::JSON::toString (rig.session->projectionInUse()), mounted);

    ASSERT_TRUE (rig.load (proof, tabOnly, true));
    EXPECT_TRUE (rig.session->message().isEmpty()) << rig.session->message();
    EXPECT_TRUE (rig.session->skinSurface().isVisible());
    ASSERT_NE (rig.session->interactionLayer(), nullptr);
    EXPECT_EQ (rig.session->projectionInUse()["controls"].getArray()->size(), 1);
}

TEST (NativeSkinSession, AFailingSecondLoadLeavesTheFirstVisibleAndClickable)
{
    SessionRig rig;
    Skin first, second (false, 3);
    ASSERT_TRUE (rig.load (first, recordedProjection()));
    auto* layer = rig.session->interactionLayer();
    ASSERT_NE (layer, nullptr);

    // A digest that does not match the manifest on disk.
    ASSERT_TRUE (rig.load (second, recordedProjection(), false, juce::String::repeatedString ("f", 64)));
    EXPECT_FALSE (rig.session->message().isEmpty());
    EXPECT_EQ (rig.session->message(), rig.session->status().error);
    EXPECT_TRUE (rig.session->skinSurface().isVisible());
    ASSERT_EQ (rig.session->interactionLayer(), layer);

    const auto anchor = layer->projectedBounds (row ("TAB-007").sourceId);
    EXPECT_EQ (layer->hitAt (anchor.getCentre()).target.component.getComponent(), rig.tab());

    // The next load clears the message.
    ASSERT_TRUE (rig.load (first, recordedProjection()));
    EXPECT_TRUE (rig.session->message().isEmpty());
}

TEST (NativeSkinSession, AMountThatCannotMeasureItsTemplateKeepsThePageAsItWas)
{
    SessionRig rig;
    Skin first;
    ASSERT_TRUE (rig.load (first, recordedProjection()));
    const auto mounted = juce::JSON::toString (rig.session->projectionInUse());

    // The One Note panel is painted, not a widget, so the measurement
    // passes it over; as the template of the dice button, recorded without
    // a size, nothing can be measured from it.
    auto broken = controlFor ("r44-ea04a50b3e3e838ca37a0067", "PN-097", { 1358, 540, 60, 64 });
    broken["frameNativeDocument"].getDynamicObject()->setProperty ("width", 0);

    ASSERT_TRUE (rig.load (first, recordedProjection ({ broken })));
    EXPECT_EQ (rig.session->message(), "Missing parent plane frame");
    EXPECT_FALSE (rig.session->skinSurface().isVisible());
    EXPECT_EQ (rig.session->interactionLayer(), nullptr);
    EXPECT_EQ (juce::JSON::toString (rig.session->projectionInUse()), mounted);
}
} // namespace

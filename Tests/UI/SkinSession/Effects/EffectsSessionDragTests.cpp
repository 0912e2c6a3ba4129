// The picture during and after pedal drags: translated pedals follow the
// live modules on the plain chassis, the previous arrangement stays until
// the new order's snapshot arrives, grounded pedals stay and show a drop
// marker that a resize or the end of the drag takes away; and a session
// whose page is gone. In a window on an X server; the test makes every tick.

#include "EffectsSessionRig.h"

#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSession/Effects/EffectsPedalPlacement.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EffectsPoolGate;
using quarmelo::test::EffectsSessionRig;
using quarmelo::test::EffectsSkinWriter;
using quarmelo::test::PedalDrag;
using quarmelo::test::SyntheticMouse;
using Positions = EffectsSessionRig::Positions;
using vornith::skin::native::EffectsSkinPackage;
namespace effects = vornith::skin::native::effects;

// The index is the engine number, so defaults[2] is where engine 2's module starts before a drag,
// and a dragged position is written as that entry plus the offset.
constexpr Positions defaults = EffectsSkinPackage::defaultPositions;

/** Rows of a pedal's picture clear of its knobs, light and selector. */
const std::initializer_list<juce::Point<int>> plainPedalPixels { { 1, 1 }, { 25, 2 }, { 50, 3 }, { 40, 24 } };

/** Whether the picture shows engine `engine`'s view background with its
    top-left corner at `origin`, at the plain pixels. */
::testing::AssertionResult showsPedalAt (const juce::Image& picture, const EffectsSkinPackage& package, int engine,
                                         juce::Point<int> origin)
{
    // The expected pixels come from the adopted package's own view, so package must be the one
    // that was painted into the picture. The comparison is exact: a scaled, blended or shifted
    // pedal fails it.
    const auto& view = package.pedals[(size_t) engine].view->background;
    for (const auto& at : plainPedalPixels)
        if (picture.getPixelAt (origin.x + at.x, origin.y + at.y) != view.getPixelAt (at.x, at.y))
            return ::testing::AssertionFailure() << "engine " << engine << " not at " << origin.toString() << " ("
                                                 << at.toString() << ")";
    return ::testing::AssertionSuccess();
}

// The drag happens on the live page, and the session follows it at the next tick. Engine 2 starts
// in slot 0 and engine 3 in slot 1, so 260 units to the right swap the two.
TEST (EffectsSessionWindow, ATranslatedDragMovesThePedalOnThePlainChassis)
{
    EffectsSessionRig rig;
    rig.adopt();
    rig.tick();
    const auto& package = rig.package();
    // Both conditions must hold first: a grounded package would keep its pedals still, and without
    // the order background at rest the later switch away from it would show nothing.
    ASSERT_FALSE (package.presentation == vornith::skin::native::ReorderPresentation::GroundedMarker);
    ASSERT_TRUE (rig.session->usesOrderBackground());

    PedalDrag drag (rig.pages, 2);
    drag.to (260.0f);
    rig.tick();

    EXPECT_FALSE (rig.session->usesOrderBackground()) << "chassis and shadows while dragging";
    EXPECT_EQ (rig.session->presented()[2], defaults[2] + 260);
    // Subtracting two origins cancels the place where the pedal rests and leaves the translation
    // alone, rounded to whole raster pixels.
    const auto moved = effects::pedalOrigin (package, 2, defaults[2] + 260) - effects::pedalOrigin (package, 2, defaults[2]);
    EXPECT_EQ (moved, juce::Point<int> (effects::roundHalfEven (260.0 * package.translationPerNativeX.x),
                                        effects::roundHalfEven (260.0 * package.translationPerNativeX.y)));
    // The expectation above uses the package's own factor and would agree with a wrong one. This
    // literal pins it: 260 native units become 56 pixels across and none down.
    EXPECT_EQ (moved, juce::Point<int> (56, 0)) << "one slot of the small skin";

    // The picture is taken while the button is still held, because the release ends the state
    // under test.
    const auto picture = rig.snapshot();
    EXPECT_TRUE (showsPedalAt (picture, package, 2, EffectsSkinWriter::rasterOrigin (1)));
    EXPECT_TRUE (showsPedalAt (picture, package, 3, EffectsSkinWriter::rasterOrigin (0))) << "lo-fi made way";
    drag.release();
}

TEST (EffectsSessionWindow, ThePreviousArrangementStaysUntilTheNewOrderArrives)
{
    EffectsSessionRig rig;
    rig.adopt();
    rig.tick();
    // A copy of the image handle outlives the package it came from. juce::Image compares by shared
    // pixel data, not by content, so a newly decoded background counts as different.
    const auto firstBackground = rig.package().orderBaseline;

    // The gate has to be closed before the drag. Otherwise the worker could finish the new
    // snapshot before the old arrangement has been checked.
    EffectsPoolGate gate;
    {
        PedalDrag drag (rig.pages, 2);
        drag.to (260.0f);
        drag.release();
    }
    // Read after the drop, this is the order the page already shows while the picture still lags
    // behind. The adopted package must end up presenting exactly these positions.
    const auto live = rig.session->modulePositions();
    // The first tick notices the new order and asks for its snapshot; the second shows that
    // ticking on while the load is pending changes nothing.
    rig.tick();
    rig.tick();

    ASSERT_TRUE (rig.session->status.loading);
    // Positions, background and pedals have to stay at the old order together, since the order
    // background belongs to one arrangement of pedals.
    EXPECT_EQ (rig.session->presented(), defaults);
    EXPECT_TRUE (rig.session->usesOrderBackground());
    auto picture = rig.snapshot();
    EXPECT_TRUE (showsPedalAt (picture, rig.package(), 2, EffectsSkinWriter::rasterOrigin (0)));
    EXPECT_TRUE (showsPedalAt (picture, rig.package(), 3, EffectsSkinWriter::rasterOrigin (1)));

    gate.open();
    ASSERT_TRUE (rig.waitForLoads());
    // Finishing the load does not change the picture by itself; the result is taken over by a
    // tick.
    rig.tick();
    ASSERT_TRUE (rig.session->status.error.isEmpty()) << rig.session->status.error;
    EXPECT_FALSE (rig.session->status.loading);
    EXPECT_EQ (rig.session->presented(), live);
    EXPECT_TRUE (rig.session->usesOrderBackground());
    EXPECT_FALSE (rig.package().orderBaseline == firstBackground) << "the new order's own background";
    picture = rig.snapshot();
    EXPECT_TRUE (showsPedalAt (picture, rig.package(), 2, EffectsSkinWriter::rasterOrigin (1)));
    EXPECT_TRUE (showsPedalAt (picture, rig.package(), 3, EffectsSkinWriter::rasterOrigin (0)));
}

/** A grounded skin whose saturation housing stands for the live drag face,
    so a drag on the picture is a pedal drag of the page. */
struct GroundedRig : EffectsSessionRig
{
    // The skin is changed after the base has built it and before anything is loaded, so the
    // constructor leaves an adopted package and an input layer ready for a drag.
    GroundedRig() : EffectsSessionRig (grounded())
    {
        const auto faceId = pages.child ("r73.effects.drag-face.2").getProperties()["r73.sourceId"].toString();
        // A juce::var holding an object shares it, so setting the key here changes the skin's
        // descriptor itself. The views of pedal 2 are all searched, because which one is shown
        // depends on the slot.
        for (const auto& view : *skin.pedal (2)["views"].getArray())
            for (const auto& control : *view["projection"]["controls"].getArray())
                if (control["sourceId"].toString() == "sat-housing")
                    quarmelo::test::setKey (control, "sourceId", faceId);
        // Fitting follows the renaming and precedes the adoption, so the adopted package already
        // carries the live face's id.
        fitViewsToBoard (skin);
        adopt();
        tick();
    }

    /** Presses the saturation housing in the picture and drags it. */
    SyntheticMouse& dragOnPicture (float dx)
    {
        // Failures are thrown, because the fatal gtest assertions work only in functions returning
        // void and this one returns a reference.
        auto* layer = session->interactionLayer();
        if (layer == nullptr)
            throw std::runtime_error ("no interaction layer");
        // The point of the picture that shows the face's plain body.
        const auto faceId = pages.child ("r73.effects.drag-face.2").getProperties()["r73.sourceId"].toString();
        // The point is given in the drag face's own coordinates and comes back in the layer's. The
        // result is empty when the picture does not show the face.
        const auto body = layer->projectNativePoint (faceId, { 20.0f, 300.0f });
        if (! body.has_value())
            throw std::runtime_error ("the drag face is not in the picture");
        // The rig owns the mouse so that the drag stays held after this method returns and the
        // caller can decide when to release it.
        mouse = std::make_unique<SyntheticMouse> (*layer);
        mouse->press (*body);
        mouse->dragTo (2.0f, 0.0f);
        mouse->dragTo (dx, 0.0f);
        return *mouse;
    }

    // As a member of the derived rig it is destroyed before the base's session, whose layer it was
    // made for.
    std::unique_ptr<SyntheticMouse> mouse;
};

// A press in the picture must reach the page's pedal, and the marker must then come from the
// dragged pedal's view for the slot it would drop into.
TEST (EffectsSessionWindow, AGroundedDragShowsTheMarkerOfTheDraggedPedalsView)
{
    GroundedRig rig;
    // The palette is stored before the accent is read back, so the expected colour is the one in
    // force when the snapshot is painted, whatever an earlier test left there.
    vornith::skin::ActiveSkinPalette::store ({}, false);
    const auto accent = vornith::skin::ActiveSkinPalette::storage().palette.accent;
    const auto resident = rig.package().residentPositions();

    auto& mouse = rig.dragOnPicture (60.0f);
    ASSERT_TRUE (rig.pages.page->isDragging());
    ASSERT_EQ (rig.session->moduleFor (rig.session->interactionLayer()->capturedSourceId()), 2);
    rig.tick();

    // The order lists engines by slot, so the index of engine 2 is its slot. In { 3, 2, 4, 0, 1 }
    // that is 1, and in the starting order it is 0, which the assertion below rules out.
    const auto order = rig.pages.page->getOrder();
    const auto position = (int) (std::find (order.begin(), order.end(), 2) - order.begin());
    ASSERT_GT (position, 0) << "the drag moved saturation on";
    // The first number is the dragged engine and the second is the slot it would drop into; a slot
    // of -1 means that no marker is shown.
    EXPECT_EQ (rig.session->currentMarkerSlot(), 2);
    EXPECT_EQ (rig.session->currentMarkerPosition(), position);
    // The first index is the engine and the second its place in the order. The bounds must not be
    // empty, or comparing them would also pass without a marker.
    const auto& expected = rig.package().viewSources[2][(size_t) position].marker;
    ASSERT_FALSE (expected.bounds.isEmpty());
    EXPECT_EQ (rig.session->currentMarker().bounds, expected.bounds);
    EXPECT_EQ (rig.session->currentMarker().lineStart, expected.lineStart);

    EXPECT_EQ (rig.session->presented(), resident) << "grounded pedals stay";
    EXPECT_TRUE (rig.session->usesOrderBackground());
    const auto picture = rig.snapshot();
    const auto middle = (expected.lineStart + expected.lineEnd) * 0.5f;
    // The sample lies one row above the middle of the marker line. Forcing it opaque compares the
    // colour alone, so partial coverage does not matter.
    EXPECT_EQ (picture.getPixelAt ((int) middle.x, (int) middle.y - 1).withAlpha ((juce::uint8) 255), accent)
        << middle.toString();

    mouse.release();
    rig.tick();
    EXPECT_EQ (rig.session->currentMarkerSlot(), -1);
    EXPECT_TRUE (rig.session->currentMarker().bounds.isEmpty());
}

// The cancellation has to happen inside the resize itself: no tick runs between setBounds and the
// checks.
TEST (EffectsSessionWindow, ResizingCancelsAGroundedDrag)
{
    GroundedRig rig;
    rig.dragOnPicture (60.0f);
    ASSERT_TRUE (rig.pages.page->isDragging());
    const auto before = rig.pages.page->getOrder();
    // The drag must already have changed the order. Otherwise finding the starting order
    // afterwards would not prove that the resize put it back.
    ASSERT_NE (before, (vornith::ui::r73::EffectsPage::Order { 2, 3, 4, 0, 1 }));

    rig.session->setBounds (0, 0, 2 * EffectsSkinWriter::canvasWidth, 2 * EffectsSkinWriter::canvasHeight);

    EXPECT_FALSE (rig.pages.page->isDragging());
    EXPECT_EQ (rig.pages.page->getOrder(), (vornith::ui::r73::EffectsPage::Order { 2, 3, 4, 0, 1 }));
    EXPECT_EQ (rig.session->interactionLayer()->getBounds(), rig.session->getLocalBounds());
    EXPECT_EQ (rig.session->currentMarkerSlot(), -1);
}

// The session outlives the page it was built on and has to notice that, keeping the picture it has
// and asking for nothing.
TEST (EffectsSessionWindow, WithoutAPageNothingMoves)
{
    EffectsSessionRig rig;
    rig.adopt();
    const auto generation = rig.session->status.requestGeneration;

    rig.window.removeChildComponent (rig.pages.page.get());
    rig.pages.page.reset();

    // Without a page the positions are all zero. They differ from the presented ones, yet the tick
    // below must not take that for a new order and start a load.
    EXPECT_EQ (rig.session->modulePositions(), Positions {});
    rig.tick();
    EXPECT_EQ (rig.session->status.requestGeneration, generation);
    EXPECT_EQ (rig.session->resolve ("anything", "BU-311").component, nullptr);
    EXPECT_TRUE (rig.session->usesOrderBackground()) << "nothing is being dragged";
    const auto picture = rig.snapshot();
    EXPECT_TRUE (showsPedalAt (picture, rig.package(), 2, EffectsSkinWriter::rasterOrigin (0)));
}
// A grounded drag is pressed in the session's layer, so it ends when that layer stops taking
// input. A translated drag is pressed on the page and goes on without the session.
TEST (EffectsSessionWindow, HidingDisablingOrDestroyingEndsOnlyAGroundedDrag)
{
    enum class Change { hide, disable, destroy };
    struct Case
    {
        const char* name;
        bool grounded;
        Change change;
        bool dragEnds;
    };
    for (const auto& c : { Case { "grounded, hidden", true, Change::hide, true },
                           Case { "grounded, disabled", true, Change::disable, true },
                           Case { "grounded, destroyed", true, Change::destroy, true },
                           Case { "translated, disabled", false, Change::disable, false },
                           Case { "translated, destroyed", false, Change::destroy, false } })
    {
        std::unique_ptr<EffectsSessionRig> rig;
        // Declared after the rig so that it is destroyed first, while the page it drags still
        // exists.
        std::optional<PedalDrag> pageDrag;
        if (c.grounded)
        {
            // The drag starts before the move, because the base type that the loop works with has
            // no dragOnPicture.
            auto grounded = std::make_unique<GroundedRig>();
            grounded->dragOnPicture (60.0f);
            rig = std::move (grounded);
        }
        else
        {
            rig = std::make_unique<EffectsSessionRig>();
            rig->adopt();
            pageDrag.emplace (rig->pages, 2);
            pageDrag->to (260.0f);
        }
        ASSERT_TRUE (rig->pages.page->isDragging()) << c.name;

        switch (c.change)
        {
            case Change::hide: rig->session->setVisible (false); break;
            case Change::disable: rig->session->setEnabled (false); break;
            case Change::destroy: rig->session.reset(); break;
        }

        // No tick has run since the change, so the drag must have ended, or gone on, within the
        // call itself.
        EXPECT_EQ (rig->pages.page->isDragging(), ! c.dragEnds) << c.name;
        // In the destroyed cases there is no session left to ask; the page's own state above is
        // the whole check.
        if (rig->session != nullptr)
        {
            EXPECT_EQ (rig->session->currentMarkerSlot(), -1) << c.name;
            if (auto* layer = rig->session->interactionLayer())
            {
                EXPECT_TRUE (layer->capturedSourceId().isEmpty()) << c.name;
            }
        }
        // The translated drags are still held here and are released before the rig goes away.
        if (pageDrag.has_value())
            pageDrag->release();
    }
}
// Binds a rail rotary to a real parameter and compares the painted pixels with the frame chosen
// for its value.
TEST (EffectsSessionWindow, RotariesShowTheFrameOfTheLiveValue)
{
    EffectsSessionRig rig;
    juce::RangedAudioParameter* parameter = nullptr;
    // The assignment inside the condition leaves parameter null when the last candidate is of
    // another type, so the assertion after the loop covers a processor without a suitable one.
    for (auto* candidate : rig.pages.rig.model.tree().processor.getParameters())
        if ((parameter = dynamic_cast<juce::RangedAudioParameter*> (candidate)) != nullptr)
            break;
    ASSERT_NE (parameter, nullptr);

    // The first rail rotary edits that parameter; the board has no widget for it.
    auto& skin = rig.skin;
    const auto chassisFile = skin.folder.getChildFile (skin.descriptor["chassis"]["manifest"].toString());
    const auto manifest = juce::JSON::parse (chassisFile);
    // This copy shares its object with the manifest, so the parameter id set through it is part of
    // the text written below.
    const auto rotary = manifest["controls"][0];
    ASSERT_EQ (rotary["id"].toString(), "rail-0");
    quarmelo::test::setKey (rotary, "parameterIds", juce::Array<juce::var> { parameter->getParameterID() });
    ASSERT_TRUE (chassisFile.replaceWithText (juce::JSON::toString (manifest, false), false, false, nullptr));
    // The digest must be taken after the manifest has been rewritten and before the skin is
    // loaded, because a file that does not match its recorded digest fails the load.
    quarmelo::test::setKey (skin.descriptor["chassis"], "sha256",
                            kembrot::ui::runtime::artworkFileSha256 (chassisFile));
    rig.fitViewsToBoard (skin);
    rig.adopt();

    // At rest the order chassis is preferred when the package has one; the plain chassis is the
    // fallback.
    const auto& chassis = rig.package().orderChassis != nullptr ? *rig.package().orderChassis : *rig.package().chassis;
    const auto& art = chassis.controls.front();
    ASSERT_EQ (art.id, "rail-0");
    const auto bounds = EffectsSkinWriter::railRotary (0);
    // Neighbouring values differ, so a picture that was not repainted after a change shows the
    // wrong frame.
    for (const float value : { 1.0f, 0.0f, 0.5f })
    {
        parameter->setValueNotifyingHost (value);
        rig.tick();
        // The frame is looked up by the value the parameter reports, not by the one just set,
        // because a stepped parameter may snap 0.5 to a neighbouring step.
        const auto& frame = art.closestFrame (parameter->getValue()).image;
        ASSERT_TRUE (frame.isValid());
        const auto picture = rig.snapshot();
        for (int y = 0; y < bounds.getHeight(); ++y)
            for (int x = 0; x < bounds.getWidth(); ++x)
                ASSERT_EQ (picture.getPixelAt (bounds.getX() + x, bounds.getY() + y), frame.getPixelAt (x, y))
                    << "value " << value << " at " << x << "," << y;
    }
    // If both ends shared one image, the loop above would pass without the rotary ever turning.
    EXPECT_FALSE (art.closestFrame (1.0f).image == art.closestFrame (0.0f).image) << "the frames differ";
}
} // namespace

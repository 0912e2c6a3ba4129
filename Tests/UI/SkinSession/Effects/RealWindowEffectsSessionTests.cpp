// The effects skin session over the real pedal board of a real editor on the
// real processor, in a window on an X server (run under xvfb-run; ctest
// labels skin-effects-session and gui), with the pedal board skins the
// artwork tool draws at test time: "silver-console" (translated pedals, one
// order per snapshot), "ember-walnut" (grounded pedals with a drop marker)
// and "black-console" (every pedal at every slot). Pedals are picked up and
// knobs turned where the picture shows them, with pointer events entering
// through the window's peer as the X server's would.
//
// With QUARMELO_SCREENSHOT_DIR set, the skins are drawn at their installed
// size and the board is written there at the default order, mid-drag and
// after a drop (effects-session-<skin>-<moment>.png).

#include "EditorShellFixture.h"
#include "EffectsSessionOverEditor.h"
#include "PedalBoardInWindow.h"
#include "SessionOverEditor.h"
#include "TestFolders.h"
#include "WindowPictures.h"

#include "State/Parameters/ParameterTables.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
using quarmelo::test::EffectsSessionOverEditor;
using quarmelo::test::GeneratedEffectsSkins;
using quarmelo::test::PointerDrag;
using quarmelo::test::runMessagesFor;
using vornith::skin::SkinId;
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;
using vornith::skin::native::ReorderPresentation;
using Order = vornith::ui::r73::EffectsPage::Order;

constexpr Order defaultOrder { 2, 3, 4, 0, 1 };

using quarmelo::test::differingShare;
using quarmelo::test::screenshotFolder;
using quarmelo::test::windowTestSkinScale;


struct RealWindowEffectsSession : quarmelo::test::ShownEditor, ::testing::WithParamInterface<SkinId>
{
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<quarmelo::test::ScratchFolder>();
        skins = std::make_unique<GeneratedEffectsSkins> (scratch->child ("skins"), windowTestSkinScale());
    }

    static void TearDownTestSuite()
    {
        skins.reset();
        scratch.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (skins->failure().isEmpty()) << skins->failure();
        ShownEditor::SetUp();
        rig = std::make_unique<EffectsSessionOverEditor> (processor, *editor);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessagesFor (50);
        rig.reset();
        ShownEditor::TearDown();
    }

    /** Loads the test's skin and checks it is adopted over the board. */
    void mount()
    {
        ASSERT_TRUE (rig->load (skins->skin (GetParam()))) << "the load never finished";
        ASSERT_TRUE (session().status.error.isEmpty()) << session().status.error;
        ASSERT_TRUE (session().status.loaded);
        ASSERT_NE (session().package, nullptr);
        ASSERT_NE (session().interactionLayer(), nullptr);
        runMessagesFor (150);
    }

    EffectsSessionOverEditor::Session& session() const { return rig->session(); }
    vornith::ui::r73::EffectsPage& board() const { return rig->page(); }
    bool grounded() const { return session().package->presentation == ReorderPresentation::GroundedMarker; }

    /** The board's area of the window. */
    juce::Rectangle<int> boardArea() const
    {
        return editor->getLocalArea (&board(), board().getLocalBounds()).getSmallestIntegerContainer();
    }

    juce::Image shown (juce::Rectangle<int> area) const { return editor->createComponentSnapshot (area, true, 1.0f); }

    /** Writes the board as the window shows it when pictures are asked for. */
    void writeScreenshot (const juce::String& moment)
    {
        if (screenshotFolder().isEmpty())
            return;
        // The live displays arrive a few ticks after an adoption or a move;
        // the picture is of the board as it then stays.
        runMessagesFor (600);
        const auto file = juce::File (screenshotFolder())
                              .getChildFile (juce::String ("effects-session-") + vornith::skin::skinIdentifier (GetParam()) + "-" + moment + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        ASSERT_TRUE (out.openedOk() && png.writeImageToStream (shown (boardArea()), out)) << file.getFullPathName();
    }

    /** A point of the package canvas, where the window shows it. */
    juce::Point<float> canvasInWindow (juce::Point<float> canvasPoint) const
    {
        const auto canvas = session().package->canvas.toFloat();
        const auto scale = std::min ((float) session().getWidth() / canvas.x, (float) session().getHeight() / canvas.y);
        const juce::Point<float> origin ((session().getWidth() - canvas.x * scale) * 0.5f,
                                         (session().getHeight() - canvas.y * scale) * 0.5f);
        return editor->getLocalPoint (&session(), canvasPoint * scale + origin);
    }

    /** Picks a pedal up where the picture shows its grip and carries it
        `native` page units along the board, still held. */
    std::unique_ptr<PointerDrag> carry (std::uint8_t effect, float native) const
    {
        const auto to = rig->picturedGripMovedBy (effect, native);
        auto drag = std::make_unique<PointerDrag> (*editor, rig->picturedGrip (effect));
        drag->moveTo (to, 8);
        return drag;
    }

    /** Drags a pedal through the picture by `native` units and drops it. */
    void dropThroughPicture (std::uint8_t effect, float native)
    {
        auto drag = carry (effect, native);
        ASSERT_TRUE (board().isDragging()) << "the picture did not hand the press to the pedal";
        drag->release();
    }

    static std::unique_ptr<quarmelo::test::ScratchFolder> scratch;
    static std::unique_ptr<GeneratedEffectsSkins> skins;
    std::unique_ptr<EffectsSessionOverEditor> rig;
};
std::unique_ptr<quarmelo::test::ScratchFolder> RealWindowEffectsSession::scratch;
std::unique_ptr<GeneratedEffectsSkins> RealWindowEffectsSession::skins;

TEST_P (RealWindowEffectsSession, ThePhotographCoversTheBoardAtTheDefaultOrder)
{
    const auto vectorBoard = shown (boardArea());
    ASSERT_NO_FATAL_FAILURE (mount());

    EXPECT_EQ (session().getComponentID(), "quarmelo.native-effects-skin");
    EXPECT_TRUE (session().package->id.startsWith (vornith::skin::skinIdentifier (GetParam())));
    EXPECT_EQ (session().modulePositions(), EffectsSkinPackage::defaultPositions);
    EXPECT_EQ (session().presented(), EffectsSkinPackage::defaultPositions);
    EXPECT_TRUE (session().usesOrderBackground() || session().package->orderBaseline.isNull());
    EXPECT_GT (differingShare (vectorBoard, shown (boardArea())), 0.3) << "the photograph is not shown over the board";
    writeScreenshot ("default");
}

TEST_P (RealWindowEffectsSession, PedalsDroppedOnThePictureReorderTheRackAndTheArtFollows)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    struct Drop
    {
        std::uint8_t effect;
        float native;
        Order expected;
    };
    // Saturation two slots right, then reverb to the front, then back again.
    for (const auto& drop : { Drop { 2, 520.0f, { 3, 4, 2, 0, 1 } }, Drop { 1, -1040.0f, { 1, 3, 4, 2, 0 } },
                              Drop { 1, 1040.0f, { 3, 4, 2, 0, 1 } } })
    {
        SCOPED_TRACE ("effect " + std::to_string (drop.effect) + " by " + std::to_string (drop.native));
        ASSERT_NO_FATAL_FAILURE (dropThroughPicture (drop.effect, drop.native));
        EXPECT_EQ (board().getOrder(), drop.expected);
        EXPECT_EQ (processor.getRackOrder(), board().getOrder()) << "the rack takes the board's order";

        ASSERT_TRUE (rig->waitUntilSettled());
        const auto live = session().modulePositions();
        EXPECT_TRUE (session().status.error.isEmpty()) << session().status.error;
        EXPECT_TRUE (session().package->hasDestinations (live)) << "the new order's art was never adopted";
        EXPECT_EQ (session().presented(), grounded() ? session().package->residentPositions() : live);
        EXPECT_EQ (session().presented(), live) << "the picture shows the order the rack plays";
    }
    writeScreenshot ("after-drop");
}

TEST_P (RealWindowEffectsSession, KnobsTurnedOnThePictureChangeTheirOwnPedalsParameters)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    auto& tree = processor.getParameterTree();
    for (std::uint8_t effect = 0; effect < 5; ++effect)
    {
        SCOPED_TRACE ("effect " + std::to_string (effect));
        vornith::ui::ParameterRotary* knob = nullptr;
        juce::String sourceId;
        for (auto* child : board().getModule (effect)->getChildren())
            if (auto* rotary = dynamic_cast<vornith::ui::ParameterRotary*> (child); rotary != nullptr && knob == nullptr)
                if (const auto id = rotary->getProperties()["r73.sourceId"].toString(); ! rig->pictured (id).isEmpty())
                {
                    knob = rotary;
                    sourceId = id;
                }
        ASSERT_NE (knob, nullptr) << "the picture shows no knob of this pedal";
        EXPECT_EQ (session().moduleFor (sourceId), (int) effect);

        const auto edited = juce::String (std::string (vornith::preview::controlIds[(std::size_t) knob->targetControl()]));
        std::vector<float> before;
        for (auto* parameter : processor.getParameters())
            before.push_back (parameter->getValue());
        const auto knobValue = knob->valueToProportionOfLength (knob->getValue());
        const auto centre = rig->pictured (sourceId).getCentre();
        {
            PointerDrag drag (*editor, centre);
            drag.moveTo (centre.translated (0.0f, knobValue < 0.5 ? -80.0f : 80.0f));
        }
        runMessagesFor (100);

        std::vector<juce::String> changed;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[(int) i]);
                parameter != nullptr && parameter->getValue() != before[i])
                changed.push_back (parameter->paramID);
        EXPECT_EQ (changed, std::vector<juce::String> { edited }) << "the knob's own parameter, and only it, moves";
        ASSERT_NE (tree.getParameter (edited), nullptr);
    }
}

TEST_P (RealWindowEffectsSession, APedalMidDragShowsWhereItWillLand)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    const std::uint8_t effect = 2;
    const auto resident = session().presented();
    // Where a grounded saturation pedal's marker for the second slot lies,
    // and how the window shows that place before anything is dragged.
    juce::Rectangle<int> markerArea;
    juce::Image beforeDrag;
    if (grounded())
    {
        const auto bounds = session().package->viewSources[effect][1].marker.bounds.toFloat();
        markerArea = juce::Rectangle<float> (canvasInWindow (bounds.getTopLeft()), canvasInWindow (bounds.getBottomRight()))
                         .getSmallestIntegerContainer()
                         .expanded (1);
        beforeDrag = shown (markerArea);
    }

    auto drag = carry (effect, 260.0f);
    runMessagesFor (150);
    ASSERT_TRUE (board().isDragging());

    if (grounded())
    {
        EXPECT_EQ (session().presented(), resident) << "grounded pedals stay where they were photographed";
        EXPECT_TRUE (session().usesOrderBackground());
        EXPECT_EQ (session().currentMarkerSlot(), (int) effect);
        EXPECT_EQ (session().currentMarkerPosition(), 1) << "the board already shows saturation at its second slot";
        EXPECT_EQ (session().currentMarker().bounds, session().package->viewSources[effect][1].marker.bounds);

        // The lines are 2 canvas pixels wide, less than a window pixel at
        // the installed size, so they tint the place towards the accent
        // rather than cover it.
        const auto accent = vornith::skin::ActiveSkinPalette::storage().palette.accent;
        const auto distanceToAccent = [accent] (const juce::Image& image) {
            double sum = 0.0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    sum += std::abs (pixel.getRed() - accent.getRed()) + std::abs (pixel.getGreen() - accent.getGreen())
                         + std::abs (pixel.getBlue() - accent.getBlue());
                }
            return sum;
        };
        const auto duringDrag = shown (markerArea);
        EXPECT_GT (differingShare (beforeDrag, duringDrag), 0.0) << "no marker is drawn";
        EXPECT_LT (distanceToAccent (duringDrag), distanceToAccent (beforeDrag)) << "the marker is drawn in the palette's accent";
    }
    else
    {
        EXPECT_EQ (session().presented(), session().modulePositions()) << "translated pedals follow the pointer";
        EXPECT_FALSE (session().usesOrderBackground()) << "the moving pedal is shown over the chassis and shadows";
        EXPECT_EQ (session().currentMarkerSlot(), -1);
    }
    writeScreenshot ("mid-drag");

    drag->release();
    runMessagesFor (150);
    EXPECT_EQ (session().currentMarkerSlot(), -1) << "the marker goes with the drop";
    EXPECT_EQ (processor.getRackOrder(), board().getOrder());
}

TEST_P (RealWindowEffectsSession, EveryPedalOrderIsReachedAndItsArtAdopted)
{
    ASSERT_NO_FATAL_FAILURE (mount());
    Order order { 0, 1, 2, 3, 4 };
    int orders = 0;
    do
    {
        SCOPED_TRACE ("order " + processor.rackOrderToString (order).toStdString());
        // Each pedal to its slot from the pedal's menu, left to right: the
        // board reports every intermediate order, and only the last one's
        // art is wanted.
        for (int position = 0; position < 5; ++position)
            board().choosePedalPosition (order[(std::size_t) position], position + 1);
        ASSERT_EQ (board().getOrder(), order);
        ASSERT_EQ (processor.getRackOrder(), order);

        ASSERT_TRUE (rig->waitUntilSettled()) << "the snapshot never arrived";
        const auto live = session().modulePositions();
        ASSERT_TRUE (session().status.error.isEmpty()) << session().status.error;
        ASSERT_TRUE (session().package->hasDestinations (live));
        ASSERT_EQ (session().presented(), live);
        ++orders;
    } while (std::next_permutation (order.begin(), order.end()));
    EXPECT_EQ (orders, 120);
}

INSTANTIATE_TEST_SUITE_P (GeneratedSkins, RealWindowEffectsSession,
                          ::testing::Values (SkinId::silverConsole, SkinId::emberWalnut, SkinId::blackConsole),
                          [] (const auto& info) { return juce::String (vornith::skin::skinIdentifier (info.param)).removeCharacters ("-").toStdString(); });
} // namespace

/*
 * Generates the effects folders of the skins, loads them back through the editor's own package
 * loader and compares them with a live effects page. The fixture writes one root for its whole
 * suite and its tests read that shared output; tests that need damaged or differently formatted
 * files work in folders of their own. Orders travel in two forms, engine by slot where a board is
 * shown and x position by engine where a package is loaded, and both must describe the same order
 * when a picture is held against the page. The hint and housing tests skip the files and measure
 * the artist's pictures directly.
 */
#include "BuiltInEffects.h"
#include "EffectsSkinCheck.h"
#include "PanelMaterial.h"
#include "PedalBoardArt.h"
#include "PhotographLook.h"
#include "SkinParts.h"
#include "TestFolders.h"

#include "Plugin/PluginProcessor.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/SkinManifests.h"
#include "UI/SkinSession/Effects/EffectsBoardMarks.h"
#include "UI/SkinSession/Effects/EffectsDisplayComposition.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace quarmelo::skinart;
using vornith::skin::native::EffectsPositions;
using vornith::skin::native::EffectsSkinPackage;

// Picture pixels are page units times 2 * testScale, so a widget at x = 300 on the page lies at x
// = 150 in the picture.
constexpr double testScale = 0.25;

/** Writes only the effects folders of the skins (every built-in one unless
    told). */
juce::Result writeEffects (const juce::File& root, bool silverVersion2 = false,
                           const std::vector<SkinRecipe>& skins = builtInSkinRecipes())
{
    // Only the effects part is registered, so the run does without the main page pictures and the
    // root parts.
    SkinPartRegistry parts;
    parts.addSkinPart ("effects", effects::effectsSkinPart());
    SkinRootJob job;
    job.root = root;
    job.scale = testScale;
    job.effectsVersion2 = silverVersion2;
    return parts.run (job, skins);
}

juce::File descriptorOf (const juce::File& root, const juce::String& skin)
{
    return root.getChildFile (skin + "/effects/effects.json");
}

juce::String digestOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return vornith::state::sha256Hex (bytes);
}

std::shared_ptr<const EffectsSkinPackage> load (const juce::File& root, const juce::String& skin,
                                               const EffectsPositions& positions)
{
    // The digest is taken from the descriptor as it lies on disk, so it matches by construction;
    // what a load puts to the test is the descriptor's content and the files behind it.
    const auto descriptor = descriptorOf (root, skin);
    return EffectsSkinPackage::load (descriptor, digestOf (descriptor), positions, {});
}

/** Positions (by engine) of an order (engine at each slot). */
EffectsPositions positionsOf (const std::array<int, 5>& order)
{
    EffectsPositions positions {};
    // Inverts the order: slots are 260 apart from 128 on. For { 2, 3, 4, 0, 1 } engine 2 gets 128
    // and engine 0, at slot 3, gets 128 + 780 = 908.
    for (int slot = 0; slot < 5; ++slot)
        positions[(size_t) order[(size_t) slot]] = 128 + 260 * slot;
    return positions;
}

/** The rack's starting order turned left `turns` times: over five turns
    every engine stands once at every slot. */
std::array<int, 5> turned (int turns)
{
    std::array<int, 5> order {};
    const std::array<int, 5> start { 2, 3, 4, 0, 1 };
    // The modulo wraps the engines that leave on the left round to the right: one turn gives { 3,
    // 4, 0, 1, 2 }, two give { 4, 0, 1, 2, 3 }.
    for (int slot = 0; slot < 5; ++slot)
        order[(size_t) slot] = start[(size_t) ((slot + turns) % 5)];
    return order;
}

std::map<juce::String, juce::String> fileDigests (const juce::File& root)
{
    std::map<juce::String, juce::String> digests;
    // Keys are paths relative to the root, so the maps of two different roots can be compared
    // directly, and the map's sorting removes the influence of the directory's listing order.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        digests[entry.getFile().getRelativePathFrom (root)] = digestOf (entry.getFile());
    return digests;
}

/** The live pedal board, built apart from the generator's, to measure with. */
struct LivePage
{
    LivePage()
    {
        // The environment has to be filled before the page is built from it.
        environment.model = &processor;
        environment.parameters = &processor.getParameterTree();
        environment.lookAndFeel = &look;
        environment.matrix = &processor;
        page = std::make_unique<vornith::ui::r73::EffectsPage> (environment);
        page->setVisible (true);
    }

    void show (const std::array<int, 5>& order)
    {
        vornith::ui::r73::EffectsPage::Order shown {};
        for (size_t slot = 0; slot < 5; ++slot)
            shown[slot] = (std::uint8_t) order[slot];
        page->setOrder (shown);
    }

    /** The widget's frame on the page, or an empty rectangle. */
    juce::Rectangle<int> frameOf (const juce::String& sourceId) const
    {
        // Converts the node's own bounds through all its parents into page coordinates; its plain
        // bounds would be relative to its direct parent only.
        auto* node = page->findSourceNode (sourceId);
        return node != nullptr ? page->getLocalArea (node, node->getLocalBounds()) : juce::Rectangle<int>();
    }

    // The declaration order matters: members are destroyed in reverse, so the page goes first,
    // while the environment, the look and the processor it was built on still exist.
    VornithAudioProcessor processor;
    vornith::wireframe::QuarmeloLookAndFeel look;
    vornith::ui::ControlEnvironment environment;
    std::unique_ptr<vornith::ui::r73::EffectsPage> page;
};

juce::Rectangle<int> frameIn (const juce::var& control)
{
    const auto& frame = control["frameNativeDocument"];
    return { (int) frame["x"], (int) frame["y"], (int) frame["width"], (int) frame["height"] };
}

// Writes the three skins once, before the first test, and keeps the result in a static. SetUp
// asserts that result for each test, so a failed generation stops them with the generator's own
// message instead of a confusing load error. The tests share root() and must leave its files
// unchanged.
class EffectsArt : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<quarmelo::test::ScratchFolder>();
        written = writeEffects (root());
    }
    static void TearDownTestSuite() { scratch.reset(); }
    static juce::File root() { return scratch->child ("skins"); }

    void SetUp() override { ASSERT_TRUE (written.wasOk()) << written.getErrorMessage(); }

    static inline std::unique_ptr<quarmelo::test::ScratchFolder> scratch;
    static inline juce::Result written = juce::Result::ok();
};

TEST_F (EffectsArt, EverySkinLoadsForAllOrdersWithinItsBudgets)
{
    // One line per skin is expected; 120 is the number of orders of five pedals, 5 * 4 * 3 * 2 *
    // 1.
    const auto lines = effects::checkEffectsSkins (root());
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
    for (const auto* skin : { "silver-console", "ember-walnut", "black-console" })
        EXPECT_TRUE (lines.joinIntoString ("\n").contains (juce::String (skin) + " effects: 120 orders load"));
}

TEST_F (EffectsArt, EachSkinIsWrittenInItsOwnFormat)
{
    const auto silver = load (root(), "silver-console", EffectsSkinPackage::defaultPositions);
    EXPECT_TRUE (silver->selectsDestinations);
    EXPECT_FALSE (silver->compositeSourceSha256.isEmpty());
    EXPECT_EQ (silver->presentation, vornith::skin::native::ReorderPresentation::Translated);
    EXPECT_NE (silver->orderArchive, nullptr);
    EXPECT_EQ (silver->canvas, juce::Point<int> (768, 436));

    // Ember comes with an order archive although its own folder holds no archive file, and the ids
    // of its pedal views begin with silver-console.
    const auto ember = load (root(), "ember-walnut", EffectsSkinPackage::defaultPositions);
    EXPECT_EQ (ember->presentation, vornith::skin::native::ReorderPresentation::GroundedMarker);
    EXPECT_TRUE (ember->correctRailControls);
    EXPECT_NE (ember->orderArchive, nullptr);
    EXPECT_FALSE (root().getChildFile ("ember-walnut/effects/orders.kwdtile").exists());
    for (const auto& pedal : ember->pedals)
        EXPECT_TRUE (pedal.view->id.startsWith ("silver-console")) << pedal.view->id;

    const auto black = load (root(), "black-console", EffectsSkinPackage::defaultPositions);
    EXPECT_FALSE (black->selectsDestinations);
    for (const auto& pedal : black->pedals)
        EXPECT_EQ (pedal.shadows.size(), 5u);

    // These hold for all three formats alike. 129 frames per knob make 128 steps from the first to
    // the last.
    for (const auto& package : { silver, ember, black })
    {
        EXPECT_FALSE (package->proofOnly) << package->id;
        EXPECT_EQ (package->chassis->controls.size(), 4u) << package->id;
        for (const auto& knob : package->chassis->controls)
            EXPECT_EQ (knob.frames.size(), 129u);
    }
}

TEST_F (EffectsArt, TheEditorOffersEveryWrittenEffectsPage)
{
    // The editor's own lookup has to answer with the very descriptor the generator wrote, so a
    // folder or file name that differs between the two shows here.
    for (const auto skin : vornith::skin::availableSkins)
        EXPECT_EQ (vornith::skin::native::availableEffectsSkinManifest (root(), skin, false),
                   descriptorOf (root(), vornith::skin::skinIdentifier (skin)));
}

TEST_F (EffectsArt, KnobsAtRestMatchTheOrderBackgroundsPixelForPixel)
{
    // The rail correction leaves a control's frames shared with its source
    // when nothing differs: the backgrounds were made from the same parts.
    for (const auto* skin : { "silver-console", "ember-walnut" })
    {
        // Two turns from the starting order no pedal stands at its starting slot, so the
        // correction is tested away from the default layout.
        const auto package = load (root(), skin, positionsOf (turned (2)));
        ASSERT_TRUE (package->orderBaseline.isValid());
        for (const auto& pedal : package->pedals)
        {
            ASSERT_NE (pedal.correctedView, nullptr);
            // Equality of juce::Image compares the shared pixel data, not the colours. It holds
            // only where the corrected view kept the source's own frame; a copy with equal pixels
            // would fail, which is how a needless correction is noticed.
            for (size_t i = 0; i < pedal.view->controls.size(); ++i)
                for (size_t f = 0; f < pedal.view->controls[i].frames.size(); ++f)
                    ASSERT_TRUE (pedal.correctedView->controls[i].frames[f].image == pedal.view->controls[i].frames[f].image)
                        << skin << " " << pedal.view->controls[i].id << " frame " << f;
        }
    }
}

TEST_F (EffectsArt, KnobPointersMoveWithEveryStep)
{
    const auto package = load (root(), "silver-console", EffectsSkinPackage::defaultPositions);
    for (const auto* part : { package->chassis.get(), package->pedals[0].view.get() })
        for (const auto& knob : part->controls)
            for (size_t f = 1; f < knob.frames.size(); ++f)
            {
                // Compares neighbours, 128 pairs for 129 frames, and stops at the first differing
                // pixel. The second picture is read at the first one's size, so the frames of a
                // knob have to share one size.
                const juce::Image::BitmapData a (knob.frames[f - 1].image, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (knob.frames[f].image, juce::Image::BitmapData::readOnly);
                bool differs = false;
                for (int y = 0; y < a.height && ! differs; ++y)
                    for (int x = 0; x < a.width && ! differs; ++x)
                        differs = a.getPixelColour (x, y) != b.getPixelColour (x, y);
                EXPECT_TRUE (differs) << knob.id << " frames " << f - 1 << " and " << f << " are the same picture";
            }
}

TEST_F (EffectsArt, EveryProjectedFrameIsItsLiveWidgetsFrame)
{
    LivePage live;
    const auto check = [&live] (const std::shared_ptr<const EffectsSkinPackage>& package, const std::array<int, 5>& order)
    {
        // The live page and the projection must stand in the same order before any frame is read,
        // since a pedal's widgets move with its slot.
        live.show (order);
        const auto projection = package->projectionFor (positionsOf (order));
        const auto* controls = projection["controls"].getArray();
        ASSERT_NE (controls, nullptr);
        // Guards the loop below: with an empty or nearly empty projection it would check next to
        // nothing and still pass.
        ASSERT_GT (controls->size(), 60);
        const juce::Rectangle<double> canvas (0, 0, package->canvas.x, package->canvas.y);

        for (const auto& control : *controls)
        {
            const auto id = control["sourceId"].toString();
            EXPECT_EQ (frameIn (control), live.frameOf (id)) << package->id << " " << id;
            // Corner 0 is the left top. A frame at x = 300 must have it within one pixel of 150.
            // In the bounds check, the two equalities let a plane end on the canvas border,
            // because Rectangle::contains leaves out the right and bottom edges.
            const auto* quad = control["sourcePlaneQuadFullPixels"].getArray();
            ASSERT_NE (quad, nullptr) << id;
            for (const auto& corner : *quad)
                EXPECT_TRUE (canvas.contains ((double) corner[0], (double) corner[1])
                             || (double) corner[0] == canvas.getRight() || (double) corner[1] == canvas.getBottom())
                    << id;
            // The plane is the frame at the picture's scale: a flat camera.
            EXPECT_NEAR ((double) quad->getReference (0)[0], frameIn (control).getX() * 2.0 * testScale, 1.0) << id;
        }
    };

    // The package is loaded anew for each turn, since the positions are given to the loader, and
    // the same turn is then shown on the live page.
    for (int turns = 0; turns < 5; ++turns)
    {
        check (load (root(), "silver-console", positionsOf (turned (turns))), turned (turns));
        check (load (root(), "ember-walnut", positionsOf (turned (turns))), turned (turns));
    }
    // Black is compared in the starting order only; its default positions have to describe the
    // same layout as turned (0).
    check (load (root(), "black-console", EffectsSkinPackage::defaultPositions), turned (0));
}

TEST_F (EffectsArt, ViewsCarryLivePresentationsForTheLightsAndSelectors)
{
    struct Expected
    {
        const char* ref;
        const char* mode;
        const char* parameterId;
    };
    // Four selectors and five lights, with the presentation and the parameter the views must give
    // them.
    const Expected table[] {
        { "TAB-021", "live-selector", "sat.type" },     { "MENU-155", "live-selector", "mod.type" },
        { "TAB-022", "live-selector", "delay.sync" },   { "MENU-156", "live-selector", "reverb.mode" },
        { "LED-011", "live-led", "sat.active" },        { "LED-012", "live-led", "lofi.active" },
        { "LED-013", "live-led", "mod.active" },        { "LED-014", "live-led", "delay.active" },
        { "LED-015", "live-led", "reverb.active" },
    };

    for (const auto* skin : { "silver-console", "ember-walnut" })
    {
        const auto package = load (root(), skin, EffectsSkinPackage::defaultPositions);
        std::map<juce::String, int> seen;
        // Walks the controls of all view sources instead of one projection, so a control is met
        // once for each view that carries it.
        for (const auto& sources : package->viewSources)
            for (const auto& view : sources)
                for (const auto& control : *view.projection["controls"].getArray())
                    for (const auto& expected : table)
                        if (control["ref"].toString() == expected.ref)
                        {
                            ++seen[expected.ref];
                            const auto& presentation = control["r17Presentation"];
                            EXPECT_EQ (presentation["mode"].toString(), expected.mode) << skin << " " << expected.ref;
                            EXPECT_EQ (control["parameterIds"][0].toString(), expected.parameterId) << expected.ref;
                            if (juce::String (expected.mode) == "live-led")
                            {
                                EXPECT_EQ (presentation["parameterId"].toString(), expected.parameterId);
                            }
                        }
        // A ref that no view carries never reaches the checks above; here it reads as a count of
        // zero and fails.
        for (const auto& expected : table)
            EXPECT_EQ (seen[expected.ref], 5) << skin << " " << expected.ref << ": once in each of the five views";
    }
}

/** The mean colour of a picture's `area`. */
juce::Colour meanOf (const quarmelo::test::RgbaPicture& picture, juce::Rectangle<int> area)
{
    // Sums the first three channels and leaves the fourth out. The count is at least one, so an
    // empty area gives black instead of a division by zero.
    double sum[3] {};
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            for (int c = 0; c < 3; ++c)
                sum[c] += picture.pixel (x, y)[c];
    const auto count = (double) juce::jmax (1, area.getWidth() * area.getHeight());
    return juce::Colour ((juce::uint8) (sum[0] / count), (juce::uint8) (sum[1] / count), (juce::uint8) (sum[2] / count));
}

/** The board as the effects skin session first shows it: the order's
    background, or the chassis with each pedal's view over it. */
juce::Image boardPicture (const EffectsSkinPackage& package)
{
    // The software image type keeps the pixels in memory and uses JUCE's own renderer, whatever
    // the platform's default is.
    juce::Image picture (juce::Image::ARGB, package.canvas.x, package.canvas.y, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    if (package.orderBaseline.isValid())
    {
        // The background of an order is taken as the whole board: neither the chassis nor the
        // pedals are drawn over it.
        g.drawImageAt (package.orderBaseline, 0, 0);
        return picture;
    }
    package.chassis->drawBackground (g);
    for (const auto& pedal : package.pedals)
    {
        // Restores the transform after each pedal; otherwise the translations would add up and the
        // second pedal would land at the sum of both origins.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation ((float) pedal.rasterOrigin.x, (float) pedal.rasterOrigin.y));
        pedal.view->drawBackground (g);
    }
    return picture;
}

/** A projected control's plane in the picture. */
juce::Rectangle<int> planeIn (const juce::var& control)
{
    // Two opposite corners, left top and right bottom, are enough because the planes are upright
    // rectangles.
    const auto& quad = control["sourcePlaneQuadFullPixels"];
    return juce::Rectangle<double>::leftTopRightBottom ((double) quad[0][0], (double) quad[0][1], (double) quad[2][0],
                                                        (double) quad[2][1])
        .toNearestInt();
}

TEST_F (EffectsArt, TheSessionsLightInkReadsOnEveryWidgetItPaintsOver)
{
    // The session paints the content of the selectors, the rail's buttons
    // and menus and (where the skin does not engrave them) the pedal
    // titles in a light cream over the picture. The picture must show
    // those widgets as dark windows, without a content of its own: a light
    // field, or a printed copy of the text, shows through or doubles it.
    using Composition = vornith::skin::native::EffectsDisplayComposition;
    const juce::Colour ink (0xffeae2cfu);
    LivePage live;
    live.page->refreshFromModel();
    // The page with its widgets' content and in their chrome only, at the
    // pictures' scale: where the two differ, the page draws content.
    effects::LiveBoard board;
    // The board has to show the order that the packages below are loaded for. Only then does a
    // pixel of the two paintings lie on the same widget as the pixel at the same place in the
    // skin's picture.
    board.showOrder (effects::defaultEngineOrder);
    const auto withContent = board.paint ((float) (2.0 * testScale), true, true);
    const auto chromeOnly = board.paint ((float) (2.0 * testScale), true, false);

    for (const auto* skin : { "silver-console", "ember-walnut", "black-console" })
    {
        const auto package = load (root(), skin, EffectsSkinPackage::defaultPositions);
        const auto picture = boardPicture (*package);
        const auto pixels = effects::pictureOf (picture);
        // Feeds the choice of rendering below and, at the end of the loop, decides whether the
        // pedal title is expected among the checked widgets.
        const auto presents = package->compositeSourceSha256.isNotEmpty();
        const auto hasKeyboard = package->chassis != nullptr && package->chassis->keyboard != nullptr;
        juce::StringArray checked;
        const auto projection = package->projectionFor (EffectsSkinPackage::defaultPositions);
        ASSERT_NE (projection["controls"].getArray(), nullptr) << skin;

        for (const auto& control : *projection["controls"].getArray())
        {
            const auto ref = control["ref"].toString();
            auto* widget = live.page->findSourceNode (control["sourceId"].toString());
            // Asks the session's own rules how it would render the control. Selector tabs are
            // checked outright, other widget content only if the session paints it in the light
            // ink; the remaining controls are skipped.
            const auto rendering = Composition::renderingOf (Composition::presentationOf (control, presents), widget,
                                                             hasKeyboard);
            if (rendering != Composition::Rendering::selectorTab
                && ! (rendering == Composition::Rendering::widgetContent
                      && sessionPaintsContentInk (*widget, vornith::skin::native::nativeEffectsContentRef (ref))))
                continue;

            checked.add (ref);
            const auto plane = planeIn (control);
            // Takes the middle half in both directions, so the rim does not count: a plane of 80
            // by 24 pixels is measured over 40 by 12.
            const auto mean = meanOf (pixels, plane.reduced (plane.getWidth() / 4, plane.getHeight() / 4));
            EXPECT_GE (contrastRatio (ink, mean), 3.0) << skin << " " << ref << " " << mean.toDisplayString (false);

            // Where the page draws the widget's content, the picture stays
            // as dark: no printed copy of it. (The chrome changes as well,
            // so its rounded edges are left out.)
            const auto inside = plane.reduced (plane.getHeight() / 4);
            // Starting from black lets a widget pass whose two paintings agree everywhere.
            // Otherwise the lightest picture pixel under the page's content decides, as a mean
            // would hide thin strokes of text.
            auto lightest = juce::Colours::black;
            for (int y = inside.getY(); y < inside.getBottom(); ++y)
                for (int x = inside.getX(); x < inside.getRight(); ++x)
                    if (withContent.getPixelAt (x, y) != chromeOnly.getPixelAt (x, y)
                        && picture.getPixelAt (x, y).getPerceivedBrightness() > lightest.getPerceivedBrightness())
                        lightest = picture.getPixelAt (x, y);
            EXPECT_GE (contrastRatio (ink, lightest), 3.0) << skin << " " << ref << " shows content of its own: "
                                                           << lightest.toDisplayString (false);
        }

        // The rail's preset name, buttons and menus and the pedals' four
        // selectors on every board; Black's pedal titles as well.
        for (const auto* ref : { "MENU-163", "BU-309", "BU-310", "MENU-164", "MENU-166", "BU-437", "TAB-021", "TAB-022",
                                 "MENU-155", "MENU-156" })
            EXPECT_TRUE (checked.contains (ref)) << skin << " " << ref << ": " << checked.joinIntoString (" ");
        // The pedal title is checked exactly on the boards without a composite source hash; on the
        // others it must stay out of the list.
        EXPECT_EQ (checked.contains ("MENU-157"), ! presents) << skin;
    }
}

TEST_F (EffectsArt, TwoRunsWriteTheSameBytes)
{
    // A second full run into a folder of its own. Comparing the whole maps catches a missing or
    // additional file as well as a changed one.
    quarmelo::test::ScratchFolder again;
    ASSERT_TRUE (writeEffects (again.child ("skins")).wasOk());
    EXPECT_EQ (fileDigests (again.child ("skins")), fileDigests (root()));
}

TEST_F (EffectsArt, ACorruptedFileFailsTheCheckWithTheLoadersSentence)
{
    struct Case
    {
        const char* file;
        const char* sentence;
    };
    // One file for each kind of content check. The first path spells out a generated folder name:
    // if the generator names that folder otherwise, the assertion on reading the file fails and
    // shows the path.
    const Case cases[] {
        { "silver-console/effects/art/frames/r40-25c058f6964f4e380908f20a/f064.png", "Image SHA256 mismatch" },
        { "silver-console/effects/orders.kwdtile", "Invalid compressed order archive tile" },
        { "black-console/effects/shadows/pedal.png", "FX shadow hash mismatch" },
    };

    for (const auto& corruption : cases)
    {
        // Only the skin the file belongs to: the check skips absent skins.
        quarmelo::test::ScratchFolder copy;
        // The damage is done to a copy, because the fixture's root is shared with the other tests.
        const auto broken = copy.child ("skins");
        const auto skin = juce::String (corruption.file).upToFirstOccurrenceOf ("/", false, false);
        ASSERT_TRUE (root().getChildFile (skin).copyDirectoryTo (broken.getChildFile (skin)));
        const auto file = broken.getChildFile (corruption.file);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << corruption.file;
        // One bit flipped early in the file: inside a frame picture, a tile
        // stream of the archive or the shadow picture.
        auto* data = static_cast<std::uint8_t*> (bytes.getData());
        // The place is a third into the file, at most 4096: a file of 3000 bytes is changed at
        // 1000, one of 60000 at 4096. The length stays the same, so only a check of the content
        // can notice it.
        data[juce::jmin<size_t> (bytes.getSize() / 3, 4096)] ^= 0x01;
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        try
        {
            // Must throw. The next line is reached only when the damaged skin is accepted.
            effects::checkEffectsSkins (broken);
            ADD_FAILURE() << corruption.file << " passed the check";
        }
        catch (const std::runtime_error& refusal)
        {
            // Compares the whole message, so the loader's sentence has to arrive without a prefix
            // or other additions.
            EXPECT_STREQ (refusal.what(), corruption.sentence) << corruption.file;
        }
    }
}

TEST (EffectsArtHint, TheReorderHintReadsOnEveryBoardOnAPlateNoWiderThanTheHint)
{
    // The editor prints "DRAG PEDALS TO CHANGE EFFECT ORDER" where the
    // board's marks put it in canvas pixels: dark on every console but
    // Ember, light on Ember's walnut. Where a console sets it on a plate,
    // the plate ends close to the hint's ink.
    effects::LiveBoard live;
    effects::PedalBoardArtist artist (live, { 2.0f });
    // The ink's bounds depend on the canvas width, so they are taken for this artist's canvas and
    // rounded outwards to whole pixels.
    const auto ink = vornith::skin::native::effects::reorderHintInkBounds (artist.grid.canvas().x)
                         .getSmallestIntegerContainer();
    // Makes sure there is a hint of real width to measure; a tiny or empty area would make the
    // means below worthless.
    ASSERT_GT (ink.getWidth(), 300);
    const auto& recipes = builtInSkinRecipes();
    // The recipes are picked by index, which relies on the built-in order silver, ember, black.
    // The fourth look comes from the sample expansion.
    const effects::BoardLook looks[] { effects::BoardLook::silverConsole (recipes[0].seed),
                                       effects::BoardLook::emberWalnut (recipes[1].seed),
                                       effects::BoardLook::blackConsole (recipes[2].seed),
                                       effects::BoardLook::verdigris (sampleExpansionRecipe().seed) };

    for (const auto& look : looks)
    {
        const auto board = artist.chassis (look).plain;
        const auto hint = look.family.startsWith ("ember") ? juce::Colour (0xFFDDD8CD) : juce::Colour (0xFF303330);
        // Measures the bare board over the whole ink area, so the contrast is judged against the
        // average ground and not at single letters.
        const auto under = meanOf (board, ink);
        EXPECT_GE (contrastRatio (hint, under), 4.5) << look.family << " " << under.toDisplayString (false);
        if (! look.hintPlate)
            continue;

        // 64 to 96 pixels beyond either end of the ink lies the dark board.
        for (const auto side : { ink.getX() - 96, ink.getRight() + 64 })
        {
            // Strips 32 pixels wide. With ink from 600 to 1000 they cover 504 to 536 and 1064 to
            // 1096. A low contrast with the dark hint proves that the plate has ended before them.
            const auto beyond = meanOf (board, ink.withX (side).withWidth (32));
            EXPECT_LT (contrastRatio (hint, beyond), 2.0) << look.family << " " << side << " " << beyond.toDisplayString (false);
        }
    }
}

TEST (EffectsArtPedals, EveryHousingIsLitFromAboveAndStandsOffItsBoard)
{
    // A housing of the board's own finish with only its printed outline
    // reads as a drawing on the board, not a pedal standing on it.
    effects::LiveBoard live;
    effects::PedalBoardArtist artist (live, { 0.5f });
    const auto& recipes = builtInSkinRecipes();
    // On the light boards the housings stand off by their shadow; on the dark
    // ones, where a shadow hardly shows, by a finish of their own.
    const struct
    {
        effects::BoardLook look;
        bool darkBoard;
    } cases[] { { effects::BoardLook::silverConsole (recipes[0].seed), false },
                { effects::BoardLook::emberWalnut (recipes[1].seed), false },
                { effects::BoardLook::blackConsole (recipes[2].seed), true },
                { effects::BoardLook::verdigris (sampleExpansionRecipe().seed), true } };

    for (const auto& [look, darkBoard] : cases)
    {
        auto board = artist.chassis (look).plain;
        // Bare board between the hint and the pedals' tops, full size 120 to 126.
        const auto bare = meanOf (board, artist.grid.toPixels ({ 150, 120, 1236, 6 }));
        // All five engines are measured, since each has a housing of its own.
        for (int engine = 0; engine < 5; ++engine)
        {
            auto pedal = artist.pedal (look, engine, true);
            const auto housing = pedal.housing;
            // Bands are an eighth of the height and keep one band away from either edge: a housing
            // 240 high is measured at 30 to 60 and at 180 to 210, and as a whole from 30 to 210.
            // The minimum of one keeps the bands from being empty.
            const auto band = juce::jmax (1, housing.getHeight() / 8);
            const auto inner = housing.reduced (housing.getWidth() / 8, 0);
            const auto top = meanOf (pedal.layer, inner.withY (housing.getY() + band).withHeight (band));
            const auto bottom = meanOf (pedal.layer, inner.withY (housing.getBottom() - 2 * band).withHeight (band));
            const auto whole = meanOf (pedal.layer, inner.reduced (0, band));
            // The margin of 0.02 asks for a real fall of light from top to bottom; a flat finish
            // would fail.
            EXPECT_GT (top.getPerceivedBrightness(), bottom.getPerceivedBrightness() + 0.02f)
                << look.family << " " << engine << " " << top.toDisplayString (false) << " " << bottom.toDisplayString (false);
            // Only the dark boards are held to a contrast between housing and board. On the light
            // ones the test checks nothing but the light from above.
            if (darkBoard)
                EXPECT_GE (contrastRatio (whole, bare), 1.25)
                    << look.family << " " << engine << " " << whole.toDisplayString (false) << " on " << bare.toDisplayString (false);
        }
    }
}

TEST (EffectsArtVersion2, SilverIsWrittenWithPngBackgroundsAndEmberIsLeftOut)
{
    quarmelo::test::ScratchFolder scratch;
    const auto root = scratch.child ("skins");
    const auto& skins = builtInSkinRecipes();
    // Ember is handed over on purpose: the run has to succeed and still leave no effects folder
    // for it.
    ASSERT_TRUE (writeEffects (root, true, { skins[0], skins[1] }).wasOk());

    const auto silver = load (root, "silver-console", positionsOf (turned (1)));
    // This format has no composite hash and no archive. It carries one background for each of the
    // 120 orders instead, and the one for the loaded order must be valid.
    EXPECT_TRUE (silver->compositeSourceSha256.isEmpty());
    EXPECT_EQ (silver->orderArchive, nullptr);
    EXPECT_EQ (silver->orderBaselines.size(), 120u);
    EXPECT_TRUE (silver->orderBaseline.isValid());
    EXPECT_FALSE (descriptorOf (root, "ember-walnut").getParentDirectory().exists());

    const auto lines = effects::checkEffectsSkins (root);
    // A single line, because the check passes over skins that have no effects folder.
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].startsWith ("silver-console effects: 120 orders load")) << lines[0];
}
} // namespace

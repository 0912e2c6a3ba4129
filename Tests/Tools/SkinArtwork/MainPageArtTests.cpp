/*
 * Writes the main-page artwork of the built-in skins to a scratch folder and checks it against the
 * package loader, the live page and a second run. The fixture writes the root once and its tests
 * read manifests, projections and frames from it; a test that needs changed files works on a copy.
 * LiveMainPage supplies the widgets whose kinds and frames give the expected controls, keys and
 * hit targets. The plain tests further down need no written files: they call the keyboard,
 * photographing and material functions directly and judge sizes, mean colours and pixels.
 */
#include "LiveMainPage.h"
#include "MainPageArt.h"
#include "MainPagePictures.h"
#include "PanelMaterial.h"
#include "TestFolders.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Skin/DisplayPlane.h"
#include "UI/Skin/KeyboardArt.h"
#include "UI/Skin/Package.h"
#include "UI/SkinInteraction/ProjectedInteraction.h"
#include "UI/SkinSurface/NativeProjection.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::skinart;
using vornith::skin::native::Package;

constexpr std::uint64_t mainBudget = 512ull * 1024 * 1024;
constexpr std::uint64_t keyboardBudget = 96ull * 1024 * 1024;

// Hashes the raw bytes, so one changed byte gives another digest. It serves both for loading a
// manifest and for comparing two runs.
juce::String digestOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return vornith::state::sha256Hex (bytes);
}

/** The main pages of the three built-in skins at the tests' reduced scale,
    written once for the whole suite. */
struct MainPageArtTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // The folder has to exist before root() is called, since root() goes through this pointer.
        scratch = new quarmelo::test::ScratchFolder();
        ASSERT_TRUE (writeRoot (root()).wasOk());
    }
    static void TearDownTestSuite()
    {
        delete scratch;
        scratch = nullptr;
    }

    // Runs the main page writer as the only registered part, for the built-in recipes. The target
    // folder is a parameter so that a test can make a second, independent root with the same job.
    static juce::Result writeRoot (const juce::File& folder)
    {
        SkinPartRegistry parts;
        parts.addSkinPart ("main page", mainPageArtWriter());
        SkinRootJob job;
        job.root = folder;
        job.scale = 0.25;
        return parts.run (job, builtInSkinRecipes());
    }

    static juce::File root() { return scratch->child ("skins"); }
    static juce::File manifestOf (const juce::String& skin) { return root().getChildFile (skin).getChildFile ("skin.json"); }
    static std::shared_ptr<const Package> load (const juce::File& manifest)
    {
        // The digest is taken from the manifest as it stands now, so it matches by construction. A
        // refusal therefore comes from the manifest's content or from the files it refers to.
        return Package::load (manifest, digestOf (manifest), {});
    }

    static quarmelo::test::ScratchFolder* scratch;
};
quarmelo::test::ScratchFolder* MainPageArtTest::scratch = nullptr;

TEST_F (MainPageArtTest, EveryMainPageLoadsAsAProductionPackageWithinItsBudgets)
{
    LiveMainPage live;
    // The live page's rotaries set how many controls a package must have. The lower limit below
    // keeps that comparison from passing on a page that yields hardly any.
    int rotaries = 0;
    for (const auto& widget : live.widgets())
        rotaries += widget.kind == WidgetKind::rotary ? 1 : 0;
    ASSERT_GT (rotaries, 20);

    for (const auto& recipe : builtInSkinRecipes())
    {
        SCOPED_TRACE (recipe.id);
        std::shared_ptr<const Package> package;
        // This has to be an ASSERT: after a throw the pointer would still be null, and the next
        // line reads through it.
        ASSERT_NO_THROW (package = load (manifestOf (recipe.id)));
        EXPECT_EQ (package->id, recipe.id);
        EXPECT_FALSE (package->proofOnly);
        // Half of the 1536 x 872 logical canvas in each direction, which is what the job's scale
        // of 0.25 gives.
        EXPECT_EQ (package->canvas, juce::Point<int> (768, 436));
        EXPECT_TRUE (package->missingControlIds.isEmpty());
        EXPECT_EQ ((int) package->controls.size(), rotaries);
        for (const auto& control : package->controls)
        {
            // An odd number of frames has an exact middle: indices run from 0 to 128, so frame 64
            // stands for 64 / 128 = 0.5.
            ASSERT_EQ (control.frames.size(), 129u) << control.id;
            EXPECT_FLOAT_EQ (control.frames[64].value, 0.5f);
        }
        EXPECT_FALSE (package->displays.empty());
        EXPECT_LE (package->decodedBytes, mainBudget);
        EXPECT_EQ (package->optics.planes.size(), package->displays.size());

        ASSERT_NE (package->keyboard, nullptr);
        EXPECT_LE (package->keyboard->decodedBytes, keyboardBudget);
        EXPECT_EQ (package->keyboard->frames.size(), 32u);
    }
}

TEST_F (MainPageArtTest, EachSkinIsWrittenInItsOwnFormat)
{
    const auto silver = juce::JSON::parse (manifestOf ("silver-console"));
    const auto ember = juce::JSON::parse (manifestOf ("ember-walnut"));
    const auto black = juce::JSON::parse (manifestOf ("black-console"));

    EXPECT_TRUE (silver["artPackage"].isObject());
    EXPECT_TRUE (silver["background"]["assetId"].isString());
    // A missing property reads as a void var, so this says that the manifest has no art package;
    // its background is a PNG path instead of an asset id.
    EXPECT_TRUE (ember["artPackage"].isVoid());
    EXPECT_TRUE (ember["background"]["path"].toString().endsWith (".png"));
    EXPECT_TRUE (black["artPackage"].isObject());

    // Through black-console's camera the page's top edge is narrower than
    // its bottom, so a control's top corners close in more than its bottom's.
    const auto projection = juce::JSON::parse (root().getChildFile ("black-console/projection.json"));
    // The corners run top left, top right, bottom right, bottom left. The top width is therefore
    // corner 1 minus corner 0, and the bottom width corner 2 minus corner 3.
    const auto& quad = projection["controls"][0]["sourcePlaneQuadFullPixels"];
    const auto topWidth = (double) quad[1][0] - (double) quad[0][0];
    const auto bottomWidth = (double) quad[2][0] - (double) quad[3][0];
    EXPECT_LT (topWidth, bottomWidth);
}

// What a skin session hands the projection: the page's own lookup.
vornith::skin::native::NativeProjection::Resolver resolverOf (vornith::ui::r73::MainPage& page)
{
    // The page is captured by reference and has to outlive whatever holds the resolver. The source
    // id is tried first and the ref only when that finds nothing; if both fail, the target goes
    // back without a component.
    return [&page] (juce::StringRef sourceId, juce::StringRef ref) {
        vornith::skin::native::NativeProjection::Target target;
        auto* node = page.findSourceNode (juce::String (sourceId));
        if (node == nullptr)
            node = page.findSourceRef (juce::String (ref));
        if (node == nullptr)
            return target;
        // Only the component's own flag counts. One that passes clicks through to its children but
        // takes none itself is still marked paint-only.
        bool self = false, children = false;
        node->getInterceptsMouseClicks (self, children);
        target.component = node;
        target.region = node->getLocalBounds();
        target.visible = node->isVisible();
        target.enabled = node->isEnabled();
        target.paintOnly = ! self;
        return target;
    };
}

TEST_F (MainPageArtTest, EveryProjectedFrameIsItsLiveWidgetsFrameAndEveryQuadLiesInTheCanvas)
{
    LiveMainPage live;
    // The resolver needs the concrete page type for its lookups, so a failed cast has to stop the
    // test here.
    auto* page = dynamic_cast<vornith::ui::r73::MainPage*> (&live.page());
    ASSERT_NE (page, nullptr);

    for (const auto& recipe : builtInSkinRecipes())
    {
        SCOPED_TRACE (recipe.id);
        const auto projection = juce::JSON::parse (root().getChildFile (recipe.id).getChildFile ("projection.json"));
        const auto canvas = load (manifestOf (recipe.id))->canvas;

        // The product's own measurement: every kept widget sits exactly on
        // its recorded frame, ids and refs unique.
        std::unique_ptr<vornith::skin::native::NativeProjection> adapter;
        ASSERT_NO_THROW (adapter = std::make_unique<vornith::skin::native::NativeProjection> (*page, projection, resolverOf (*page), nullptr));
        EXPECT_GT (adapter->contract()["controls"].size(), 60);

        for (const auto& control : *projection["controls"].getArray())
        {
            // Four x, y pairs in canvas pixels. fromQuad gets the canvas size as well and throws
            // for a quad it does not accept, so the ref is printed to name the control.
            const auto& q = control["sourcePlaneQuadFullPixels"];
            vornith::skin::native::DisplayQuad quad;
            for (int i = 0; i < 4; ++i)
                quad[(size_t) i] = { (double) q[i][0], (double) q[i][1] };
            EXPECT_NO_THROW (vornith::skin::native::DisplayPlane::fromQuad (control["sourceId"], quad, canvas))
                << control["ref"].toString();
        }

        // The session's templates are there to measure its extra widgets from.
        juce::StringArray refs;
        for (const auto& control : *projection["controls"].getArray())
            refs.add (control["ref"].toString());
        for (const auto* ref : { "PN-097", "MENU-016", "MENU-215" })
            EXPECT_TRUE (refs.contains (ref)) << ref;
        EXPECT_EQ (projection["logicalCanvas"][0], juce::var (1536));
        EXPECT_EQ (projection["logicalCanvas"][1], juce::var (872));
        EXPECT_TRUE (projection["settingsMenu"]["sourceRect"].isArray());
    }
}

TEST_F (MainPageArtTest, APointOfThePictureOnTheOneNoteHeaderReachesTheLiveHeader)
{
    LiveMainPage live;
    auto* page = dynamic_cast<vornith::ui::r73::MainPage*> (&live.page());
    ASSERT_NE (page, nullptr);
    // Looked up once and kept: each skin's hit must lead to this same component, not merely to one
    // with an equal id.
    auto* header = page->findSourceNode ("r73-one-note-header");
    ASSERT_NE (header, nullptr);

    for (const auto& recipe : builtInSkinRecipes())
    {
        SCOPED_TRACE (recipe.id);
        const auto projection = juce::JSON::parse (root().getChildFile (recipe.id).getChildFile ("projection.json"));
        std::unique_ptr<vornith::skin::native::NativeProjection> adapter;
        ASSERT_NO_THROW (adapter = std::make_unique<vornith::skin::native::NativeProjection> (*page, projection, resolverOf (*page), nullptr));
        std::unique_ptr<vornith::skin::r27::ProjectedInteraction> layer;
        ASSERT_NO_THROW (layer = adapter->createInteraction());
        // The picture laid over the whole page, as the session lays it.
        layer->setBounds (page->getLocalBounds());

        // Where the picture draws the header, a click finds the header itself.
        const auto drawn = layer->projectedBounds ("r73-one-note-header");
        // An empty rectangle still has a centre, so without this check a header that is not drawn
        // would be probed at a meaningless point.
        ASSERT_FALSE (drawn.isEmpty());
        const auto hit = layer->hitAt (drawn.getCentre());
        EXPECT_EQ (hit.sourceId, "r73-one-note-header");
        EXPECT_EQ (hit.target.component.getComponent(), header);
    }
}

TEST_F (MainPageArtTest, AKnobsPointerTurnsWithItsValue)
{
    const auto package = load (manifestOf ("silver-console"));
    const auto& control = package->controls.front();
    // Counts the positions where the two images differ at all, however slightly. It walks the size
    // of the first image, so both should be equally large.
    const auto differingPixels = [] (const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };
    // Neighbouring steps move the pointer a little; opposite ends a lot.
    const auto small = differingPixels (control.frames[64].image, control.frames[65].image);
    // Frames 0 and 128 are the two ends of the value range.
    const auto large = differingPixels (control.frames[0].image, control.frames[128].image);
    EXPECT_GT (small, 0);
    EXPECT_GT (large, small);
}

TEST_F (MainPageArtTest, TwoRunsWriteTheSameBytes)
{
    // A sibling of the first root in the same scratch folder, so neither listing below picks up
    // the other's files.
    const auto second = scratch->child ("again");
    ASSERT_TRUE (writeRoot (second).wasOk());

    // Paths are kept relative to the root so that each can be looked up again under the second
    // one.
    juce::StringArray files;
    for (const auto& entry : juce::RangedDirectoryIterator (root(), true, "*", juce::File::findFiles))
        files.add (entry.getFile().getRelativePathFrom (root()));
    files.sort (false);
    // Keeps the byte comparison from passing on an empty or nearly empty folder.
    ASSERT_GT (files.size(), 100);
    for (const auto& path : files)
        EXPECT_EQ (digestOf (root().getChildFile (path)), digestOf (second.getChildFile (path))) << path;

    // The loop above walks only the first run's files. A file that only the second run wrote shows
    // up in this count alone.
    int secondCount = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (second, true, "*", juce::File::findFiles))
        secondCount += entry.isHidden() ? 0 : 1;
    EXPECT_EQ (secondCount, files.size());
}

TEST_F (MainPageArtTest, AFileCorruptedAfterWritingFailsWithTheLoadersSentence)
{
    struct Case
    {
        const char* skin;
        const char* file;
        const char* sentence;
    };
    // The cases cover both picture formats, the packed art and the loose PNG, and the keyboard's
    // own manifest.
    const Case cases[] {
        { "silver-console", "art/main.qoblirn", "Art package SHA256 differs" },
        { "ember-walnut", "art/background.png", "Image SHA256 mismatch" },
        { "ember-walnut", "keyboard/keyboard.json", "Keyboard manifest SHA256 mismatch" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // The folder is named after the skin, so the two ember-walnut cases use the same one. That
        // is why each case has to delete its copy before the next begins.
        const auto copy = scratch->child (juce::String ("corrupt-") + c.skin);
        ASSERT_TRUE (root().getChildFile (c.skin).copyDirectoryTo (copy));
        const auto target = copy.getChildFile (c.file);
        ASSERT_TRUE (target.existsAsFile());
        juce::MemoryBlock bytes;
        target.loadFileAsData (bytes);
        // XOR with a value other than zero always changes the byte. The file keeps its length, so
        // only its content can give it away.
        static_cast<char*> (bytes.getData())[bytes.getSize() / 2] ^= 0x5A;
        ASSERT_TRUE (target.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto manifest = copy.getChildFile ("skin.json");
        // skin.json itself is untouched and still matches its digest, so loading gets as far as
        // the damaged file. The whole sentence is compared, which tells one check's refusal from
        // another's.
        EXPECT_EQ (quarmelo::test::refusalOf ([&] { load (manifest); }), c.sentence);
        ASSERT_TRUE (copy.deleteRecursively());
    }
}

TEST_F (MainPageArtTest, EveryKeysColumnsLieInAStripThatHoldsItsNote)
{
    LiveMainPage live;
    const auto keyboard = juce::JSON::parse (root().getChildFile ("silver-console/keyboard/keyboard.json"));
    // Strip positions count from the picture's left edge, while widget areas count from the
    // canvas's. Subtracting this brings the columns into strip coordinates.
    const auto left = (int) keyboard["bounds"][0];
    // Must be the scale the root was written at, or the columns would not line up with the strips.
    const CanvasGeometry geometry (0.25);

    for (const auto& widget : live.widgets())
    {
        auto* key = dynamic_cast<vornith::ui::PianoKey*> (widget.component);
        if (key == nullptr)
            continue;
        // Where a black key straddles two white ones, both halves must
        // show its state: its columns left and right of its middle, like
        // those of the lower, uncovered part of every white key.
        const auto area = geometry.pixels (widget.frame);
        // Columns at a quarter and three quarters of the key. With x = 100, width 40 and a left
        // edge of 20 they are 90 and 110.
        for (const auto column : { area.getX() + area.getWidth() / 4 - left, area.getX() + area.getWidth() * 3 / 4 - left })
        for (const auto& strip : *keyboard["strips"].getArray())
        {
            const int x = strip["x"], width = strip["width"];
            // A strip covers x up to but not including x + width, so a column on the border of two
            // adjoining strips belongs to the right one only.
            if (column < x || column >= x + width)
                continue;
            juce::Array<int> notes;
            for (const auto& note : *strip["notes"].getArray())
                notes.add ((int) note);
            EXPECT_TRUE (notes.contains (key->getNote())) << "key " << (int) key->getNote() << " column " << column;
            // Notes in a strip must rise by one without gaps, such as 60, 61, 62.
            for (int i = 1; i < notes.size(); ++i)
                EXPECT_EQ (notes[i], notes[0] + i);
        }
    }
}

TEST (SkinArtworkKeyboard, FullSizeKeyboardPicturesFitTheKeyboardBudgetAndKeepTheKeyFronts)
{
    LiveMainPage live;
    // Grows to the smallest rectangle around all key widgets, in page units; the first key
    // replaces the empty start value.
    juce::Rectangle<int> keys;
    for (const auto& widget : live.widgets())
        if (widget.kind == WidgetKind::key)
            keys = keys.isEmpty() ? widget.frame : keys.getUnion (widget.frame);
    ASSERT_FALSE (keys.isEmpty());

    const auto full = CanvasGeometry (1.0).pixels (keys);
    const auto bounds = keyboardArtBounds (full);
    // Four bytes a pixel for 32 frames: a picture of 1000 x 100 would take 12,800,000 bytes. The
    // casts make the product 64-bit from the start.
    EXPECT_LE ((std::uint64_t) bounds.getWidth() * (std::uint64_t) bounds.getHeight() * 4 * 32, keyboardArtBudget);
    // Bottom edge and width stay, so any height given up comes off the top, and more than half of
    // it must remain.
    EXPECT_EQ (bounds.getBottom(), full.getBottom());
    EXPECT_EQ (bounds.getWidth(), full.getWidth());
    EXPECT_GT (bounds.getHeight(), full.getHeight() / 2);

    // At the reduced scale nothing is cut and the bounds come back unchanged.
    const auto reduced = CanvasGeometry (0.25).pixels (keys);
    EXPECT_EQ (keyboardArtBounds (reduced), reduced);
}

/** The mean colour of a page rectangle's middle half as the skin's
    background shows it, sampled through the skin's camera. */
/** The mean colour the picture shows over `area` (page units). */
juce::Colour meanOver (const MainPagePictures& pictures, juce::Rectangle<double> middle)
{
    // Samples an 8 x 8 grid at the cell centres, from 1/16 to 15/16 of each side, so no sample
    // lies on the rectangle's edge.
    constexpr int steps = 8;
    double sum[3] {};
    for (int j = 0; j < steps; ++j)
        for (int i = 0; i < steps; ++i)
        {
            // The rectangle is in page units, but the background is seen through the skin's
            // camera, so each point is mapped to the picture before its pixel is read.
            const auto at = pictures.toPicture ({ middle.getX() + middle.getWidth() * (i + 0.5) / steps,
                                                  middle.getY() + middle.getHeight() * (j + 0.5) / steps });
            const auto c = pictures.background.getPixelAt ((int) at.x, (int) at.y);
            sum[0] += c.getRed();
            sum[1] += c.getGreen();
            sum[2] += c.getBlue();
        }
    const auto channel = [&] (int c) { return (juce::uint8) juce::roundToInt (sum[c] / (steps * steps)); };
    return juce::Colour (channel (0), channel (1), channel (2));
}

juce::Colour meanOfMiddle (const MainPagePictures& pictures, juce::Rectangle<int> frame)
{
    // A quarter comes off every side: a frame of 100 x 40 is sampled over its central 50 x 20.
    return meanOver (pictures, frame.toDouble().reduced (frame.getWidth() * 0.25, frame.getHeight() * 0.25));
}

/** A band along the bottom of the frame, clear of anything centred in it. */
juce::Colour meanOfBottomBand (const MainPagePictures& pictures, juce::Rectangle<int> frame)
{
    // The band runs from 82 to 92 percent of the height, without the outer tenth at either side.
    // For a 200 x 100 frame at the origin that is x 20 to 180, y 82 to 92.
    const auto area = frame.toDouble();
    return meanOver (pictures, area.withY (area.getY() + area.getHeight() * 0.82).withHeight (area.getHeight() * 0.1)
                                   .reduced (area.getWidth() * 0.1, 0.0));
}

TEST (SkinArtworkMainPicture, DisplaysAreDarkGlassEmptyWindowsNameplatesAndEndCheeksTheMaterial)
{
    // The page's vector faces are white: a display kept as painted, or a
    // side cheek kept as a painted panel, photographs as a white slab.
    LiveMainPage page;
    auto recipes = builtInSkinRecipes();
    // The expansion recipe is not among the built-in ones, so it is added here to be held to the
    // same rules.
    recipes.push_back (sampleExpansionRecipe());
    for (const auto& recipe : recipes)
    {
        const auto pictures = photographMainPage (page, recipe, CanvasGeometry (0.25));
        int windows = 0, cheeks = 0, plates = 0;
        for (const auto& widget : page.widgets())
        {
            const auto mean = meanOfMiddle (pictures, widget.frame);
            // A painted panel whose fill is fully transparent. It is tested before the cheeks, so
            // such a panel never counts as one.
            const auto emptyPanel = widget.paintedPanel && widget.fill.getAlpha() == 0;
            if (widget.kind == WidgetKind::display)
            {
                ++windows;
                EXPECT_LT (mean.getPerceivedBrightness(), 0.25f) << recipe.id << " " << widget.ref << " " << mean.toDisplayString (false);
            }
            else if (emptyPanel)
            {
                // A nameplate: dark glass with the light logo in its middle.
                ++plates;
                const auto end = meanOfBottomBand (pictures, widget.frame);
                EXPECT_LT (end.getPerceivedBrightness(), 0.25f) << recipe.id << " " << widget.ref << " " << end.toDisplayString (false);
                // The logo must lift the middle clearly above the band, so a plate that is dark
                // all over fails.
                EXPECT_GT (mean.getPerceivedBrightness(), end.getPerceivedBrightness() + 0.1f) << recipe.id << " " << widget.ref;
            }
            else if (widget.paintedPanel && widget.frame.getWidth() * 12 < pageWidth && widget.frame.getHeight() * 2 > pageHeight)
            {
                // Cheeks are recognised by shape alone: painted panels narrower than a twelfth of
                // the page and taller than half of it.
                ++cheeks;
                const auto tone = materialTone (recipe.material);
                const auto distance = std::abs (mean.getRed() - tone.getRed()) + std::abs (mean.getGreen() - tone.getGreen())
                                    + std::abs (mean.getBlue() - tone.getBlue());
                // The distance adds up the three channel differences: 20 off in each makes 60 and
                // passes, 25 in each makes 75 and fails.
                EXPECT_LT (distance, 75) << recipe.id << " " << widget.ref << " " << mean.toDisplayString (false);
            }
        }
        // The brightness checks run only for widgets that were recognised, so these counts make
        // sure that the branches were reached.
        EXPECT_GE (windows, 4) << recipe.id;
        EXPECT_EQ (plates, 1) << recipe.id;
        EXPECT_EQ (cheeks, 2) << recipe.id;
    }
}

TEST (SkinArtworkMaterials, LegendsArePrintedInTheHintColourThatReadsOnTheMaterial)
{
    const juce::Colour dark (0xFF303330u), light (0xFFDDD8CDu);
    for (const auto material : { PanelMaterial::brushedAluminium, PanelMaterial::walnutWithBrass, PanelMaterial::blackAnodised,
                                 PanelMaterial::patinatedCopper })
    {
        const auto tone = materialTone (material);
        const auto ink = legendInk (material);
        EXPECT_TRUE (ink == dark || ink == light);
        EXPECT_GE (contrastRatio (ink, tone), 4.5) << tone.toDisplayString (false);
    }
    // The loop would accept either ink wherever the contrast suffices; these two lines pin one
    // material to each.
    EXPECT_EQ (legendInk (PanelMaterial::brushedAluminium), dark);
    EXPECT_EQ (legendInk (PanelMaterial::walnutWithBrass), light);
}

TEST (SkinArtworkMaterials, TheSameSeedGivesTheSamePixelsAndAnotherSeedOthers)
{
    // Only the seed differs between the calls, 7 twice and then 8, so a difference in c comes from
    // the seed.
    const auto a = materialSurface (PanelMaterial::walnutWithBrass, 7, 64, 32, 0.5f);
    const auto b = materialSurface (PanelMaterial::walnutWithBrass, 7, 64, 32, 0.5f);
    const auto c = materialSurface (PanelMaterial::walnutWithBrass, 8, 64, 32, 0.5f);
    int same = 0, other = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
        {
            same += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 1 : 0;
            other += a.getPixelAt (x, y) != c.getPixelAt (x, y) ? 1 : 0;
        }
    // The same seed must match in all 2048 pixels, while another seed has to change more than 1024
    // of them, not just a few.
    EXPECT_EQ (same, 64 * 32);
    EXPECT_GT (other, 64 * 32 / 2);
}
} // namespace


// The editor's own projected-input layer over the artboard: what an editor
// created with the alternative layout builds from a surface inventory and a
// projection, where the layer sits, how its callbacks place the value
// readout, popups and popup anchors, what clearing and rebuilding the
// artboard do with it, and that the standard layout refuses it.

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/EditorProjectedInput.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"

#include "InteractionRig.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using Editor = VornithAudioProcessorEditor;
using quarmelo::test::ProjectionWriter;
using quarmelo::test::SyntheticMouse;

// The number of surfaces the test inventory is filled up to, and so the number of controls
// expected in the saved projection.
constexpr int earlierInventorySize = 198;
const juce::Rectangle<int> meterFrame { 1872, 206, 20, 220 };

/** The first enabled component on the artboard whose id names a parameter,
    that is visible up to the artboard, drawn at its own size, and has room
    below it for a popup. */
juce::Component* findVisibleParameterControl (juce::Component& artboard, juce::AudioProcessorValueTreeState& parameters)
{
    // Held in a std::function because a lambda cannot call itself by name.
    std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& node) -> juce::Component*
    {
        // A hidden component ends the search of its whole branch, since nothing inside it can be
        // seen either.
        if (! node.isVisible())
            return nullptr;
        const auto area = artboard.getLocalArea (&node, node.getLocalBounds());
        // Equal sizes before and after conversion to artboard coordinates mean that no scaling
        // lies in between. The width limit skips tiny controls, and the last condition keeps to
        // the upper half of the artboard, which leaves the room below.
        if (&node != &artboard && parameters.getParameter (node.getComponentID()) != nullptr && node.isEnabled()
            && node.getWidth() >= 16 && area.getWidth() == node.getWidth() && area.getHeight() == node.getHeight()
            && area.getBottom() < artboard.getHeight() / 2)
            return &node;
        for (auto* child : node.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    return search (artboard);
}

/** An earlier-form inventory of 198 surfaces and its projection: the live
    knob, the left meter, and surfaces nothing stands behind. The picture
    shows the artboard at `pictureScale` with no offset, so a projected
    control lies elsewhere than the live one the editor shows. */
struct SyntheticSkin
{
    SyntheticSkin (juce::Rectangle<int> knobFrame, juce::Rectangle<int> window, double pictureScale)
    {
        // The crop is the editor's window. With a scale of 0.5, a control at x 400 on the artboard
        // is pictured at x 200.
        writer.scale = pictureScale;
        writer.crop = window.toDouble();
        writer.fullSize = { 4000.0, 3000.0 };

        // The knob has to be added first, because a later test finds it as the first entry of the
        // saved inventory.
        add ("knob", "T-KNOB", knobFrame);
        add ("meter.left", "T-METER", meterFrame);
        // Starts at the number already added, so two real surfaces and 196 blank ones make 198.
        // The blanks are 4 wide and 8 apart, so they do not overlap.
        for (int i = (int) surfaces.size(); i < earlierInventorySize; ++i)
            add ("blank." + juce::String (i), "T-" + juce::String (i), { 8 * i, 1150, 4, 4 });
    }

    void add (const juce::String& id, const juce::String& ref, juce::Rectangle<int> frame)
    {
        // The object is reference counted, and the var made from it below takes over its
        // ownership, so it is not deleted here.
        auto* surface = new juce::DynamicObject();
        surface->setProperty ("id", id);
        surface->setProperty ("ref", ref);
        surface->setProperty ("name", id.toUpperCase());
        surface->setProperty ("type", "knob");
        surface->setProperty ("frame", ProjectionWriter::frame (frame.toDouble()));
        surfaces.add (juce::var (surface));
        // The same id, reference and frame go to the inventory and to the projection, so that the
        // two always match.
        writer.add (id, frame.toDouble(), ref);
    }

    juce::var inventory() const
    {
        // Each call makes a new outer object, but the surface entries are shared by reference with
        // this skin. A test that changes an entry changes it for this skin's other inventories
        // too, so each spoiled pair starts from a fresh skin.
        auto* object = new juce::DynamicObject();
        object->setProperty ("schema", 1);
        object->setProperty ("surfaces", surfaces);
        return object;
    }

    juce::var projection() const { return writer.write(); }

    juce::Array<juce::var> surfaces;
    ProjectionWriter writer;
};

/** The real processor with an editor of the given layout, showing the
    artboard at its build size (the fascia the inventory was rendered from). */
struct ProjectedInputEditor : ::testing::Test
{
    void open (Editor::Layout layout)
    {
        // The new editor is built before the old one is released, so a test that opens more than
        // once resets the editor first.
        editor = std::make_unique<Editor> (processor, layout);
        // A plain pointer into the current artboard. It is no longer valid once the artboard is
        // rebuilt or the editor is gone.
        knob = findVisibleParameterControl (artboard(), processor.getParameterTree());
        ASSERT_NE (knob, nullptr) << "the main page shows no parameter control";
    }

    // The editor refers to the processor, so it has to go first.
    ~ProjectedInputEditor() override { editor.reset(); }

    Editor::Artboard& artboard() { return editor->getArtboard(); }
    juce::Rectangle<int> knobFrame() { return artboard().getLocalArea (knob, knob->getLocalBounds()); }
    // Measures the live knob at the time of the call, so an editor must be open. The scale of 0.5
    // keeps the pictured knob away from the live one.
    SyntheticSkin skin() { return SyntheticSkin (knobFrame(), editor->getLocalBounds(), 0.5); }
    vornith::plugin::EditorProjectedInput::Layer* layer() const { return editor->getProjectedInput().getLayer(); }

    void installSkin()
    {
        const auto made = skin();
        const auto result = editor->installProjectedInteraction (made.inventory(), made.projection());
        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        // Install reporting success is not enough for the tests that follow, which use the layer
        // without checking it again.
        ASSERT_NE (layer(), nullptr);
    }

    VornithAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    juce::Component* knob = nullptr;
};

TEST_F (ProjectedInputEditor, StandardLayoutRefusesProjectedInputAndBuildsNothing)
{
    open (Editor::Layout::standard);
    // The same skin installs without error in the alternative layout, so the refusal here is due
    // to the layout alone.
    const auto made = skin();

    const auto result = editor->installProjectedInteraction (made.inventory(), made.projection());

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Projected R27 input requires the R27 fascia layout");
    EXPECT_EQ (layer(), nullptr);
    // Nothing may be saved either, because a saved projection is what makes a rebuilt artboard
    // install the layer again.
    EXPECT_TRUE (editor->getProjectedInput().getSavedProjection().isVoid());
    EXPECT_EQ (artboard().getEnvironment().popupAnchor, nullptr);
}

TEST_F (ProjectedInputEditor, LayerCoversTheWindowInEditorCoordinatesAfterEveryResize)
{
    open (Editor::Layout::alternative);
    installSkin();

    for (const int width : { editor->getWidth(), 1536, 900 })
    {
        SCOPED_TRACE (width);
        // Keeps the editor's proportions. Both sizes are read before the call changes them.
        editor->setSize (width, width * editor->getHeight() / editor->getWidth());
        // The layer is a child of the artboard, which is drawn scaled, yet its bounds must equal
        // the editor's. This holds only if the layer undoes that scaling, which the points below
        // check.
        ASSERT_EQ (layer()->getParentComponent(), &artboard());
        EXPECT_EQ (layer()->getBounds(), editor->getLocalBounds());
        EXPECT_TRUE (layer()->isVisible());
        // The inverse transform makes layer points editor points.
        for (const auto p : { juce::Point<float> (0, 0), juce::Point<float> (317, 211),
                              juce::Point<float> ((float) editor->getWidth(), (float) editor->getHeight()) })
            EXPECT_LT (editor->getLocalPoint (layer(), p).getDistanceFrom (p), 0.01f) << p.toString();
    }
}

TEST_F (ProjectedInputEditor, RoutesReachTheLiveKnobThroughTheLayer)
{
    open (Editor::Layout::alternative);
    installSkin();

    // The point comes from the picture, but the component it leads to is the live one on the
    // artboard.
    const auto knobHit = layer()->hitAt (layer()->projectedBounds ("knob").getCentre());
    EXPECT_EQ (knobHit.sourceId, "knob");
    EXPECT_EQ (knobHit.target.component.getComponent(), knob);
    EXPECT_FALSE (knobHit.target.parameterIds.isEmpty());
    // Where the live knob is shown, the picture has nothing.
    const auto shown = layer()->getLocalArea (knob, knob->getLocalBounds().toFloat());
    // Without this the test would prove little, as a click in the overlap would reach the knob
    // even with no projection.
    EXPECT_FALSE (shown.intersects (layer()->projectedBounds ("knob")));
}

TEST_F (ProjectedInputEditor, DispatchPlacesTheVisibleReadoutUnderTheProjectedControl)
{
    open (Editor::Layout::alternative);
    installSkin();
    auto* readout = artboard().findChildWithID ("value.readout");
    ASSERT_NE (readout, nullptr);
    // Shows the readout beside the live knob first, so that there is an earlier place to compare
    // with after the move.
    artboard().showReadout (knob, "1.00 kHz");
    ASSERT_TRUE (readout->isVisible());
    const auto beside = readout->getBounds();

    const auto anchor = layer()->projectedBounds ("knob");
    ASSERT_FALSE (anchor.isEmpty());
    SyntheticMouse mouse (*layer());
    // A plain move with no button down is enough to place the readout.
    layer()->mouseMove (mouse.event (anchor.getCentre(), false));

    // The readout's top-left, seen in the layer (editor) coordinates, sits
    // at the projected control's bottom-left, and it is in front of the layer.
    const auto placed = layer()->getLocalPoint (&artboard(), readout->getPosition().toFloat());
    // Components sit on whole pixels, so converting between the scaled artboard and the layer can
    // be off by a fraction. The tolerance allows for that.
    EXPECT_NEAR (placed.x, anchor.getX(), 1.5f);
    EXPECT_NEAR (placed.y, anchor.getBottom(), 1.5f);
    EXPECT_NE (readout->getBounds(), beside);
    EXPECT_GT (artboard().getIndexOfChildComponent (readout), artboard().getIndexOfChildComponent (layer()));
}

TEST_F (ProjectedInputEditor, HiddenReadoutStaysWhereItIs)
{
    open (Editor::Layout::alternative);
    installSkin();
    auto* readout = artboard().findChildWithID ("value.readout");
    ASSERT_NE (readout, nullptr);
    ASSERT_FALSE (readout->isVisible());
    const auto before = readout->getBounds();

    SyntheticMouse mouse (*layer());
    // The same move as in the test above. It may neither show a hidden readout nor shift it.
    layer()->mouseMove (mouse.event (layer()->projectedBounds ("knob").getCentre(), false));

    EXPECT_EQ (readout->getBounds(), before);
    EXPECT_FALSE (readout->isVisible());
}

TEST_F (ProjectedInputEditor, PopupAnchorIsTheProjectedScreenBoundsWhileTheLayerLives)
{
    open (Editor::Layout::alternative);
    installSkin();

    // Taken as a copy on purpose: it outlives the one in the environment and is called again after
    // the layer has been destroyed.
    const auto anchor = artboard().getEnvironment().popupAnchor;
    ASSERT_NE (anchor, nullptr);
    const auto expected = layer()->projectedScreenBoundsFor (*knob);
    EXPECT_FALSE (expected.isEmpty());
    EXPECT_EQ (anchor (*knob), expected);
    // The live knob lies elsewhere than its picture, so an anchor that simply passed on the
    // component's own bounds would fail here.
    EXPECT_NE (anchor (*knob), knob->getScreenBounds());

    editor->clearProjectedInteraction();

    EXPECT_EQ (artboard().getEnvironment().popupAnchor, nullptr);
    EXPECT_TRUE (anchor (*knob).isEmpty()) << "a kept copy must not reach the destroyed layer";
    EXPECT_EQ (layer(), nullptr);
    // Clearing drops the saved copies too, so a later rebuild does not bring the layer back.
    EXPECT_TRUE (editor->getProjectedInput().getSavedInventory().isVoid());
    EXPECT_TRUE (editor->getProjectedInput().getSavedProjection().isVoid());
}

TEST_F (ProjectedInputEditor, PopupPlacementPutsThePopupAtTheAnchorAndItsParentInFront)
{
    open (Editor::Layout::alternative);
    installSkin();
    juce::Component holder, popup;
    holder.setBounds (artboard().getLocalBounds());
    popup.setSize (60, 30);
    holder.addAndMakeVisible (popup);
    artboard().addAndMakeVisible (holder);
    // Starts behind the layer, so that being in front afterwards can only come from the popup
    // callback.
    holder.toBehind (layer());
    ASSERT_NE (layer()->onNativePopup, nullptr);

    const juce::Rectangle<float> anchor (200.0f, 120.0f, 40.0f, 40.0f);
    // The callback is run directly with an anchor in layer coordinates, while the popup's position
    // is in its parent's. The check below converts back before comparing.
    layer()->onNativePopup (popup, anchor);

    const auto placed = layer()->getLocalPoint (&holder, popup.getPosition().toFloat());
    EXPECT_NEAR (placed.x, anchor.getX(), 1.5f);
    EXPECT_NEAR (placed.y, anchor.getBottom(), 1.5f);
    EXPECT_GT (artboard().getIndexOfChildComponent (&holder), artboard().getIndexOfChildComponent (layer()));
    // The holder is a local of this test and not owned by the artboard, so it is taken out before
    // it goes.
    artboard().removeChildComponent (&holder);
}

TEST_F (ProjectedInputEditor, SavedCopiesAreDeepAndAFailedInstallKeepsThePreviousLayer)
{
    open (Editor::Layout::alternative);
    const auto made = skin();
    auto inventory = made.inventory();
    auto projection = made.projection();
    ASSERT_TRUE (editor->installProjectedInteraction (inventory, projection).wasOk());
    auto* installed = layer();

    // These edits come after the install and touch both outer objects and one nested surface. A
    // shallow copy would still share that surface and would show the new id.
    inventory.getDynamicObject()->setProperty ("schema", 7);
    projection.getDynamicObject()->setProperty ("controls", juce::var());
    inventory["surfaces"][0].getDynamicObject()->setProperty ("id", "edited");
    EXPECT_EQ (editor->getProjectedInput().getSavedInventory()["surfaces"][0]["id"].toString(), "knob");
    EXPECT_EQ (editor->getProjectedInput().getSavedProjection()["controls"].size(), earlierInventorySize);

    struct Refusal
    {
        const char* what;
        std::function<void (juce::var& inventory, juce::var& projection)> spoil;
        const char* message;
    };
    // Each entry spoils exactly one thing in an otherwise good pair, so the message must name that
    // thing.
    const Refusal refusals[] = {
        { "schema", [] (juce::var& i, juce::var&) { i.getDynamicObject()->setProperty ("schema", 2); },
          "Unsupported surface inventory schema" },
        { "framing", [] (juce::var&, juce::var& p) { p.getDynamicObject()->removeProperty ("framing"); },
          "Missing full render size or crop" },
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.what);
        const auto fresh = skin();
        auto badInventory = fresh.inventory();
        auto badProjection = fresh.projection();
        refusal.spoil (badInventory, badProjection);

        const auto result = editor->installProjectedInteraction (badInventory, badProjection);

        EXPECT_EQ (result.getErrorMessage(), refusal.message);
        // The pointer is compared and not just checked for null, so removing the old layer and
        // building another one would fail as well.
        EXPECT_EQ (layer(), installed);
        EXPECT_EQ (editor->getProjectedInput().getSavedInventory()["schema"], juce::var (1));
    }
}

TEST_F (ProjectedInputEditor, RebuildingTheArtboardReinstallsOnlyWithASavedProjection)
{
    struct Case
    {
        const char* what;
        std::function<void (ProjectedInputEditor&)> before;
        bool layerAfterwards;
    };
    // The three cases separate having a saved projection from having had one: after clearing, a
    // rebuild must behave as if nothing was ever installed.
    const Case cases[] = {
        { "installed", [] (ProjectedInputEditor& t) { t.installSkin(); }, true },
        { "installed then cleared", [] (ProjectedInputEditor& t) { t.installSkin(); t.editor->clearProjectedInteraction(); }, false },
        { "never installed", [] (ProjectedInputEditor&) {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        open (Editor::Layout::alternative);
        c.before (*this);
        // Kept only to compare addresses. The old artboard must not be used through it after the
        // rebuild.
        const auto* oldArtboard = &artboard();

        editor->rebuildArtboard();

        ASSERT_NE (&artboard(), oldArtboard);
        // Layer and popup anchor have to come and go together, because an anchor without its layer
        // would have nothing to measure from.
        EXPECT_EQ (layer() != nullptr, c.layerAfterwards);
        EXPECT_EQ (artboard().getEnvironment().popupAnchor != nullptr, c.layerAfterwards);
        if (layer() != nullptr)
        {
            EXPECT_EQ (layer()->getParentComponent(), &artboard());
            // The new layer resolves into the new artboard's live components.
            auto* newKnob = findVisibleParameterControl (artboard(), processor.getParameterTree());
            // The fixture's own knob pointer belonged to the old artboard, so the control is
            // searched for again before the hit is compared with it.
            const auto hit = layer()->hitAt (layer()->projectedBounds ("knob").getCentre());
            EXPECT_EQ (hit.target.component.getComponent(), newKnob);
            // Rules out a match in which both pointers are null.
            EXPECT_NE (newKnob, nullptr);
        }
        // Releases this case's editor before the next open() builds another on the same processor.
        editor.reset();
    }
}
} // namespace

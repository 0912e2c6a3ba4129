/*
 * Checks the buttons that show a lane's one-shot and open its panel. A selector gets the model
 * through the control environment and takes its caption and tooltip from the lane's preview when
 * refreshFromModel() is called, so tests change the model first and refresh afterwards. Opening a
 * panel places it in the window that holds the selector, and there it replaces a panel opened by
 * another selector.
 */
#include "OneShotFakeModel.h"

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Panels/OneShotPanel.h"
#include "UI/Panels/OneShotSelector.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::OneShotFakeModel;
using vornith::ui::OneShotPanel;
using vornith::ui::OneShotSelector;

// The first line of the file selector's tooltip. A loaded sample or a failed load adds a second
// line after a newline.
const juce::String fileTip { "Browse one-shots, or drop a WAV, AIFF or FLAC here" };

// Stands in for the editor window. The environment points to the model and the registry, and the
// selectors refer to the environment, so the selectors are declared last and thus destroyed first.
struct SelectorRig
{
    SelectorRig()
    {
        environment.model = &model;
        environment.registry = &registry;
        window.setSize (1210, 679);
    }

    /** A selector placed in the window, as the main page places it. */
    OneShotSelector& add (int lane, bool rootVariant)
    {
        // The selectors are held by pointer, so the references handed out stay valid when the
        // vector grows.
        selectors.push_back (std::make_unique<OneShotSelector> (environment, lane, rootVariant));
        window.addAndMakeVisible (*selectors.back());
        return *selectors.back();
    }

    OneShotFakeModel model;
    std::vector<vornith::ui::BoundControl*> registry;
    vornith::ui::ControlEnvironment environment;
    juce::Component window;
    std::vector<std::unique_ptr<OneShotSelector>> selectors;
};

// Lanes count from 0 but the component IDs from 1, so lane 0 is osc1. The root variant shows the
// root note, with 60 as C4 and 61 as C#4, while the file variant shows the load state and the
// name.
TEST (OneShotSelector, CaptionsFollowTheLanesPreview)
{
    SelectorRig rig;
    auto& root = rig.add (0, true);
    auto& file = rig.add (0, false);
    EXPECT_EQ (root.getComponentID(), "osc1.oneshot.root");
    EXPECT_EQ (file.getComponentID(), "osc1.oneshot.file");
    EXPECT_EQ (root.getButtonText(), "EDIT C4") << "note 60 without a sample";
    EXPECT_EQ (file.getButtonText(), "LOAD ONE-SHOT");

    rig.model.requestOneShotFile (0, "/tmp/kick.wav", {});
    root.refreshFromModel();
    file.refreshFromModel();
    EXPECT_EQ (file.getButtonText(), "LOADING...");

    // Puts a finished sample straight into the model, as if the load had completed.
    rig.model.previews[0] = OneShotFakeModel::sample ("kick", 61);
    root.refreshFromModel();
    file.refreshFromModel();
    EXPECT_EQ (root.getButtonText(), "EDIT C#4");
    EXPECT_EQ (file.getButtonText(), "kick");
    EXPECT_EQ (file.getTooltip(), fileTip + "\nkick (1.50 s)");
}

// A failed load must not lose the earlier sample's name: the caption goes back to "kick" and the
// reason goes into the tooltip. On a lane with no sample the caption falls back to the invitation
// to load one.
TEST (OneShotSelector, AFailedLoadRestoresTheCaptionAndExplainsInTheTooltip)
{
    SelectorRig rig;
    auto& file = rig.add (0, false);
    rig.model.previews[0] = OneShotFakeModel::sample ("kick");
    file.refreshFromModel();
    rig.model.requestOneShotFile (0, "/tmp/broken.wav", {});
    file.refreshFromModel();
    ASSERT_EQ (file.getButtonText(), "LOADING...");
    rig.model.fail (0, "That file is not a readable audio file.", {});
    file.refreshFromModel();
    EXPECT_EQ (file.getButtonText(), "kick");
    EXPECT_EQ (file.getTooltip(), fileTip + "\nThat file is not a readable audio file.");

    SelectorRig fresh;
    auto& empty = fresh.add (1, false);
    fresh.model.requestOneShotFile (1, "/tmp/broken.wav", {});
    empty.refreshFromModel();
    fresh.model.fail (1, "That file is not a readable audio file.", {});
    fresh.model.publishCopy (1, [] (quarmelo::test::OneShotPreview& p) { p.hasSample = false; });
    empty.refreshFromModel();
    EXPECT_EQ (empty.getButtonText(), "LOAD ONE-SHOT");
}

// The root variant opens the edit page, the file variant the browse page. The panel becomes a
// child of the window because JUCE clips children to their parent, and the selector is far too
// small to hold it.
TEST (OneShotSelector, OpensItsPanelOnTheRightPage)
{
    SelectorRig rig;
    rig.model.previews[0] = OneShotFakeModel::sample ("kick");
    auto& root = rig.add (0, true);
    auto& file = rig.add (0, false);
    root.openPanel();
    ASSERT_NE (root.panel(), nullptr);
    EXPECT_TRUE (root.panel()->isEditPage());
    EXPECT_EQ (root.panel()->getParentComponent(), &rig.window);
    EXPECT_TRUE (root.panel()->isAlwaysOnTop());
    file.openPanel();
    ASSERT_NE (file.panel(), nullptr);
    EXPECT_FALSE (file.panel()->isEditPage());
}

TEST (OneShotSelector, OnePanelPerEditorWindow)
{
    SelectorRig rig;
    auto& first = rig.add (0, false);
    auto& second = rig.add (1, false);
    first.openPanel();
    auto* firstPanel = first.panel();
    ASSERT_NE (firstPanel, nullptr);
    second.openPanel();
    // The first panel is still read here after the second has opened, so closing it has to hide
    // and detach it without destroying it at once.
    EXPECT_FALSE (firstPanel->isVisible());
    EXPECT_FALSE (firstPanel->isLive());
    EXPECT_TRUE (second.panel()->isVisible());
    EXPECT_TRUE (second.panel()->isLive());

    first.openPanel(); // opening again replaces its own panel
    EXPECT_NE (first.panel(), nullptr);
    EXPECT_TRUE (first.panel()->isLive());
    EXPECT_FALSE (second.panel()->isLive());
}

// Unlike a panel displaced by another, this one is removed altogether: panel() returns null and
// the window is left with the selector as its single child.
TEST (OneShotSelector, ASwitchedOffLaneClosesItsPanelAndOpensNothing)
{
    SelectorRig rig;
    auto& file = rig.add (2, false);
    file.openPanel();
    ASSERT_NE (file.panel(), nullptr);
    rig.model.setLaneOn (2, false);
    file.refreshFromModel();
    EXPECT_EQ (file.panel(), nullptr);
    EXPECT_EQ (rig.window.getNumChildComponents(), 1) << "the panel is gone from the window";
    file.openPanel();
    EXPECT_EQ (file.panel(), nullptr);

    rig.model.setLaneOn (2, true);
    file.refreshFromModel();
    EXPECT_EQ (file.panel(), nullptr) << "switching on again opens nothing until a click";
}

// Renders the button and compares brightness on a scale from 0 to 1. The glass must be more than
// 0.4 brighter than the darkest pixel, so this expects a dark caption on light glass: with glass
// at 0.7, some pixel has to be below 0.3.
TEST (OneShotSelector, CaptionIsReadableOnItsGlass)
{
    SelectorRig rig;
    rig.model.previews[0] = OneShotFakeModel::sample ("kick");
    auto& file = rig.add (0, false);
    file.setSize (120, 22);
    file.refreshFromModel();
    const auto picture = file.createComponentSnapshot (file.getLocalBounds(), true, 1.0f);
    float glass = 0.0f, darkest = 1.0f;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            darkest = std::min (darkest, picture.getPixelAt (x, y).getPerceivedBrightness());
    // A pixel near the left edge at half of the 22 pixel height, taken as the plain background.
    glass = picture.getPixelAt (4, 11).getPerceivedBrightness();
    EXPECT_GT (glass - darkest, 0.4f) << "the caption stands out from the glass behind it";
}

// A lane that is switched off still takes a drop, and the two files go out as one request. What
// makes a selector refuse is an environment without a model.
TEST (OneShotSelector, DropsWithoutModelAreRefused)
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("oneshot-selector-test", "", false);
    folder.createDirectory();
    juce::StringArray two;
    for (const char* name : { "a.wav", "b.flac" })
    {
        folder.getChildFile (name).replaceWithText ("x");
        two.add (folder.getChildFile (name).getFullPathName());
    }

    SelectorRig rig;
    rig.model.setLaneOn (0, false);
    auto& file = rig.add (0, false);
    EXPECT_TRUE (file.isInterestedInFileDrag (two)) << "the lane's switch is not consulted";
    file.filesDropped (two, 0, 0);
    ASSERT_EQ (rig.model.requestsOf (OneShotFakeModel::Kind::files).size(), 1u);

    // No model is set here, so the selector has to cope with a null one, both for the drag and for
    // its caption.
    vornith::ui::ControlEnvironment bare;
    OneShotSelector orphan (bare, 0, false);
    EXPECT_FALSE (orphan.isInterestedInFileDrag (two));
    EXPECT_EQ (orphan.getButtonText(), "LOAD ONE-SHOT");
    folder.deleteRecursively();
}
} // namespace

// The artwork status and the skin commands in the real editor: the status
// sits in the chrome band left of the page buttons at every window size,
// leaves the buttons and the page's top strip free and passes clicks on;
// the settings menu reaches the skin commands.

#include "EditorShellFixture.h"

#include "Plugin/Editor/EditorLayout.h"

namespace quarmelo::test
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

// Checks where the artwork status sits inside an opened editor, when it shows there, and that the
// settings button has its skin commands wired. Each test starts from an editor opened on its
// stored view and made visible. The tests then push a readiness (loading flag, ready flag, error
// text) through updateNativeSkinStatus by hand. They read the outcome from the status label, the
// chrome layout and the settings button.
struct SkinStatusInEditor : EditorShell
{
    void SetUp() override
    {
        open();
        editor->openStoredView();
        // Clicks are found only in a shown component.
        editor->setVisible (true);
    }

    juce::Rectangle<int> statusBounds() { return editor->getSkinStatus().label().getBounds(); }
};

TEST_F (SkinStatusInEditor, SitsInTheBandLeftOfThePageButtonsAtEverySize)
{
    struct Size
    {
        int width, height;
    };

    for (const auto size : { Size { 1210, 679 }, Size { 768, 431 }, Size { 2304, 1293 } })
    {
        const auto what = juce::String (size.width) + " x " + juce::String (size.height);
        editor->setSize (size.width, size.height);
        ASSERT_EQ (editor->getWidth(), size.width) << what;
        // The loading state is what puts the label on screen, so it is sent before the label's
        // visibility and bounds are read at this size.
        editor->updateNativeSkinStatus ({ true, false, {} });
        ASSERT_TRUE (editor->isProductionPageOpen()) << what;
        ASSERT_TRUE (editor->getSkinStatus().label().isVisible()) << what;

        const auto status = statusBounds();
        const auto& chrome = editor->getChrome().layout();
        // The page's top edge is mapped from design units to window pixels, so the limit follows
        // each window size. Only the y of the mapped point is used.
        const auto pageTop = layout::mainPagePointInWindow ({ 768.0f, (float) layout::shownY }, size.width, size.height).y;

        EXPECT_GE (status.getWidth(), 100) << what << ": room for the title";
        EXPECT_GE (status.getHeight(), 12) << what;
        EXPECT_GE (status.getX(), 0) << what;
        EXPECT_GE (status.getY(), 0) << what;
        EXPECT_LE (status.getBottom(), chrome.band.getBottom()) << what << ": inside the band";
        EXPECT_LE ((float) status.getBottom(), pageTop) << what << ": the page's top strip stays free";

        for (const auto& button : chrome.pageButtons)
            EXPECT_FALSE (status.intersects (button)) << what << ": covers a page button";

        EXPECT_FALSE (status.intersects (chrome.settings) || status.intersects (chrome.undo)
                      || status.intersects (chrome.lightCpu))
            << what;

        // getComponentAt returns the topmost component that accepts a click at the point. The
        // label is known to be visible there, so finding the band instead proves that clicks pass
        // through it.
        auto* clicked = editor->getComponentAt (status.getCentre());
        EXPECT_NE (clicked, &editor->getSkinStatus().label()) << what << ": the status takes no clicks";
        EXPECT_EQ (clicked, &editor->getChrome().band) << what;
    }
}

TEST_F (SkinStatusInEditor, HidesWithoutAProductionPageAndOverTheRoutingPage)
{
    editor->updateNativeSkinStatus ({ true, false, {} });
    EXPECT_TRUE (editor->getSkinStatus().label().isAnimating());

    // The animation was seen running above, so the later false values come from leaving the
    // production page and not from a status that never started.
    editor->runPageCommand (3);
    ASSERT_FALSE (editor->isProductionPageOpen());
    editor->updateNativeSkinStatus ({ true, false, {} });
    EXPECT_FALSE (editor->getSkinStatus().label().isVisible());
    EXPECT_FALSE (editor->getSkinStatus().label().isAnimating());
}

TEST_F (SkinStatusInEditor, TheSettingsMenuReachesTheSkinCommands)
{
    auto& menu = editor->getSettingsButton();
    // Only the presence of the handlers is checked; none of them is called here.
    EXPECT_TRUE (menu.refreshExpansionSkins != nullptr);
    EXPECT_TRUE (menu.installSkin != nullptr);
    EXPECT_TRUE (menu.requestSkinRemoval != nullptr);
    EXPECT_EQ (menu.getTooltip(), "Settings: skin, interface size and artwork status");

    editor->updateNativeSkinStatus ({ false, false, "Complete Synth and FX artwork is not installed for black-console" });
    EXPECT_EQ (menu.artworkStatus, "Complete Synth and FX artwork is not installed for black-console");
    EXPECT_FALSE (editor->getSkinStatus().label().isVisible()) << "an error puts nothing over the page";

    // The previous error is still in artworkStatus at this point, so the empty string also shows
    // that this message clears an older line.
    editor->updateNativeSkinStatus ({ false, false, "No installed artwork resource root" });
    EXPECT_EQ (menu.artworkStatus, "") << "an installation without skin artwork stays silent";
}
} // namespace
} // namespace quarmelo::test

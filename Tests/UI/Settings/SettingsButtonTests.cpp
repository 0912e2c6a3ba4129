// The settings button itself: how it presents itself, the popup colours it
// gives its menus, quick clicks while the expansion list refreshes, its web
// links, and its menu and results reaching the shared preferences.

#include "MenuOutline.h"
#include "SettingsFilesFixture.h"

#include "UI/Look/ProductionIcons.h"
#include "UI/SettingsMenu/BrowserLauncher.h"
#include "UI/SettingsMenu/SettingsMenuLinks.h"
#include "UI/SettingsMenu/SkinSettingsButton.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using vornith::skin::SkinPreference;
using vornith::skin::SkinSettingsButton;
using ScopePreference = vornith::ui::orbelisk::Preference;

/** Counts the menus it would show instead of showing them. */
class CountingButton : public SkinSettingsButton
{
public:
    using SkinSettingsButton::SkinSettingsButton;

    // The click and refresh logic still runs in full and ends here, so a test can count openings
    // without a popup window appearing.
    void showCurrentMenu() override { ++menusShown; }

    int menusShown = 0;
};

// Completions are held back in this fixture, so a test decides when a refresh ends relative to
// further clicks or the button's destruction.
class SettingsButton : public quarmelo::test::SettingsFilesFixture
{
protected:
    /** The refreshes started, each waiting for its completion. */
    std::vector<SkinSettingsButton::Completion> pendingRefreshes;

    // The lambda keeps a pointer to the fixture, so the button must not outlive it. Tests meet
    // this by making the button a local of the test body.
    void wireRefresh (SkinSettingsButton& button)
    {
        // Storing the completion instead of calling it leaves the refresh looking unfinished until
        // finishRefreshes runs.
        button.refreshExpansionSkins = [this] (SkinSettingsButton::Completion done)
        { pendingRefreshes.push_back (std::move (done)); };
    }

    void finishRefreshes()
    {
        // Completions run in the order their refreshes started. One that started another refresh
        // here would grow the vector during the loop and invalidate its iterators.
        for (auto& done : pendingRefreshes)
            done();

        // Without this, the second finishRefreshes of a test would run the completions of the
        // first round again.
        pendingRefreshes.clear();
    }
};

// No settings file is written first, so the skin id seen here is the fallback for a missing
// choice.
TEST_F (SettingsButton, PresentsItselfAsTheSettingsButton)
{
    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);

    EXPECT_EQ (button.getName(), "Settings");
    EXPECT_EQ (button.getComponentID(), "quarmelo.settings");
    EXPECT_EQ (button.getTitle(), "QUARMELO settings");
    EXPECT_EQ (button.getDescription(), "Choose a skin, visualizer or interface size");
    EXPECT_EQ (button.getTooltip(), "Settings");
    EXPECT_TRUE (button.getWantsKeyboardFocus());
    EXPECT_EQ (button.displayedSkinId, "silver-console");
    EXPECT_EQ (button.builtInAvailable, (std::array<bool, 3> { false, false, false }));
    // A link opener exists from construction, whereas the About action stays empty until an owner
    // supplies it.
    EXPECT_TRUE (static_cast<bool> (button.openUrl));
    EXPECT_FALSE (static_cast<bool> (button.showAbout));
}

TEST_F (SettingsButton, ItsMenusTakeTheChromeColoursAndTheAccentOfItsBuildTime)
{
    using vornith::skin::ActiveSkinPalette;
    // This is a copy: changing the accent has no effect on the process-wide palette until store is
    // called.
    auto palette = ActiveSkinPalette::storage().palette;
    const auto defaults = palette;
    palette.menuAccent = juce::Colour (0xff22aa44u);
    // The changed palette must be stored before the button is constructed, because the button
    // takes its accent at that moment.
    ActiveSkinPalette::store (palette, true);

    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);
    // Putting the defaults back before the checks does two jobs: it shows that the button kept the
    // accent it was built with, and it keeps the green from reaching later tests.
    ActiveSkinPalette::store (defaults, false);

    auto& look = button.getMenuLook();
    EXPECT_EQ (&button.getLookAndFeel(), &look);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff121211u));
    EXPECT_EQ (look.findColour (juce::PopupMenu::textColourId), juce::Colour (0xffdce0deu));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff22aa44u));
    // The highlighted row uses the same accent at 18 percent opacity, an alpha of about 46 out of
    // 255, so the fully opaque accent text stays readable on it.
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               juce::Colour (0xff22aa44u).withAlpha (0.18f));
}

TEST_F (SettingsButton, ShowsItsMenuBesideItselfAtTheChromeSize)
{
    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);
    const auto options = button.menuOptions();

    // Targeting the button is what makes the popup open next to it.
    EXPECT_EQ (options.getTargetComponent(), &button);
    EXPECT_EQ (options.getMinimumWidth(), 200);
    EXPECT_EQ (options.getStandardItemHeight(), 28);
}

// The button's own painting is compared pixel by pixel with a direct call to the icon painter, so
// the test needs no stored reference image.
TEST_F (SettingsButton, PaintsTheThreeLineIconInItsState)
{
    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);
    // The bounds, both images and the icon rectangle all have to be 30 by 24, or the pixels would
    // not line up.
    button.setBounds (0, 0, 30, 24);

    struct Case
    {
        bool enabled;
        bool down;
    };

    // The three cases are enabled at rest, enabled and pressed, and disabled at rest.
    for (const auto c : { Case { true, false }, Case { true, true }, Case { false, false } })
    {
        button.setEnabled (c.enabled);
        // Changing the enablement can make a JUCE button recompute its state, so the wanted state
        // is set afterwards.
        button.setState (c.down ? juce::Button::buttonDown : juce::Button::buttonNormal);

        // The image starts fully transparent, so any pixel with alpha above zero was painted by
        // the button.
        juce::Image painted (juce::Image::ARGB, 30, 24, true);
        {
            // The graphics context lives in its own scope so that drawing has ended before pixels
            // are read.
            juce::Graphics g (painted);
            button.paintEntireComponent (g, false);
        }

        juce::Image expected (juce::Image::ARGB, 30, 24, true);
        {
            juce::Graphics g (expected);
            vornith::ui::paintProductionIcon (g, { 0.0f, 0.0f, 30.0f, 24.0f }, vornith::ui::ProductionIcon::settings,
                                              c.enabled, false, c.down, false);
        }

        // Two blank images would also match, so the painted pixels are counted to prove that an
        // icon was drawn.
        int inked = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 30; ++x)
            {
                // The assertion stops at the first difference instead of reporting up to 720
                // pixels.
                ASSERT_EQ (painted.getPixelAt (x, y), expected.getPixelAt (x, y)) << x << ", " << y;
                inked += painted.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            }

        EXPECT_GT (inked, 0);
    }
}

// With no refresh function wired there is nothing to wait for, so the menu shows within openMenu
// itself and the request counter stays at zero.
TEST_F (SettingsButton, ShowsTheMenuAtOnceWithoutARefresh)
{
    SkinPreference skin (appearanceFile());
    CountingButton button (skin);

    button.openMenu();
    EXPECT_EQ (button.menusShown, 1);
    EXPECT_EQ (button.menuRequest, 0u);
}

TEST_F (SettingsButton, TwoQuickClicksShowOneMenu)
{
    SkinPreference skin (appearanceFile());
    CountingButton button (skin);
    wireRefresh (button);

    // triggerClick only posts the click as a message, so neither click is handled until the
    // messages are dispatched below.
    button.triggerClick();
    button.triggerClick();
    quarmelo::test::dispatchPendingMessages();
    EXPECT_EQ (button.menusShown, 0); // both wait for their refresh
    ASSERT_EQ (pendingRefreshes.size(), 2u);

    // Both completions run, yet only one may lead to a menu; otherwise a double click would stack
    // two popups.
    finishRefreshes();
    EXPECT_EQ (button.menusShown, 1);

    // Dropping the surplus completion must not block later openings: this third request has its
    // own completion and raises the count from 1 to 2.
    button.openMenu();
    finishRefreshes();
    EXPECT_EQ (button.menusShown, 2);
}

TEST_F (SettingsButton, ARefreshFinishingAfterTheButtonIsGoneShowsNothing)
{
    SkinPreference skin (appearanceFile());
    // Heap ownership lets the test destroy the button while its completion is still stored in the
    // fixture.
    auto button = std::make_unique<CountingButton> (skin);
    wireRefresh (*button);

    button->openMenu();
    button.reset();
    // The completion now outlives the button it came from, so it has to notice that and return
    // without using it.
    EXPECT_NO_FATAL_FAILURE (finishRefreshes());
}

TEST_F (SettingsButton, OpensItsTwoLinksThroughTheInjectedOpener)
{
    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);
    juce::StringArray opened;
    // The opener captures this by reference, so changing it later changes what the same opener
    // reports.
    bool opens = true;
    button.openUrl = [&] (const juce::URL& url)
    {
        opened.add (url.toString (true));
        return opens;
    };

    EXPECT_TRUE (button.openLinkForChoice (22));
    EXPECT_TRUE (button.openLinkForChoice (23));
    // Result 21 belongs to the presets folder item, so it is no link and the opener is not called.
    EXPECT_FALSE (button.openLinkForChoice (21));
    opens = false;
    // The opener's own failure is passed back to the caller. The call is still recorded, which is
    // why the download page appears twice in the expected list.
    EXPECT_FALSE (button.openLinkForChoice (22));

    using vornith::skin::SettingsMenuLinks;
    const auto download = SettingsMenuLinks::downloadPage().toString (true);
    EXPECT_EQ (opened, juce::StringArray (download, SettingsMenuLinks::expansionsPage().toString (true), download));
    EXPECT_TRUE (download.startsWith ("https://"));

    button.openUrl = nullptr;
    // Calling an empty std::function would throw, so a missing opener has to be reported as false
    // instead.
    EXPECT_FALSE (button.openLinkForChoice (22));
}

TEST_F (SettingsButton, LinkItemsAreEnabledWithTheirIdAndText)
{
    const auto item = SkinSettingsButton::linkItem (23, "Expansions");
    EXPECT_EQ (item.itemID, 23);
    EXPECT_EQ (item.text, "Expansions");
    EXPECT_TRUE (item.isEnabled);
    // The accent comes from the palette in force when the item is made, here the stored one.
    EXPECT_EQ (item.colour, vornith::skin::ActiveSkinPalette::storage().palette.menuAccent);
}

TEST_F (SettingsButton, TheBrowserLauncherRefusesAnythingButWebAddresses)
{
    // A local file, a script and a non-web transfer scheme are among the samples; a refusal shows
    // as false.
    for (const auto* address : { "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "" })
        EXPECT_FALSE (vornith::ui::BrowserLauncher::open (juce::URL (address))) << address;
}

TEST_F (SettingsButton, ItsMenuAndResultsReachTheSharedScopeView)
{
    // The shared scope view reads its file when its first holder appears, so the file has to be
    // written before the button or the pointer below exists.
    writeSetting (scopeFile(), "editor.visualizerId", "lissajous");
    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);
    juce::SharedResourcePointer<ScopePreference> scope;

    juce::StringArray ids;
    const auto menu = button.buildMenu (ids);
    EXPECT_EQ (quarmelo::test::menuOutline (quarmelo::test::subMenuTitled (menu, "Visualizer")),
               quarmelo::test::lines ({ "Waveform #40", "Lissajous #41 ticked", "Ribbon #42" }));

    // Visualizer results start at 40, so 40 selects view 0. The change is read through a separate
    // holder, which proves that the button uses the shared object.
    button.dispatchResult (40, ids);
    EXPECT_EQ (scope->getView(), 0);
}

TEST_F (SettingsButton, ItsSkinResultsReachTheEditorsPreference)
{
    SkinPreference skin (appearanceFile());
    SkinSettingsButton button (skin);
    vornith::skin::native::ExpansionSkinPackage alpha;
    alpha.id = "expansion.alpha-skin";
    alpha.name = "Alpha";
    button.expansionSkins = { alpha };
    // Only the third built-in skin has artwork, so result 3 can be chosen and result 2 cannot.
    button.builtInAvailable = { false, false, true };

    juce::StringArray ids;
    button.buildMenu (ids);
    ASSERT_EQ (ids, juce::StringArray ({ "expansion.alpha-skin" }));

    // Expansion results count from 6000, so 6000 picks entry 0 of the ids that buildMenu filled
    // in; the display name comes from the button's expansion list.
    button.dispatchResult (6000, ids);
    EXPECT_EQ (skin.getIdentifier(), "expansion.alpha-skin");
    EXPECT_EQ (skin.getExpansionDisplayName(), "Alpha");

    button.dispatchResult (2, ids); // ember walnut: no artwork
    EXPECT_EQ (skin.getIdentifier(), "expansion.alpha-skin");
    button.dispatchResult (3, ids);
    EXPECT_EQ (skin.getIdentifier(), "black-console");
}
} // namespace

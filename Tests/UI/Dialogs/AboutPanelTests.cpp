// The About overlay without a window: its layout at any size, what closes
// it, the credit link and what it paints. The default browser opener is
// checked with a stand-in opener on the search path, so no browser starts.

#include "SyntheticMouse.h"

#include "UI/Dialogs/AboutPanel.h"
#include "UI/Skin/ActiveSkinPalette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using vornith::ui::AboutPanel;

TEST (AboutLayout, TheCardScalesWithTheEditorDownToItsSmallestSize)
{
    struct Case
    {
        int width, height;
        float scale;
        juce::Rectangle<int> card, close;
    };
    // The expected positions fit halves taken in whole pixels: for a height of 1630 and a card of
    // 319 the top is 815 - 159 = 656. The close button sits 16 from the card's right and 14 from
    // its top, both scaled. At 150 wide the card shrinks from 147 to 150 - 24 = 126.
    for (const auto& c : {
             Case { 1016, 815, 1.0f, { 298, 273, 420, 268 }, { 672, 287, 30, 32 } },
             Case { 2032, 1630, 2.0f, { 596, 547, 840, 536 }, { 1344, 575, 60, 64 } },
             // Width decides when it is the tighter fit.
             Case { 1210, 1630, 1210.0f / 1016.0f, { 355, 656, 500, 319 }, { 800, 673, 36, 38 } },
             Case { 300, 200, 0.35f, { 77, 53, 147, 94 }, { 208, 58, 10, 11 } },
             // The card always leaves 12 pixels on each side.
             Case { 150, 815, 0.35f, { 12, 360, 126, 94 }, { 122, 365, 10, 11 } },
         })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        const auto layout = AboutPanel::layoutFor (c.width, c.height);
        EXPECT_FLOAT_EQ (layout.scale, c.scale);
        EXPECT_EQ (layout.card, c.card);
        EXPECT_EQ (layout.closeButton, c.close);
    }
}

TEST (AboutLayout, TheCreditLineIsCentredNearTheCardsFoot)
{
    // One size at scale 1 and one at the smallest scale, where rounding weighs most.
    for (const auto& size : { juce::Point<int> { 1016, 815 }, juce::Point<int> { 300, 200 } })
    {
        const auto layout = AboutPanel::layoutFor (size.x, size.y);
        const auto& prefix = layout.creditPrefix;
        const auto& link = layout.link;
        EXPECT_EQ (link.getX(), prefix.getRight()) << "the name follows the prefix";
        EXPECT_EQ (link.getY(), prefix.getY());
        EXPECT_EQ (link.getHeight(), prefix.getHeight());
        // At scale 0.35 the distance of 22 becomes 7.7 and rounds to 8, so the line ends at 147 -
        // 8 = 139.
        EXPECT_EQ (prefix.getBottom(), layout.card.getBottom() - juce::roundToInt (22.0f * layout.scale));
        // The prefix and the name together sit on the card's centre line
        // (the link's extra room for the underline aside).
        const float lineCentre = (float) prefix.getX() + (float) (link.getRight() - juce::roundToInt (4.0f * layout.scale) - prefix.getX()) / 2.0f;
        // The tolerance takes up the rounding of the two widths and of the card's own position.
        EXPECT_NEAR (lineCentre, layout.card.toFloat().getCentreX(), 1.5f);
        EXPECT_GT (prefix.getWidth(), link.getWidth());
    }
}

// Puts the panel, still closed, in an editor of the reference size, so the scale is 1 and the card
// covers x 298 to 718 and y 273 to 541. Closing and link opening are only recorded.
struct About : ::testing::Test
{
    About()
    {
        editor.setSize (1016, 815);
        // Adds the child without showing it, so a test sees the panel appear only through open().
        editor.addChildComponent (panel);
        panel.onClose = [this] { ++closes; };
        // Replaces the default opener, so a click on the link starts no process; true reports that
        // the address was opened.
        panel.openUrl = [this] (const juce::String& url)
        {
            opened.push_back (url);
            return true;
        };
    }

    juce::Component editor;
    // The blanks and the newline around the version must be gone from the version line.
    AboutPanel panel { "  1.2.0 \n" };
    int closes = 0;
    std::vector<juce::String> opened;
};

TEST_F (About, IsBuiltHiddenAsAnOverlayThatTakesClicks)
{
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.getComponentID(), "quarmelo.aboutPanel");
    EXPECT_EQ (panel.getName(), "About QUARMELO");
    EXPECT_EQ (panel.getTitle(), "About QUARMELO");
    EXPECT_EQ (panel.getVersionLine(), "VERSION 1.2.0");
    EXPECT_TRUE (panel.isAlwaysOnTop());
    // The editor shows through the dimmed area, so JUCE has to go on painting what lies behind the
    // panel.
    EXPECT_FALSE (panel.isOpaque());
    EXPECT_FALSE (panel.getWantsKeyboardFocus());
    EXPECT_TRUE (panel.isKeyboardFocusContainer());

    EXPECT_EQ (panel.getCloseButton().getComponentID(), "aboutClose");
    EXPECT_EQ (panel.getCloseButton().getName(), "Close");
    EXPECT_EQ (panel.getCloseButton().getTooltip(), "Close (Escape)");
    EXPECT_EQ (panel.getLinkButton().getComponentID(), "aboutDeveloperLink");
    EXPECT_EQ (panel.getLinkButton().getName(), AboutPanel::creditName);
    EXPECT_EQ (panel.getLinkButton().getTooltip(), "Open " + AboutPanel::creditAddress);
    EXPECT_EQ (panel.getLinkButton().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (About, OpensOverTheWholeEditorAndFollowsItsSize)
{
    panel.open();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (672, 287, 30, 32));
    EXPECT_EQ (panel.getLinkButton().getBounds(), panel.getLayout().link);

    // The panel is not opened again: a resize of its parent alone must lay it out anew.
    editor.setSize (300, 200);
    EXPECT_EQ (panel.getBounds(), editor.getLocalBounds());
    EXPECT_EQ (panel.getLayout().card, juce::Rectangle<int> (77, 53, 147, 94));
}

TEST_F (About, AClickOnTheDimmedAreaClosesItAndOneOnTheCardDoesNot)
{
    panel.open();
    quarmelo::test::SyntheticMouse mouse (panel);

    // This point lies inside the card, and the next one, at 20, 20, outside it.
    mouse.click ({ 400.0f, 300.0f });
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (closes, 0);

    mouse.click ({ 20.0f, 20.0f });
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (About, EscapeClosesItAndOtherKeysPassOn)
{
    panel.open();
    // Returning false lets JUCE offer the key to other components; true would swallow it.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (closes, 0);

    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (About, TheCloseButtonClosesItAndTheLinkOpensTheCreditsAddress)
{
    panel.open();
    // Presses and releases at the button's own centre through its mouse handlers, which is enough
    // for a click without a window.
    const auto clickButton = [] (juce::Button& button)
    {
        quarmelo::test::SyntheticMouse mouse (button);
        mouse.click (button.getLocalBounds().getCentre().toFloat());
    };

    clickButton (panel.getLinkButton());
    EXPECT_EQ (opened, std::vector<juce::String> { AboutPanel::creditAddress });
    EXPECT_TRUE (panel.isVisible());

    // Calling an empty std::function would throw, so the click has to check for one. The count
    // stays at the 1 from the click before.
    panel.openUrl = nullptr;
    clickButton (panel.getLinkButton());
    EXPECT_EQ (opened.size(), 1u);

    clickButton (panel.getCloseButton());
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (About, PaintsADimmedEditorUnderADarkCardWithTheVersionInTheAccent)
{
    const juce::Colour accent { 0xff20c0f0u };
    // The palette is shared by the whole process, so a copy is kept and stored back right after
    // painting, before the checks.
    const auto saved = vornith::skin::ActiveSkinPalette::storage();
    auto palette = saved.palette;
    palette.menuAccent = accent;
    vornith::skin::ActiveSkinPalette::store (palette, true);

    panel.open();
    // The picture starts transparent, so a pixel in the dimmed area holds exactly the black at
    // 0.28 alpha that was painted there.
    juce::Image picture (juce::Image::ARGB, 1016, 815, true);
    {
        juce::Graphics g (picture);
        panel.paintEntireComponent (g, false);
    }
    vornith::skin::ActiveSkinPalette::store (saved.palette, saved.fromExpansion);

    EXPECT_EQ (picture.getPixelAt (10, 10), juce::Colours::black.withAlpha (0.28f));
    EXPECT_EQ (picture.getPixelAt (310, 290), juce::Colour (0xff121211u));

    // The version line's band, 158..176 below the card's top, holds ink of
    // the accent's hue (blue over the neutral card), and the card elsewhere
    // none.
    const auto accentInkIn = [&picture] (int top, int bottom)
    {
        // The accent's blue exceeds its red by 0xd0, while in the card's colour the two are almost
        // equal. A margin of 0x40 therefore also counts soft glyph edges from about a third
        // coverage up.
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 298; x < 718; ++x)
                if (const auto p = picture.getPixelAt (x, y); p.getBlue() > p.getRed() + 0x40)
                    ++count;
        return count;
    };
    EXPECT_GT (accentInkIn (273 + 158, 273 + 176), 40);
    EXPECT_EQ (accentInkIn (273 + 64, 273 + 138), 0);

    // The divider runs across the card 62 above its foot.
    EXPECT_EQ (picture.getPixelAt (400, 273 + 268 - 62), juce::Colour (0xff363b3cu));
}

TEST (AboutBrowser, TheCreditOpensThroughTheOpenerAsOneArgumentWithNoShell)
{
    // Only the unique name is used; a folder is made under it to serve as the whole search path.
    const juce::TemporaryFile folderName;
    const auto bin = folderName.getFile();
    ASSERT_TRUE (bin.createDirectory());
    const auto record = bin.getChildFile ("arguments.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                             + record.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    // This file would appear if a shell expanded the command written into the address.
    const auto marker = bin.getChildFile ("ran");
    // Query values are escaped on the way; the path is handed on as written.
    const juce::String address = "https://example.com/'$(touch${IFS}" + marker.getFullPathName() + ")'`id`;";
    // openUrl is left as the constructor set it, since the default opener is what is tested here.
    AboutPanel panel ("1.2.0");

    // Copied into a String at once, because setenv may invalidate the pointer that getenv returns.
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    const bool started = panel.openUrl (address);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    ASSERT_TRUE (started);

    // The opener is a separate process, so its record is awaited for up to 200 x 10 ms, two
    // seconds.
    for (int i = 0; i < 200 && record.loadFileAsString().isEmpty(); ++i)
        juce::Thread::sleep (10);
    // The match covers the whole record: an address split into several arguments would give
    // several lines.
    EXPECT_EQ (record.loadFileAsString(), juce::URL (address).toString (true) + "\n");
    EXPECT_TRUE (record.loadFileAsString().contains ("$(touch")) << record.loadFileAsString();
    EXPECT_FALSE (marker.exists());
    // The folder holds files by now, and deleting it as a single file would not remove it.
    bin.deleteRecursively();
}
} // namespace

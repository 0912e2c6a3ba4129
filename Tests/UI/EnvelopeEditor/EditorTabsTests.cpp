// The dark editors' tab strip and text: where the tabs sit, which release
// selects which tab, that the owner may destroy the strip while it handles a
// choice, and how the two looks draw the chosen tab.

#include "ControlRig.h"
#include "SyntheticMouse.h"

#include "UI/Panels/EditorTabs.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::SyntheticMouse;
using vornith::ui044::EditorTabs;

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

TEST (EditorTabs, WithoutPlacedAreasTheTabsShareTheWidthWithAGap)
{
    ControlRig rig;
    EditorTabs tabs (rig.environment, { "1", "2", "3" }, {});
    tabs.setBounds (0, 0, 184, 26);

    const juce::Rectangle<int> expected[] { { 2, 0, 57, 26 }, { 63, 0, 57, 26 }, { 124, 0, 57, 26 } };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tabs.tabArea (i), expected[i]) << i;

    // A strip too narrow for its gaps gives empty tabs, never negative ones.
    tabs.setBounds (0, 0, 9, 26);
    EXPECT_EQ (tabs.tabArea (1), juce::Rectangle<int> (5, 0, 0, 26));
}

TEST (EditorTabs, PlacedAreasAreUsedWhereTheyExist)
{
    ControlRig rig;
    EditorTabs tabs (rig.environment, { "AMP", "FIL ENV" }, {});
    tabs.setBounds (0, 0, 244, 26);
    tabs.tabAreas = { { 0, 0, 116, 26 } };

    EXPECT_EQ (tabs.tabArea (0), juce::Rectangle<int> (0, 0, 116, 26));
    EXPECT_EQ (tabs.tabArea (1), juce::Rectangle<int> (124, 0, 118, 26)); // the even share
}

TEST (EditorTabs, AReleaseOverATabReportsItAndNeverSelectsByItself)
{
    ControlRig rig;
    std::vector<int> chosen;
    EditorTabs tabs (rig.environment, { "AMP", "FIL ENV" }, [&] (int i) { chosen.push_back (i); });
    tabs.setBounds (0, 0, 244, 26);
    tabs.tabAreas = { { 0, 0, 116, 26 }, { 128, 0, 116, 26 } };

    struct Case
    {
        juce::Point<float> release;
        bool enabled;
        std::vector<int> chosenAfter;
    };
    const Case cases[] {
        { { 20.0f, 10.0f }, true, { 0 } },
        { { 200.0f, 10.0f }, true, { 0, 1 } },
        { { 122.0f, 10.0f }, true, { 0, 1 } }, // the gap between the tabs
        { { 200.0f, 10.0f }, false, { 0, 1 } }, // disabled
    };
    for (const auto& c : cases)
    {
        tabs.setEnabled (c.enabled);
        SyntheticMouse mouse (tabs);
        mouse.press (c.release);
        mouse.release();
        EXPECT_EQ (chosen, c.chosenAfter);
        EXPECT_EQ (tabs.selected, 0);
    }

    tabs.setEnabled (true);
    tabs.onSelect = nullptr;
    SyntheticMouse (tabs).click ({ 200.0f, 10.0f }); // no handler: nothing to do
    EXPECT_EQ (chosen.size(), 2u);
}

TEST (EditorTabs, TheOwnerMayDestroyTheStripWhileItHandlesTheChoice)
{
    // Run under AddressSanitizer: the strip must not touch itself, nor the
    // handler it is running, once the handler has returned.
    ControlRig rig;
    int chosen = -1;
    auto tabs = std::make_unique<EditorTabs> (rig.environment, juce::StringArray { "ENV1", "ENV2" }, nullptr);
    tabs->onSelect = [&tabs, &chosen, captured = std::string (64, 'x')] (int i)
    {
        tabs.reset();
        chosen = i + (int) captured.size() - 64;
    };
    tabs->setBounds (0, 0, 120, 20);

    SyntheticMouse mouse (*tabs);
    mouse.press ({ 90.0f, 10.0f });
    tabs->mouseUp (mouse.event ({ 90.0f, 10.0f }, false));
    EXPECT_EQ (tabs, nullptr);
    EXPECT_EQ (chosen, 1);
}

TEST (EditorTabs, TheChosenTabIsUnderlinedInEachLook)
{
    ControlRig rig;
    EditorTabs tabs (rig.environment, { "ENV1", "ENV2" }, {});
    tabs.setBounds (0, 0, 240, 28);
    tabs.tabAreas = { { 0, 0, 116, 28 }, { 124, 0, 116, 28 } };

    // Light look: the underline at (x + 6, bottom - 3) of the chosen tab only.
    tabs.selected = 1;
    auto picture = snapshot (tabs);
    EXPECT_EQ (picture.getPixelAt (124 + 58, 25), juce::Colour (0xff646464u));
    EXPECT_NE (picture.getPixelAt (58, 25), juce::Colour (0xff646464u));

    // Dark look: the tab's own ground and the accent underline.
    juce::Component darkEditor;
    darkEditor.getProperties().set ("quarmelo.dark.editor", true);
    darkEditor.addChildComponent (tabs);
    tabs.selected = 0;
    picture = snapshot (tabs);
    EXPECT_EQ (picture.getPixelAt (58, 25), juce::Colour (0xffff6255u));
    EXPECT_EQ (picture.getPixelAt (124 + 58, 25), juce::Colour (0xff202222u));
    EXPECT_EQ (picture.getPixelAt (120, 14), juce::Colours::transparentBlack); // the gap stays clear
    darkEditor.removeChildComponent (&tabs);
}

TEST (EditorText, DrawsInTheEditorsInkInEitherFace)
{
    for (const bool artwork : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 160, 40, true);
        {
            juce::Graphics g (image);
            vornith::ui044::editorText (g, "ATTACK", { 0, 0, 160, 40 }, 20.0f, juce::Justification::centred, artwork,
                                        false);
        }
        int inked = 0;
        bool allInk = true;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x)
                if (const auto pixel = image.getPixelAt (x, y); pixel.getAlpha() == 255)
                {
                    ++inked;
                    allInk = allInk && pixel == juce::Colour (0xffeee9dfu);
                }
        EXPECT_GT (inked, 40) << artwork;
        EXPECT_TRUE (allInk) << artwork;
    }
}
} // namespace

// The About panel in the editor over the real processor: built hidden with
// the version, covering the window at any size.

#include "EditorShellFixture.h"

#include <gtest/gtest.h>

namespace
{
using AboutInTheEditor = quarmelo::test::EditorShell;

TEST_F (AboutInTheEditor, IsAHiddenChildWithTheVersionCoveringTheWindow)
{
    open();
    auto* panel = dynamic_cast<vornith::ui::AboutPanel*> (editor->findChildWithID ("quarmelo.aboutPanel"));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel, &editor->getAboutPanel());
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (panel->getVersionLine(), "VERSION 1.2.0");
    EXPECT_EQ (panel->getBounds(), editor->getLocalBounds());

    editor->setSize (1815, 1018);
    EXPECT_EQ (panel->getBounds(), editor->getLocalBounds());

    panel->open();
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1815, 1018));
}
} // namespace

// Whether a control shows in its window, answered for timers without a
// round trip to the X server on every call. Run under Xvfb (ctest label gui).

#include "UI/Controls/ShownInWindow.h"

#include <gtest/gtest.h>

namespace
{
using vornith::ui::ShownInWindow;

TEST (RealWindowShownInWindow, AgreesWithIsShowingAsTheWindowAndItsParentsChange)
{
    juce::Component window, panel, control;
    window.setBounds (50, 50, 200, 100);
    panel.setBounds (0, 0, 200, 100);
    control.setBounds (10, 10, 40, 20);
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (control);

    ShownInWindow shown;
    // Without a window nothing shows.
    EXPECT_FALSE (shown (control));
    EXPECT_EQ (shown (control), control.isShowing());

    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr) << "no window: run under an X server (xvfb-run)";
    EXPECT_TRUE (shown (control));
    EXPECT_EQ (shown (control), control.isShowing());

    // A hidden parent hides the control at once, not a second later.
    panel.setVisible (false);
    EXPECT_FALSE (shown (control));
    panel.setVisible (true);
    EXPECT_TRUE (shown (control));
    control.setVisible (false);
    EXPECT_FALSE (shown (control));
    control.setVisible (true);

    window.removeFromDesktop();
    EXPECT_FALSE (shown (control));
}
} // namespace

// The synth page in a real window on an X server: mouse input enters through
// the window's peer at design points, so JUCE itself finds the component
// under the pointer, counts the clicks and opens the menus as windows of
// their own. Run under Xvfb (ctest label gui).

#include "MessagePump.h"
#include "PageRig.h"

#include "UI/Pages/Main/MainPageGeometry.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using quarmelo::test::ControlRig;
using quarmelo::test::PageRig;
using quarmelo::test::RecordingModel;
using Kind = RecordingModel::Kind;

struct RealWindowMainPage : ::testing::Test
{
    RealWindowMainPage()
    {
        rig.page->addToDesktop (0);
        rig.page->setVisible (true);
        peer = rig.page->getPeer();
    }

    ~RealWindowMainPage() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        quarmelo::test::dispatchPendingMessages();
        rig.page->removeFromDesktop();
    }

    /** A mouse event through `target`'s window, `ms` after the test began. */
    void send (juce::ComponentPeer& target, juce::Point<float> at, juce::ModifierKeys mods, juce::int64 ms)
    {
        target.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 start + ms);
    }

    /** A press and release at a design point, `ms` after the test began. */
    void click (juce::ComponentPeer& target, juce::Point<float> at, juce::int64 ms)
    {
        send (target, at, none, ms);
        send (target, at, left, ms + 10);
        send (target, at, none, ms + 40);
        quarmelo::test::dispatchPendingMessages();
    }

    /** Runs timers and messages for about `ms` milliseconds. */
    static void pumpFor (int ms)
    {
        for (int waited = 0; waited < ms; waited += 20)
        {
            quarmelo::test::dispatchPendingMessages();
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        quarmelo::test::dispatchPendingMessages();
    }

    /** The centre of a control or special row's frame. */
    static juce::Point<float> centreOf (const char* sourceRef)
    {
        const auto centre = [] (const vornith::ui::r73::geometry::Frame& frame)
        { return juce::Point<float> ((float) frame.x + (float) frame.w / 2.0f, (float) frame.y + (float) frame.h / 2.0f); };
        for (const auto& row : vornith::ui::r73::geometry::controls)
            if (std::string_view (row.sourceRef) == sourceRef)
                return centre (row.frame);
        for (const auto& row : vornith::ui::r73::geometry::special)
            if (std::string_view (row.sourceRef) == sourceRef)
                return centre (row.frame);
        return {};
    }

    /** The popup menu window that is showing, if any. */
    juce::Component* openMenu() const
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != rig.page.get() && c->isShowing())
                return c;
        return nullptr;
    }

    /** Picks row `index` (top to bottom) of the open popup menu as a user
        would: move there, press, release. The menu follows the pointer and
        the button state on its own timer and ignores a release that comes
        too soon after it opened, so each step gets time to be seen. A virtual
        server has no real button to ask, so the button state the menu reads
        is set with each event. A menu that closes early (another window took
        the focus) fails the test instead of being sent to. */
    void chooseMenuRow (std::size_t index, std::size_t expectedRows)
    {
        const juce::Component::SafePointer<juce::Component> menu (openMenu());
        ASSERT_NE (menu, nullptr) << "no menu opened";
        auto* menuPeer = menu->getPeer();
        ASSERT_NE (menuPeer, nullptr);

        std::vector<juce::Component*> rows;
        for (auto* child : menu->getChildren())
            if (child->isVisible() && child->getHeight() >= 20)
                rows.push_back (child);
        std::sort (rows.begin(), rows.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });
        ASSERT_EQ (rows.size(), expectedRows);

        const auto at = rows[index]->getBounds().getCentre().toFloat();
        for (const auto& mods : { none, left, none })
        {
            pumpFor (200);
            ASSERT_NE (menu, nullptr) << "the menu closed before its item was chosen";
            juce::ModifierKeys::currentModifiers = mods;
            send (*menuPeer, at, mods, juce::Time::currentTimeMillis() - start);
        }
        pumpFor (200);
    }

    PageRig rig;
    juce::ComponentPeer* peer = nullptr;
    const juce::int64 start = juce::Time::currentTimeMillis();
    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys none {};
};

TEST_F (RealWindowMainPage, AKnobDraggedThroughTheWindowIsOneGesture)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    const auto macro = (int) ControlRig::control ("macro1.value");
    const auto at = centreOf ("KN-094");

    send (*peer, at, none, 0);
    send (*peer, at, left, 10);
    send (*peer, at.translated (0.0f, -30.0f), left, 30);
    send (*peer, at.translated (0.0f, -60.0f), left, 60);
    send (*peer, at.translated (0.0f, -60.0f), none, 90);
    quarmelo::test::dispatchPendingMessages();

    const auto& calls = rig.rig.model.calls;
    ASSERT_GE (calls.size(), 3u);
    EXPECT_EQ (calls.front(), RecordingModel::begin (macro));
    EXPECT_EQ (calls.back(), RecordingModel::end (macro));
    EXPECT_GT (calls[calls.size() - 2].value, 0.0f);
    EXPECT_EQ (rig.rig.model.openGestures(), 0);
}

TEST_F (RealWindowMainPage, AMenuItemClickedInItsOwnWindowSetsTheFilterMode)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    click (*peer, centreOf ("MENU-126"), 0);

    // The second row is "POLIVOKS LP".
    chooseMenuRow (1, 4);

    const auto mode = ControlRig::control ("filter.mode");
    EXPECT_NEAR (rig.rig.model.getNormalizedValue (mode), 0.5f, 1e-6f) << "POLIVOKS LP is mode 1 of 0..2";
    EXPECT_EQ (rig.rig.model.openGestures(), 0);
}

TEST_F (RealWindowMainPage, AKeyClickedThroughTheWindowPlaysItsNote)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    click (*peer, { 834.0f, 780.0f }, 0); // the white key C4 (813..855)

    std::vector<RecordingModel::Call> notes;
    for (const auto& call : rig.rig.model.calls)
        if (call.kind == Kind::noteOn || call.kind == Kind::noteOff)
            notes.push_back (call);
    ASSERT_EQ (notes.size(), 2u);
    EXPECT_EQ (notes[0].kind, Kind::noteOn);
    EXPECT_EQ (notes[0].target, 60);
    EXPECT_EQ (notes[1].kind, Kind::noteOff);
    EXPECT_EQ (notes[1].target, 60);
}

TEST_F (RealWindowMainPage, AnEnvelopeMenuItemClickedInItsOwnWindowSelectsTheBank)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    rig.recordCallbacks();
    click (*peer, centreOf ("BU-035"), 0);
    chooseMenuRow (1, 3); // FILTER ENV 1, 2 and 3

    EXPECT_EQ (rig.page->selectedEnvelopeBank(), 2);
    EXPECT_EQ (rig.heard, (std::vector<juce::String> { "envelopeBank 2" }));
}

TEST_F (RealWindowMainPage, TheExportButtonTakesASmallMoveAsAClickAndALongerOneAsADrag)
{
    ASSERT_NE (peer, nullptr) << "no window: run under an X server (xvfb-run)";
    rig.recordCallbacks();
    const auto export_ = centreOf ("MENU-020");

    // A button asks where the pointer really is, so the server's pointer is
    // moved along with each event.
    const auto at = [&] (juce::Point<float> point, juce::ModifierKeys mods, juce::int64 ms)
    {
        juce::Desktop::setMousePosition (rig.page->localPointToGlobal (point.roundToInt()));
        send (*peer, point, mods, ms);
    };
    const auto pressMoveRelease = [&] (juce::Point<float> by, juce::int64 ms)
    {
        at (export_, none, ms);
        at (export_, left, ms + 10);
        at (export_ + by, left, ms + 30);
        at (export_ + by, none, ms + 60);
        quarmelo::test::dispatchPendingMessages();
    };
    pressMoveRelease ({ 3.0f, 4.0f }, 0);
    EXPECT_EQ (rig.heard, (std::vector<juce::String> { "oneNote export" })) << "five pixels is still a click";

    rig.heard.clear();
    pressMoveRelease ({ 6.0f, 0.0f }, 1000);
    EXPECT_EQ (rig.heard, (std::vector<juce::String> { "oneNote drag-midi" }));
}
} // namespace

// The synth page on the real processor: each edit made on the page is one
// undo step, and Undo brings the value back.

#include "MessagePump.h"
#include "ProcessorRig.h"
#include "SyntheticMouse.h"

#include "UI/Controls/ChoiceSelector.h"
#include "UI/Pages/Main/MainPage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using quarmelo::test::SyntheticMouse;

// Google Test builds a fresh fixture for each TEST_F, so undo steps and values from one test never
// reach the other. The rig is a base class and the page a member: the processor and environment
// exist before the page is built and outlive it.
struct MainPageOnTheProcessor : ::testing::Test, quarmelo::test::ProcessorRig
{
    MainPageOnTheProcessor()
    {
        page = std::make_unique<vornith::ui::r73::MainPage> (environment);
        page->setVisible (true);
    }

    // Finds a widget by its source reference, which must exist on the page because the result is
    // dereferenced.
    juce::Component& widget (const char* sourceRef) const
    {
        auto* found = page->findSourceRef (sourceRef);
        jassert (found != nullptr);
        return *found;
    }

    std::unique_ptr<vornith::ui::r73::MainPage> page;
};

// The drag arrives as two moves between one press and one release. The undo test therefore also
// proves that several value changes in one gesture merge into a single step.
void drag (juce::Component& target, float dy)
{
    SyntheticMouse mouse (target);
    mouse.press ({ 10.0f, 10.0f });
    mouse.dragTo (0.0f, dy * 0.5f);
    mouse.dragTo (0.0f, dy);
    mouse.release();
}

void choose (juce::Component& target, int item)
{
    // A cast to a reference throws std::bad_cast if the widget is of another kind, so a wrong
    // table entry fails the test.
    auto& selector = dynamic_cast<vornith::ui::ChoiceSelector&> (target);
    selector.applyMenuResult (selector.menuState(), item);
}

TEST_F (MainPageOnTheProcessor, EachEditOnThePageIsOneUndoStep)
{
    struct Case
    {
        const char* sourceRef;
        const char* id;
        std::function<void (juce::Component&)> input;
    };
    const Case cases[] {
        { "KN-193", "filter.frequency", [] (auto& c) { drag (c, -40.0f); } },
        { "KN-094", "macro1.value", [] (auto& c) { drag (c, -60.0f); } },
        { "VAL-033", "osc1.octave", [] (auto& c) { drag (c, -80.0f); } },
        { "MENU-126", "filter.mode", [] (auto& c) { choose (c, 2); } },
        { "MENU-016", "lfo1.sync", [] (auto& c) { choose (c, 2); } },
        { "TAB-008", "osc2.mode", [] (auto& c) { choose (c, 2); } },
        { "BU-160", "osc3.filter", [] (auto& c) { SyntheticMouse (c).click ({ 5.0f, 5.0f }); } },
        { "KN-087", "amp.attack", [] (auto& c) { drag (c, -25.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sourceRef);
        // The previous case ended with an undo. Refreshing the page and draining the messages lets
        // its effects settle before the baselines are read.
        page->refreshFromModel();
        quarmelo::test::dispatchPendingMessages();
        const auto stepsBefore = undoSteps();
        const auto before = value (c.id);

        auto& target = widget (c.sourceRef);
        // Ties the source reference to the parameter before any input is made; otherwise the value
        // checks could watch a parameter the widget does not drive.
        ASSERT_EQ (target.getComponentID(), c.id);
        c.input (target);
        quarmelo::test::dispatchPendingMessages();

        EXPECT_NE (value (c.id), before) << "the edit changed nothing";
        // An assertion that stops the test, since without exactly one new step the undo below
        // would take back something else.
        ASSERT_EQ (undoSteps(), stepsBefore + 1);
        ASSERT_TRUE (processor->undoEdit());
        EXPECT_NEAR (value (c.id), before, 1e-6f);
    }
}

TEST_F (MainPageOnTheProcessor, KeysAndBankButtonsMakeNoUndoStep)
{
    quarmelo::test::dispatchPendingMessages();
    const auto stepsBefore = undoSteps();

    SyntheticMouse key (widget ("PAD-064"));
    key.press ({ 10.0f, 150.0f });
    key.release();
    // triggerClick posts its click as a message, so the bank changes only once the pending
    // messages are dispatched below.
    dynamic_cast<juce::Button&> (widget ("BU-166")).triggerClick();
    page->selectEnvelopeBank (3);
    quarmelo::test::dispatchPendingMessages();

    EXPECT_EQ (undoSteps(), stepsBefore);
    EXPECT_EQ (page->selectedLfoBank(), 2);
    // Banks count from zero: bank 3 picks the fourth control of the KN-087 row, aux.env.attack.
    EXPECT_EQ (page->findSourceRef ("KN-087")->getComponentID(), "aux.env.attack");
}
} // namespace

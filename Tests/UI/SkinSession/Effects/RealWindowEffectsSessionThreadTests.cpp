// The effects skin session's load and composition jobs on the effects pools
// against its 20 Hz tick, for ThreadSanitizer (scripts/test.sh runs
// RealWindowEffectsSessionThreads.* in its instrumented build, under
// xvfb-run): pedals dropped through the picture while the previous order's
// snapshot still loads, an LED and a selector changing on every round so
// compositions keep running, and sessions destroyed while their jobs run,
// each worker freed by its last job.

#include "EditorShellFixture.h"
#include "EffectsSessionOverEditor.h"
#include "PedalBoardInWindow.h"
#include "SessionOverEditor.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
using quarmelo::test::EffectsSessionOverEditor;
using quarmelo::test::GeneratedEffectsSkins;
using quarmelo::test::PointerDrag;
using quarmelo::test::runMessagesFor;
using quarmelo::test::runMessagesUntil;
using vornith::skin::SkinId;

struct RealWindowEffectsSessionThreads : quarmelo::test::ShownEditor
{
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<quarmelo::test::ScratchFolder>();
        skins = std::make_unique<GeneratedEffectsSkins> (scratch->child ("skins"), 0.25);
    }

    static void TearDownTestSuite()
    {
        skins.reset();
        scratch.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (skins->failure().isEmpty()) << skins->failure();
        ShownEditor::SetUp();
    }

    void TearDown() override
    {
        rig.reset();
        ShownEditor::TearDown();
    }

    /** Flips an LED's and a selector's parameters and plays a block, which
        publishes them to the board, so the next tick captures two displays
        afresh and posts a composition. */
    void changeDisplays (int round)
    {
        auto& tree = processor.getParameterTree();
        tree.getParameter ("delay.active")->setValueNotifyingHost (round % 2 == 0 ? 0.0f : 1.0f);
        tree.getParameter ("sat.type")->setValueNotifyingHost (round % 3 == 0 ? 0.0f : 1.0f);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    bool routable (std::uint8_t effect) const
    {
        try
        {
            rig->picturedGrip (effect);
            return true;
        }
        catch (const std::logic_error&)
        {
            return false;
        }
    }

    static std::unique_ptr<quarmelo::test::ScratchFolder> scratch;
    static std::unique_ptr<GeneratedEffectsSkins> skins;
    std::unique_ptr<EffectsSessionOverEditor> rig;
};
std::unique_ptr<quarmelo::test::ScratchFolder> RealWindowEffectsSessionThreads::scratch;
std::unique_ptr<GeneratedEffectsSkins> RealWindowEffectsSessionThreads::skins;

TEST_F (RealWindowEffectsSessionThreads, PedalsDroppedWhileSnapshotsLoadAndDisplaysCompose)
{
    for (const auto skin : { SkinId::silverConsole, SkinId::emberWalnut })
    {
        rig = std::make_unique<EffectsSessionOverEditor> (processor, *editor);
        ASSERT_TRUE (rig->load (skins->skin (skin)));
        ASSERT_TRUE (rig->session().status.loaded) << rig->session().status.error;

        const std::uint8_t effects[] = { 2, 3, 2, 0, 4, 1 };
        int round = 0;
        for (const auto effect : effects)
        {
            changeDisplays (round++);
            // One slot right, or left from the last slot; the drop's snapshot
            // starts loading and the next drop comes before it is adopted.
            const auto atEnd = rig->page().getOrder()[4] == effect;
            // Pedals the last drop moved take input again once the next tick
            // rebuilt the input layer for the live order.
            ASSERT_TRUE (runMessagesUntil ([this, effect] { return routable (effect); }, quarmelo::test::backgroundWorkBoundMs))
                << "the input layer was never rebuilt for the moved pedals";
            const auto to = rig->picturedGripMovedBy (effect, atEnd ? -260.0f : 260.0f);
            {
                PointerDrag drag (*editor, rig->picturedGrip (effect));
                drag.moveTo (to, 6);
                runMessagesFor (60);
            }
            runMessagesFor (30);
            EXPECT_EQ (processor.getRackOrder(), rig->page().getOrder());
        }

        ASSERT_TRUE (rig->waitUntilSettled());
        auto& session = rig->session();
        EXPECT_TRUE (session.status.error.isEmpty()) << session.status.error;
        EXPECT_TRUE (session.package->hasDestinations (session.modulePositions()));
        runMessagesFor (300);
        const auto metrics = session.contentMetrics();
        EXPECT_GT (metrics[0], 0u) << "no composition was posted";
        EXPECT_GT (metrics[3], 0u) << "no composition came back";
        rig.reset();
    }
}

TEST_F (RealWindowEffectsSessionThreads, SessionsDestroyedWhileTheirJobsRunFreeTheirWorkers)
{
    for (int round = 0; round < 6; ++round)
    {
        rig = std::make_unique<EffectsSessionOverEditor> (processor, *editor);
        std::weak_ptr<const EffectsSessionOverEditor::Session::Worker> worker = rig->session().sharedWorker();
        if (round % 2 == 0)
        {
            // Mid-load: a cold load of the board.
            rig->startLoad (skins->skin (round % 4 == 0 ? SkinId::silverConsole : SkinId::emberWalnut));
            runMessagesFor (5 * round);
        }
        else
        {
            // Mid-composition: a mounted board whose displays just changed.
            ASSERT_TRUE (rig->load (skins->skin (SkinId::blackConsole)));
            changeDisplays (round);
            runMessagesFor (60);
        }
        rig.reset();
        EXPECT_TRUE (runMessagesUntil ([&worker] { return worker.expired(); }, quarmelo::test::backgroundWorkBoundMs))
            << "a job kept its worker after the session went";
    }

    rig = std::make_unique<EffectsSessionOverEditor> (processor, *editor);
    ASSERT_TRUE (rig->load (skins->skin (SkinId::silverConsole))) << "the pools no longer run loads";
    EXPECT_TRUE (rig->session().status.loaded) << rig->session().status.error;
}
} // namespace

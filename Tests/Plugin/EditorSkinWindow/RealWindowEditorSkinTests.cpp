// The editor's skins in a real window over the real processor: the built-in
// skins are drawn by the project's own generator at reduced scale into a skin
// root of the test's own, and the editor mounts them over the synth page and
// the pedal board as a musician opens them. What the tests look at is the
// editor's own component tree (the skin sessions it holds and the packages
// they show) and the skin state's record of warm mounts.

#include "ComponentById.h"
#include "EditorShellFixture.h"
#include "MessagePump.h"
#include "ProgramSkins.h"

#include "UI/Preferences/SkinPreference.h"
#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"
#include "UI/SkinSession/NativeSkinSession.h"

#include <memory>

namespace
{
namespace native = vornith::skin::native;
using quarmelo::test::componentsOf;
using quarmelo::test::dispatchMessagesUntil;

constexpr int skinLoadTimeoutMs = 30000;

bool mainReady (native::NativeSkinSession& session)
{
    return session.status().loaded && session.interactionLayer() != nullptr && session.status().error.isEmpty();
}

bool effectsReady (native::NativeEffectsSkinSession& session)
{
    return session.status.loaded && session.package != nullptr && session.status.error.isEmpty();
}

struct RealWindowEditorSkins : quarmelo::test::EditorShell
{
    void SetUp() override
    {
        ASSERT_TRUE (quarmelo::test::ProgramSkins::get().written()) << quarmelo::test::ProgramSkins::get().output();
        preference->setIdentifier ("silver-console", {});
        processor.prepareToPlay (48000.0, 256);
        openInWindow();
    }

    void TearDown() override
    {
        closeWindow();
        processor.releaseResources();
    }

    void openInWindow()
    {
        open();
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (artboard().isShowing()) << "no window: run under an X server (xvfb-run)";
    }

    void closeWindow()
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
    }

    std::vector<native::NativeSkinSession*> mainSessions() { return componentsOf<native::NativeSkinSession> (*editor); }
    std::vector<native::NativeEffectsSkinSession*> effectsSessions()
    {
        return componentsOf<native::NativeEffectsSkinSession> (*editor);
    }

    /** The synth page's session once it shows its skin; null when it never does. */
    native::NativeSkinSession* readyMainSession()
    {
        const bool ready = dispatchMessagesUntil ([this]
        {
            const auto sessions = mainSessions();
            return sessions.size() == 1 && mainReady (*sessions.front());
        }, skinLoadTimeoutMs);
        return ready ? mainSessions().front() : nullptr;
    }

    juce::SharedResourcePointer<vornith::skin::SkinPreference> preference;
};

TEST_F (RealWindowEditorSkins, ThePedalBoardOpenedAfterTheMainPageReplacesItsSessionNeverAddsOne)
{
    ASSERT_NE (readyMainSession(), nullptr) << "the synth page never showed under silver-console";

    editor->runPageCommand (1);
    int mostSessions = 0;
    const bool effectsShown = dispatchMessagesUntil ([&]
    {
        const auto effects = effectsSessions();
        mostSessions = std::max (mostSessions, (int) (effects.size() + mainSessions().size()));
        return effects.size() == 1 && effectsReady (*effects.front());
    }, skinLoadTimeoutMs);
    EXPECT_TRUE (effectsShown) << "the pedal board never showed under silver-console";
    EXPECT_EQ (mostSessions, 1);
    EXPECT_TRUE (mainSessions().empty());

    // A page without a skin holds no session at all.
    editor->runPageCommand (3);
    EXPECT_TRUE (mainSessions().empty());
    EXPECT_TRUE (effectsSessions().empty());
}

TEST_F (RealWindowEditorSkins, AReopenedEditorShowsTheKeptArtOfTheSameSelectionWithoutDecodingIt)
{
    auto* first = readyMainSession();
    ASSERT_NE (first, nullptr) << "the synth page never showed under silver-console";
    const std::weak_ptr<const native::Package> shown = first->skinSurface().installedPackage();
    ASSERT_FALSE (shown.expired());

    closeWindow();
    openInWindow();
    // Opening the page already started the load from the adopted art, before
    // any reload could answer: a warm mount of the family shown before.
    const auto& state = editor->getSkins().state();
    EXPECT_EQ (state.warmMountCount, 1u);
    EXPECT_EQ (state.pending.family, "silver-console");

    auto* second = readyMainSession();
    ASSERT_NE (second, nullptr) << "the reopened synth page never showed under silver-console";
    // The very package the first editor showed, kept across the close.
    EXPECT_EQ (second->skinSurface().installedPackage(), shown.lock());
}

TEST_F (RealWindowEditorSkins, AReopenedEditorWithAnotherSelectionReleasesTheKeptArt)
{
    auto* first = readyMainSession();
    ASSERT_NE (first, nullptr) << "the synth page never showed under silver-console";
    const std::weak_ptr<const native::Package> silver = first->skinSurface().installedPackage();

    closeWindow();
    preference->setIdentifier ("black-console", {});
    openInWindow();
    auto* second = readyMainSession();
    ASSERT_NE (second, nullptr) << "the reopened synth page never showed under black-console";
    EXPECT_NE (second->skinSurface().installedPackage(), silver.lock());

    // Nothing keeps the silver console's pictures once the black console
    // shows: not the process's kept art, not the editor's caches.
    EXPECT_TRUE (dispatchMessagesUntil ([&silver] { return silver.expired(); }, quarmelo::test::backgroundWorkBoundMs));
}
} // namespace

// The editor's skins with nothing stood in: the real reload job on its pool
// over a skin root generated at test time, and the real sessions.

#include "GeneratedSkinRoot.h"
#include "MenuOutline.h"
#include "MessagePump.h"
#include "TestFolders.h"

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/EditorLayout.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Skin/RetainedSkinArt.h"
#include "UI/Preferences/SkinPreference.h"

#include <gtest/gtest.h>

namespace quarmelo::test
{
/** Only "silver-console" is installed, in the test's own skin root. */
struct EditorSkinsEndToEnd : ::testing::Test
{
    // The body runs after the members below are built, so the scratch skin root and its
    // environment variable already exist. Retained art belongs to the process, and clearing it
    // here keeps the first page from mounting what another test showed.
    EditorSkinsEndToEnd()
    {
        vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
        vornith::skin::RetainedSkinArt::clear();
    }

    ~EditorSkinsEndToEnd() override
    {
        // The editor must go first: art it has shown can outlive it as retained art, so clearing
        // before the reset could leave some behind for the next test.
        editor.reset();
        vornith::skin::RetainedSkinArt::clear();
    }

    void openEditor()
    {
        editor.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    bool reloadSettled()
    {
        // Loading covers both the reload job and the session's own load, so true means that the
        // road has ended, in success or refusal. False means it was still running after 30
        // seconds.
        return dispatchMessagesUntil ([this]
        {
            const auto readiness = editor->getNativeSkinReadiness();
            return ! readiness.loading;
        }, 30000);
    }

    // Declaration order matters. The folder comes first, the skins are generated inside it, and
    // the variable is set before the processor exists. Destruction runs backwards, so the variable
    // stays set until editor and processor are gone.
    ScratchFolder scratch;
    GeneratedSkinRoot root { scratch.child ("skins") };
    ScopedEnvironment skinRoot { "QUARMELO_SKIN_ROOT", scratch.child ("skins").getFullPathName().toRawUTF8() };
    VornithAudioProcessor processor;
    std::unique_ptr<VornithAudioProcessorEditor> editor;
};

TEST_F (EditorSkinsEndToEnd, BlackConsoleChosenWithOnlySilverInstalledLoadsSilverAndKeepsTheChoice)
{
    // Chosen before the editor opens: its first reload is asked for it.
    const juce::SharedResourcePointer<vornith::skin::SkinPreference> preference;
    preference->setIdentifierForSession ("black-console");
    openEditor();
    ASSERT_NE (editor->getArtboard().getMainPage(), nullptr);
    ASSERT_TRUE (reloadSettled());

    const auto& state = editor->getSkins().state();
    const auto& menu = editor->getSettingsButton();
    // The reload falls back to the one installed family, while the selected identifier checked
    // below still names the black console.
    EXPECT_EQ (state.pending.family, "silver-console");
    EXPECT_TRUE (state.pending.manifest.startsWith (root.silverConsole().getFullPathName()));
    EXPECT_EQ (menu.builtInAvailable, (std::array<bool, 3> { true, false, false }));
    EXPECT_EQ (menu.displayedSkinId, "silver-console");
    EXPECT_EQ (editor->getSelectedSkinIdentifier(), "black-console");

    juce::StringArray ids;
    const auto built = editor->getSettingsButton().buildMenu (ids);
    // The tick follows the skin that is displayed, not the choice, so silver is ticked although
    // black-console is selected.
    const auto* silver = findMenuItem (subMenuTitled (built, "Skin"), "Zivare Viduvor");
    ASSERT_NE (silver, nullptr);
    EXPECT_TRUE (silver->isTicked);
}

// The generated root's pictures are tiny and drawn to no live page: the real
// sessions load them and refuse them. That road must leave the page usable.
TEST_F (EditorSkinsEndToEnd, ArtTheSessionRefusesLeavesThePageInVectorModeAndKeepsNothing)
{
    for (const bool effects : { false, true })
    {
        SCOPED_TRACE (effects ? "pedal board" : "main page");
        openEditor();
        // A new editor already has its main page open, so only the pedal board needs a page change
        // before the wait.
        if (effects)
            editor->openProductionEffects();
        ASSERT_TRUE (reloadSettled());

        const auto readiness = editor->getNativeSkinReadiness();
        const auto& state = editor->getSkins().state();
        // An error here together with an empty skinStatusText places the failure in the session
        // rather than in the reload.
        EXPECT_FALSE (readiness.ready);
        EXPECT_TRUE (readiness.error.isNotEmpty());
        EXPECT_TRUE (state.skinStatusText.isEmpty()) << "the reload itself succeeded";
        EXPECT_EQ (state.pending.family, "silver-console");
        EXPECT_TRUE (state.displayedSkinFamily.isEmpty());

        auto& artboard = editor->getArtboard();
        juce::Component* page = effects ? static_cast<juce::Component*> (artboard.getEffectsPage())
                                        : static_cast<juce::Component*> (artboard.getMainPage());
        ASSERT_NE (page, nullptr);
        EXPECT_EQ (page->getTransform(), vornith::plugin::editorlayout::mainPageUnderBand());
        EXPECT_EQ (page->getAlpha(), 1.0f) << "the vector page is not covered";
        // Adopting yields an entry with an empty family when nothing is retained, which shows that
        // refused art was not kept for a later editor.
        EXPECT_TRUE (vornith::skin::RetainedSkinArt::adopt ("silver-console").family.isEmpty());
        editor.reset();
    }
}
} // namespace quarmelo::test

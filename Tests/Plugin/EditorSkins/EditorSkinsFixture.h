#pragma once

// The real processor and editor with the fakes of FakeSkinServices in the
// skin state's services: pages open and close as in a host, while the test
// answers the reloads and says what each session reports.

#include "FakeSkinServices.h"
#include "MessagePump.h"

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Skin/ActiveSkinPalette.h"
#include "UI/Skin/RetainedSkinArt.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarmelo::test
{
struct EditorSkinsFixture : ::testing::Test
{
    using Package = vornith::skin::native::Package;
    using EffectsPackage = vornith::skin::native::EffectsSkinPackage;

    EditorSkinsFixture() { forgetProcessState(); }

    ~EditorSkinsFixture() override
    {
        editor.reset();
        forgetProcessState();
    }

    /** Retained art and the palette slot are the process's; no test leaves
        them to the next. */
    static void forgetProcessState()
    {
        vornith::skin::RetainedSkinArt::clear();
        vornith::skin::ActiveSkinPalette::storage() = {};
    }

    /** A new editor over the processor as a host makes it, its skins on the
        fakes before any page opens; no page is open yet. */
    void openEditor()
    {
        editor = std::make_unique<VornithAudioProcessorEditor> (processor);
        editor->getSkins().useServices (fakes.services());
        editor->setPreviewUiModel (&processor);
    }

    /** Destroys the editor and starts again with fresh fakes. */
    void reopenFresh()
    {
        editor.reset();
        fakes = {};
        forgetProcessState();
        openEditor();
    }

    void openMain() { editor->openProductionPanel(); }
    void openEffects() { editor->openProductionEffects(); }

    /** Makes the identifier current for this session and lets the editor hear of it. */
    void select (const juce::String& id)
    {
        editor->setSelectedSkinIdentifier (id, false);
        dispatchPendingMessages();
    }

    vornith::plugin::EditorSkins& skins() { return editor->getSkins(); }
    const vornith::plugin::EditorSkinState& state() { return skins().state(); }
    vornith::skin::SkinSettingsButton& menu() { return editor->getSettingsButton(); }
    FakeMainSession* mainSession() { return dynamic_cast<FakeMainSession*> (skins().mainSession()); }
    FakeEffectsSession* effectsSession() { return dynamic_cast<FakeEffectsSession*> (skins().effectsSession()); }

    HeldReload& latestReload()
    {
        if (fakes.reloads.empty())
            throw std::logic_error ("no reload was started");
        return fakes.reloads.back();
    }

    /** Answers the latest reload with `family` resolved. */
    void answerWith (const juce::String& family) { latestReload().answer (latestReload().success (family)); }

    /** Opens the main page and shows `package` as `family`'s art. */
    void showOnMain (const juce::String& family, std::shared_ptr<const Package> package)
    {
        openMain();
        answerWith (family);
        mainSession()->finish (std::move (package));
    }

    VornithAudioProcessor processor;
    FakeSkinServices fakes;
    std::unique_ptr<VornithAudioProcessorEditor> editor;
};
} // namespace quarmelo::test

/*
 * Gives the editor tests a real processor and an editor created through createEditor, so that a
 * test sets the processor up, calls open() and then reads both sides. The accessors look up the
 * current artboard, page and view word on every call, so they follow page switches and later
 * writes. A view has to be stored before open(), since it is restored during opening. The windowed
 * variant opens in its own set-up and needs a display.
 */
#pragma once

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "State/Parameters/ParameterTables.h"
#include "State/ViewState.h"
#include "UI/Pages/Main/MainPage.h"

#include "EditHistoryInspector.h"
#include "ViewRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarmelo::test
{
/** The real processor with its editor, opened as a host opens it. */
struct EditorShell : ::testing::Test
{
    // The editor works on the processor and must be destroyed while that still exists.
    ~EditorShell() override { editor.reset(); }

    void open()
    {
        // An editor of another class would make the cast null. The assertion then leaves only
        // open(), not the test that called it.
        editor.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
    }

    VornithAudioProcessorEditor::Artboard& artboard() { return editor->getArtboard(); }
    vornith::ui::r73::MainPage& page()
    {
        auto* p = artboard().getMainPage();
        EXPECT_NE (p, nullptr);
        return *p;
    }
    vornith::state::ViewState view() const
    {
        return vornith::state::ViewState::fromViewWord (processor.getViewStateWord());
    }
    std::uint32_t arpWord() { return processor.arpeggiatorSettingsWord().load(); }
    std::size_t undoSteps() { return vornith::state::EditHistoryInspector::undoList (processor.getEditHistory()).size(); }

    VornithAudioProcessor processor;
    std::unique_ptr<VornithAudioProcessorEditor> editor;
};

/** The control of a parameter id. */
inline vornith::preview::Control controlFor (std::string_view id)
{
    for (std::size_t i = 0; i < vornith::preview::controlIds.size(); ++i)
        if (vornith::preview::controlIds[i] == id)
            return vornith::preview::controlAt (i);
    // ADD_FAILURE records the failure but does not return, so the function still has to hand back
    // a control.
    ADD_FAILURE() << "no control " << id;
    return vornith::preview::controlAt (vornith::preview::controlCount);
}

/** The editor shown in a window of its own on the X server (tests named
    RealWindow*, run under xvfb-run). */
struct ShownEditor : EditorShell
{
    void SetUp() override
    {
        processor.prepareToPlay (48000.0, 256);
        open();
        editor->addToDesktop (0);
        editor->setVisible (true);
        ASSERT_TRUE (artboard().isShowing()) << "no window: run under an X server (xvfb-run)";
    }

    void TearDown() override
    {
        // The pointer is null if opening failed or the test closed the editor itself. The editor
        // goes before the processor's resources are released.
        if (editor != nullptr)
            editor->removeFromDesktop();
        editor.reset();
        processor.releaseResources();
    }
};
} // namespace quarmelo::test

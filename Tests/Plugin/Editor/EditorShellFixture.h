#pragma once

#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "State/Parameters/ParameterTables.h"
#include "State/ViewState.h"
#include "UI/Pages/Main/MainPage.h"

#include "EditHistoryInspector.h"

#include <gtest/gtest.h>

#include <memory>

namespace quarmelo::test
{
/** The real processor with its editor, opened as a host opens it. */
struct EditorShell : ::testing::Test
{
    ~EditorShell() override { editor.reset(); }

    void open()
    {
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
    ADD_FAILURE() << "no control " << id;
    return vornith::preview::controlAt (vornith::preview::controlCount);
}

/** A view word, which must be valid. */
inline std::uint32_t viewWord (int page, int envelope, int lfo, int width, bool pattern = true, bool sound = false)
{
    vornith::state::ViewState v;
    v.page = page;
    v.envelopeBank = envelope;
    v.lfoBank = lfo;
    v.editorWidth = width;
    v.randomizePattern = pattern;
    v.randomizeSound = sound;
    return v.toViewWord().value();
}
} // namespace quarmelo::test

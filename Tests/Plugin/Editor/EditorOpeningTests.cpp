// The editor as a host opens it over the real processor: stored width and
// page, the chrome, the view word it writes back.

#include "EditorShellFixture.h"

namespace
{
using quarmelo::test::EditorShell;
using quarmelo::test::viewWord;

TEST_F (EditorShell, CreateEditorOpensTheMainPageAtThePreferredWidth)
{
    open();
    EXPECT_TRUE (editor->isProductionMode());
    EXPECT_EQ (editor->getWidth(), 1210);
    EXPECT_EQ (editor->getHeight(), 679);
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_TRUE (editor->getChrome().pageButtons[0].getToggleState());
    EXPECT_EQ (editor->getChrome().undo.getBounds(), juce::Rectangle<int> (1100, 9, 30, 30));
    EXPECT_EQ (editor->getChrome().band.getBounds(), juce::Rectangle<int> (0, 0, 1210, 49));
    EXPECT_EQ (editor->getChrome().lightCpu.getX(), 922);
    // The default view stays as it is: width unset, page 0.
    EXPECT_EQ (processor.getViewStateWord(), vornith::state::ViewState::defaultViewWord);
}

TEST_F (EditorShell, TheStoredWidthIsRestored)
{
    processor.setViewStateWord (viewWord (0, 3, 2, 1512, true, true));
    open();
    EXPECT_EQ (editor->getWidth(), 1512);
    EXPECT_EQ (editor->getHeight(), 848);
    EXPECT_EQ (page().selectedEnvelopeBank(), 3);
    EXPECT_EQ (page().selectedLfoBank(), 2);
    EXPECT_EQ (artboard().getLfoPanel().getSelectedLfo(), 2);
    EXPECT_EQ (processor.getViewStateWord(), viewWord (0, 3, 2, 1512, true, true));
}

TEST_F (EditorShell, InvalidViewWordsOpenTheMainPageAtThePreferredWidth)
{
    for (std::uint32_t word : { 128u | 3u << 5, 128u | 6u << 2, 128u | 500u << 9, 1u | 1512u << 9 })
    {
        processor.setViewStateWord (word);
        open();
        EXPECT_EQ (editor->getWidth(), 1210) << word;
        EXPECT_TRUE (artboard().isMainPageOpen()) << word;
        EXPECT_EQ (processor.getViewStateWord(), vornith::state::ViewState::defaultViewWord) << word;
        editor.reset();
    }
}

TEST_F (EditorShell, EachStoredPageReopensItsOwnPage)
{
    struct Case { int storedPage; bool main, effects, matrix, routing; };
    for (const auto& c : { Case { 1, false, true, false, false }, Case { 2, false, false, true, false },
                           Case { 3, false, false, false, true } })
    {
        processor.setViewStateWord (viewWord (c.storedPage, 0, 0, 0));
        open();
        EXPECT_EQ (artboard().isMainPageOpen(), c.main) << c.storedPage;
        EXPECT_EQ (artboard().isEffectsPageOpen(), c.effects) << c.storedPage;
        EXPECT_EQ (artboard().isMatrixPageOpen(), c.matrix) << c.storedPage;
        EXPECT_EQ (artboard().isRoutingPageOpen(), c.routing) << c.storedPage;
        EXPECT_EQ (view().page, c.storedPage) << c.storedPage;
        editor.reset();
    }
}

TEST_F (EditorShell, AnOffAspectHostResizeNeverChangesTheStoredWidth)
{
    processor.setViewStateWord (viewWord (0, 0, 0, 1512));
    open();
    editor->setBounds (0, 0, 1400, 900);
    EXPECT_EQ (view().editorWidth, 1512);

    // A resize that keeps the aspect is stored.
    editor->setBounds (0, 0, 2304, 1293);
    EXPECT_EQ (view().editorWidth, 2304);
}

TEST_F (EditorShell, TheArtboardShowsTheDesignRegionScaledIntoTheWindow)
{
    open();
    const auto topLeft = juce::Point<float> (96.0f, 68.0f).transformedBy (artboard().getTransform());
    EXPECT_NEAR (topLeft.x, 0.0f, 0.01f);
    EXPECT_NEAR (topLeft.y, 0.088f, 0.01f);
    EXPECT_EQ (artboard().getMenuLayer().getBounds(), juce::Rectangle<int> (97, 111, 1342, 710));
}

TEST_F (EditorShell, ClosingTheEditorLeavesTheProcessorClean)
{
    open();
    editor.reset();
    EXPECT_FALSE (processor.getOutputScope().isConsumerActive());
    EXPECT_FALSE (static_cast<bool> (processor.getEditHistory().onHistoryChanged));
}
} // namespace

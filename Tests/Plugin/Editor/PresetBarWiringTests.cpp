// The preset bar as the editor fills it over the real processor: its
// switches and ranges reach the processor as one undo step each, its page
// items open pages, and the main page's preset strip opens the browser and
// the save card over the editor.

#include "EditorShellFixture.h"

#include "Plugin/Editor/ControllerSettings.h"
#include "UI/Presets/PresetBrowser.h"
#include "UI/Presets/PresetSaveCard.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::EditorShell;

struct PresetBarWiring : EditorShell
{
    void SetUp() override { open(); }
    vornith::ui::PresetBar& bar() { return artboard().getPresetBar(); }
};

TEST_F (PresetBarWiring, SwitchesAndRangesAreOneUndoStepEach)
{
    // Each case pairs a call on the bar with a reading from the processor, so a change that stayed
    // in the bar alone would fail.
    struct Case
    {
        const char* label;
        std::function<void (vornith::ui::PresetBar&)> act;
        std::function<bool()> changed;
    };
    // The two wheel ranges get different values, 7 and 19, so that mixing up the directions would
    // show.
    const Case cases[] {
        { "light cpu", [] (auto& b) { b.onToggleLightCpuMode(); }, [this] { return processor.isLightCpuRequested(); } },
        { "one note", [] (auto& b) { b.onToggleOneNote(); }, [this] { return processor.getOneNote().publishedEnabled(); } },
        { "range up", [] (auto& b) { b.setPitchWheelRange (true, 7); },
          [this] { return vornith::plugin::controllersettings::pitchWheelRange (processor, true) == 7; } },
        { "range down", [] (auto& b) { b.setPitchWheelRange (false, 19); },
          [this] { return vornith::plugin::controllersettings::pitchWheelRange (processor, false) == 19; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Read afresh for each case, because the history is not cleared in between and keeps
        // growing.
        const auto before = undoSteps();
        c.act (bar());
        EXPECT_TRUE (c.changed());
        EXPECT_EQ (undoSteps(), before + 1);
    }
    // The other direction: after all the cases, the bar itself must report what the processor now
    // holds.
    EXPECT_TRUE (bar().isLightCpuMode());
    EXPECT_TRUE (bar().isOneNoteEnabled());
    EXPECT_EQ (bar().getPitchWheelRange (true), 7);
    EXPECT_EQ (bar().getPitchWheelRange (false), 19);
}

TEST_F (PresetBarWiring, PageItemsOpenTheirPages)
{
    bar().onOpenEffects();
    EXPECT_TRUE (artboard().isEffectsPageOpen());
    // Going back to the main page must also close the effects page, since only one of them may be
    // open.
    bar().onOpenMainPanel();
    EXPECT_TRUE (artboard().isMainPageOpen());
    EXPECT_FALSE (artboard().isEffectsPageOpen());
}

TEST_F (PresetBarWiring, TheMainPagesStripOpensTheBrowserAndTheSaveCardOverTheEditor)
{
    editor->openProductionPanel();
    page().onPresetAction ("browse", nullptr);
    auto* browser = bar().getBrowser();
    ASSERT_NE (browser, nullptr);
    // The browser is a child of the editor and not of the artboard, so it covers the whole editor
    // in the editor's own coordinates.
    EXPECT_EQ (browser->getParentComponent(), editor.get());
    EXPECT_EQ (browser->getBounds(), editor->getLocalBounds());

    page().onPresetAction ("save", nullptr);
    auto* card = bar().getCard();
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getParentComponent(), editor.get());
    EXPECT_TRUE (card->isEditable());
    // Placing these overlays over the editor must not change the bar's own setting, which still
    // names the artboard as their host.
    EXPECT_EQ (bar().overlayHost, &artboard());
}

TEST_F (PresetBarWiring, TheBrowsersOneNoteSwitchLeavesTheArpeggiatorAsThePagesSwitchDoes)
{
    editor->openProductionPanel();
    // The arpeggiator on, latched, at rate 5, as a project saved before may hold it.
    constexpr std::uint32_t arpeggiatorOn = 1u | 2u | 5u << 4;
    struct Switch
    {
        const char* label;
        std::function<void()> flip;
    };
    // Both switches have to give the same result in every case, so neither way of reaching One
    // Note may skip the arpeggiator.
    const Switch switches[] {
        { "browser", [this] { bar().onToggleOneNote(); } },
        { "main page", [this] { page().onOneNoteAction ("enable", nullptr); } },
    };
    struct Case
    {
        bool oneNoteBefore;
        std::uint32_t wordAfter;
    };
    const Case cases[] {
        { false, arpeggiatorOn & ~1u }, // switching One Note on turns the arpeggiator off
        { true, arpeggiatorOn },        // switching it off leaves the word as it is
    };

    // Two starting states and two switches give four runs. Switching One Note on takes the word
    // from 0x53 to 0x52, so latch and rate are kept; switching it off leaves 0x53.
    for (const auto& c : cases)
        for (const auto& s : switches)
        {
            SCOPED_TRACE (juce::String (s.label) + (c.oneNoteBefore ? ", One Note on" : ", One Note off"));
            // The order matters: the word is stored after One Note is set, so that setting it
            // cannot alter the word, and the history is cleared last, so that only the flip is
            // counted.
            processor.getOneNote().setEnabled (c.oneNoteBefore);
            processor.arpeggiatorSettingsWord().store (arpeggiatorOn);
            processor.getEditHistory().clear();

            s.flip();
            EXPECT_EQ (processor.getOneNote().publishedEnabled(), ! c.oneNoteBefore);
            EXPECT_EQ (arpWord(), c.wordAfter);
            EXPECT_EQ (undoSteps(), 1u);

            // One undo has to restore One Note and the full word together.
            ASSERT_TRUE (processor.undoEdit());
            EXPECT_EQ (processor.getOneNote().publishedEnabled(), c.oneNoteBefore);
            EXPECT_EQ (arpWord(), arpeggiatorOn);
        }
}
} // namespace

// The preset workflow on the instrument itself (the processor the bundle is
// built from, in this process): start sound, load, step past hidden presets,
// save and reload, the dirty flag through edits and undo, and the selection
// through the host state.

#include "PresetLibraryEnvironment.h"

#include "Plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using vornith::state::PresetManager;

// Has to select the parameter that cutoff() reads as "filter.frequency", since the tests turn the
// one and check the other.
constexpr int cutoffRow = 28;

class InstrumentPresets : public ::testing::Test
{
protected:
    // JUCE's message handling is started once for the suite and must outlive the processors, which
    // are made and destroyed per test.
    static void SetUpTestSuite() { runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { runtime.reset(); }

    void SetUp() override { processor = std::make_unique<VornithAudioProcessor>(); }

    void TearDown() override
    {
        // The processor goes first, so no instance is using the folder when it is deleted. Only
        // "Presets" is removed; the installed factory library beside it stays for the next test.
        processor.reset();
        quarmelo::test::presetScratchFolder().getChildFile ("Presets").deleteRecursively();
    }

    PresetManager& manager() { return processor->getPresetManager(); }

    /** Waits for the library scan an instance starts with. */
    void waitForCatalogue()
    {
        // Polls every 5 ms and gives up after 4000 rounds, about 20 seconds. pollScan is called
        // from the test's own thread.
        for (int waited = 0; waited < 20000 && ! manager().catalogReady; waited += 5)
        {
            juce::Thread::sleep (5);
            manager().pollScan();
        }

        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE (manager().catalogReady);
    }

    // Gives the first preset with that name, or -1 when there is none. The result belongs to the
    // list as it is now, so look it up again after the list has changed.
    int row (const juce::String& name)
    {
        for (int i = 0; i < manager().getNumPresets(); ++i)
            if (manager().getPreset (i).name == name)
                return i;

        return -1;
    }

    float cutoff() { return processor->getParameterTree().getRawParameterValue ("filter.frequency")->load(); }

    /** One knob turn in the editor: a gesture, so one undo step. */
    void turnCutoff (float normalised)
    {
        const auto control = static_cast<vornith::preview::Control> (cutoffRow);
        processor->beginControlGesture (control);
        processor->setNormalizedValue (control, normalised);
        processor->endControlGesture (control);
    }

    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
    std::unique_ptr<VornithAudioProcessor> processor;
};

TEST_F (InstrumentPresets, ANewInstanceStartsOnInitPolyAndIsClean)
{
    EXPECT_EQ (manager().getCurrentName(), "INIT - POLY");
    EXPECT_EQ (manager().getCurrentCategory(), "INIT");
    EXPECT_EQ (manager().getPreset (manager().getCurrentIndex()).identity, "factory:INIT:INIT - POLY");
    EXPECT_FALSE (manager().isDirty());
    const auto* parameter = processor->getParameterTree().getParameter ("filter.frequency");
    // Exact equality works because the expected value is worked out through the parameter's own
    // conversion from its normalised default.
    EXPECT_EQ (cutoff(), parameter->convertFrom0to1 (parameter->getDefaultValue())) << "the cutoff a host's reset gives";
}

TEST_F (InstrumentPresets, LoadingAndSteppingSkipHiddenPresets)
{
    waitForCatalogue();
    const auto saw = row ("Rubber Saw");
    ASSERT_GE (saw, 0);
    ASSERT_TRUE (manager().loadPreset (saw)) << manager().lastError;
    EXPECT_NEAR (cutoff(), 350.0f, 0.01f);
    EXPECT_EQ (processor->macroName (0), "CUTOFF");
    EXPECT_FALSE (manager().isDirty());

    juce::String error;
    // Hides the neighbour of the loaded preset. If the saw is at 10, then 11 is hidden, the next
    // step has to land on 12 and the step back on 10. This needs a visible preset at saw + 2.
    ASSERT_TRUE (manager().writeCuration (manager().getPreset (saw + 1).identity, true, error)) << error;
    ASSERT_TRUE (manager().loadNext());
    EXPECT_EQ (manager().getCurrentIndex(), saw + 2);
    ASSERT_TRUE (manager().loadPrevious());
    EXPECT_EQ (manager().getCurrentIndex(), saw);
    EXPECT_EQ (manager().getCurrentName(), "Rubber Saw");
}

TEST_F (InstrumentPresets, TheDirtyFlagFollowsEditsAndUndo)
{
    waitForCatalogue();
    ASSERT_TRUE (manager().loadPreset (row ("Warm Strings")));
    // A fatal check, because an already dirty preset would make the check after the edit
    // meaningless.
    ASSERT_FALSE (manager().isDirty());

    turnCutoff (0.8f);
    EXPECT_TRUE (manager().isDirty());

    // Undo has to bring the flag back as well as the sound, so the flag must depend on the current
    // values and not just on whether an edit ever happened.
    ASSERT_TRUE (processor->undoEdit());
    EXPECT_FALSE (manager().isDirty());

    ASSERT_TRUE (processor->redoEdit());
    EXPECT_TRUE (manager().isDirty());
}

TEST_F (InstrumentPresets, ASavedUserPresetReloadsTheSavedSound)
{
    waitForCatalogue();
    turnCutoff (0.7f);
    // The value is kept in the parameter's own units, to compare with the cutoff after the reload.
    const auto saved = cutoff();
    juce::String error;

    ASSERT_TRUE (manager().saveUserPreset ("Bright Init", "KEYS", true, error)) << error;
    EXPECT_FALSE (manager().isDirty());
    // Saving also makes the new preset the current one, so its index is valid without a search.
    const auto index = manager().getCurrentIndex();
    ASSERT_GE (index, 0);
    EXPECT_FALSE (manager().getPreset (index).factory);

    // Loads another sound in between; otherwise the cutoff would match even if loading "Bright
    // Init" did nothing. The check below confirms that the two sounds really differ.
    ASSERT_TRUE (manager().loadPreset (row ("INIT - POLY")));
    EXPECT_NE (cutoff(), saved);
    ASSERT_TRUE (manager().loadPreset (row ("Bright Init"))) << manager().lastError;
    EXPECT_NEAR (cutoff(), saved, 0.01f);
    EXPECT_FALSE (manager().isDirty());
    // turnCutoff left an undo step at the start of this test, so the history must have been
    // emptied since then.
    EXPECT_FALSE (processor->canUndoEdit()) << "a load is not undoable";
}

TEST_F (InstrumentPresets, TheHostStateRestoresTheSelectionAndItsDirtyState)
{
    waitForCatalogue();
    ASSERT_TRUE (manager().loadPreset (row ("Glass Pluck")));
    turnCutoff (0.3f);
    ASSERT_TRUE (manager().isDirty());

    juce::MemoryBlock project;
    processor->getStateInformation (project);

    // A second processor that gets nothing but the saved block. There is no wait for its library
    // scan, so name, category and dirty state must be right as soon as the state is set.
    VornithAudioProcessor reopened;
    reopened.setStateInformation (project.getData(), (int) project.getSize());
    auto& restored = reopened.getPresetManager();
    EXPECT_EQ (restored.getCurrentName(), "Glass Pluck");
    EXPECT_EQ (restored.getCurrentCategory(), "PLUCK");
    EXPECT_TRUE (restored.isDirty()) << "the unsaved edit is still unsaved after reopening";
}
} // namespace

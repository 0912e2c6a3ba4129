// The settings menu's commands on the real processor: the interface-size
// arithmetic and view word, the controller settings, and the preset commands
// (user preset folder, back to the factory init sound, default sound).

#include "Plugin/Editor/ControllerSettings.h"
#include "Plugin/Editor/FolderReveal.h"
#include "Plugin/Editor/InterfaceSize.h"
#include "Plugin/Editor/PresetCommands.h"
#include "Plugin/Editor/ViewWordRules.h"
#include "Plugin/PluginProcessor.h"
#include "State/UserDefaultState.h"
#include "State/ViewState.h"

#include "EditHistoryInspector.h"
#include "PresetRig.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using quarmelo::test::PresetLibraryRig;
using quarmelo::test::ScopedEnvironment;
using quarmelo::test::ScratchFolder;
using vornith::state::ViewState;
namespace interfacesize = vornith::plugin::interfacesize;
namespace controllers = vornith::plugin::controllersettings;

//==============================================================================
struct SizeCase
{
    // Factor on the standard window of 1210 x 679, which is the size expected at 1.0.
    float scale;
    int width, height;
};

// Besides the ties, the table covers plain rounding: 679 x 0.85 = 577.15 goes down to 577 and 679
// x 1.25 = 848.75 goes up to 849. The float 0.85f is slightly above 0.85, so an exact product with
// 1210 would land just past 1028.5 and give 1029. The expected 1028 therefore also requires that
// the float's own error does not break the tie.
TEST (InterfaceSize, EachChoiceScalesTheStandardWindowRoundingTiesToEven)
{
    // 1210 x 0.85 = 1028.5, 1210 x 1.25 = 1512.5 and 679 x 1.5 = 1018.5 lie
    // exactly halfway and go to the even side.
    const SizeCase cases[] = {
        { 0.85f, 1028, 577 },
        { 1.0f, 1210, 679 },
        { 1.25f, 1512, 849 },
        { 1.5f, 1815, 1018 },
    };
    for (const auto& c : cases)
    {
        const auto size = interfacesize::windowSizeFor (c.scale);
        EXPECT_EQ (size.x, c.width) << c.scale;
        EXPECT_EQ (size.y, c.height) << c.scale;
    }
}

// The four quotients are 2.5, 3.5, 2.6 and 3.4. Rounding halves up would turn 2.5 into 3, and
// truncating would turn 3.5 into 3 and 2.6 into 2, so each of those mistakes fails at least one
// line.
TEST (InterfaceSize, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ (interfacesize::roundedQuotientTiesToEven (25, 10), 2);
    EXPECT_EQ (interfacesize::roundedQuotientTiesToEven (35, 10), 4);
    EXPECT_EQ (interfacesize::roundedQuotientTiesToEven (26, 10), 3);
    EXPECT_EQ (interfacesize::roundedQuotientTiesToEven (34, 10), 3);
}

TEST (InterfaceSize, ChosenWidthGoesIntoAValidViewWordOnly)
{
    // Page and LFO bank are set by hand so that the comparison below shows them surviving the
    // change of width.
    ViewState matrixView;
    matrixView.page = 2;
    matrixView.lfoBank = 1;
    const auto word = *matrixView.toViewWord();

    const auto chosen = vornith::plugin::viewword::withEditorWidth (word, 1210);
    ASSERT_TRUE (chosen.has_value());
    // The decoded views are compared rather than the words, so the test does not depend on where
    // the width sits in the word.
    auto expected = matrixView;
    expected.editorWidth = 1210;
    EXPECT_EQ (ViewState::fromViewWord (*chosen), expected);

    // An invalid word counts as the default view, whose fields it keeps.
    const std::uint32_t invalid = 3u << 5;   // LFO bank 3
    // The bad word is repaired, not refused: the result is the default view plus the new width,
    // and nothing of the invalid bank is left in it.
    const auto repaired = vornith::plugin::viewword::withEditorWidth (invalid, 1512);
    ASSERT_TRUE (repaired.has_value());
    ViewState defaultWithWidth;
    defaultWithWidth.editorWidth = 1512;
    EXPECT_EQ (ViewState::fromViewWord (*repaired), defaultWithWidth);

    // A width outside the accepted range gives an empty result instead of being clamped to the
    // nearest limit.
    EXPECT_FALSE (vornith::plugin::viewword::withEditorWidth (word, 700).has_value());
    EXPECT_FALSE (vornith::plugin::viewword::withEditorWidth (word, 2305).has_value());
    // The word already holds 1210 here. An empty result therefore means either a refused width or
    // no change, and a caller cannot tell the two apart from it.
    EXPECT_FALSE (vornith::plugin::viewword::withEditorWidth (*chosen, 1210).has_value()) << "nothing changes";
}

TEST (InterfaceSize, ApplyingAChoiceResizesStoresAndSavesOrTells)
{
    // Both outcomes of the save run through the same checks, because a failed save must not hold
    // back the resize or the stored word.
    for (const bool saves : { true, false })
    {
        juce::Component window;
        window.setSize (1210, 679);
        std::uint32_t word = ViewState::defaultViewWord;
        std::vector<int> savedWidths;
        std::vector<std::pair<juce::String, int>> notices;
        // The four functions read the view word, write it, save the width as the default and show
        // a notice for a number of milliseconds. The save's return value alone decides whether the
        // notice appears.
        interfacesize::apply (window, 1.5f,
                              { [&word] { return word; }, [&word] (std::uint32_t w) { word = w; },
                                [&] (int width) { savedWidths.push_back (width); return saves; },
                                [&] (const juce::String& text, int ms) { notices.emplace_back (text, ms); } });

        // 1210 x 1.5 is exactly 1815, and 679 x 1.5 = 1018.5 goes to the even 1018. The position
        // stays at the origin.
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 1815, 1018));
        EXPECT_EQ (ViewState::fromViewWord (word).editorWidth, 1815);
        EXPECT_EQ (savedWidths, std::vector<int> { 1815 });
        if (saves)
            EXPECT_TRUE (notices.empty());
        else
        {
            // Stops here if there is no notice, since the next lines index the first one.
            ASSERT_EQ (notices.size(), 1u);
            EXPECT_EQ (notices[0].first, "Interface size applies now, but its default could not be saved.");
            EXPECT_EQ (notices[0].second, 7000);
        }
    }
}

//==============================================================================
struct CatalogueRow
{
    juce::String name, category;
    bool factory;
};

// Offers the two calls that firstFactoryInitRow needs from a catalogue. The same function is also
// run on the real preset manager further down, so these signatures have to stay compatible with
// the manager's.
struct FakeCatalogue
{
    int getNumPresets() const { return (int) rows.size(); }
    // There is no range check, so the row must lie between 0 and getNumPresets() - 1.
    CatalogueRow getPreset (int row) const { return rows[(size_t) row]; }
    std::vector<CatalogueRow> rows;
};

TEST (FactoryInitRow, FirstFactoryInitSoundInCatalogueOrder)
{
    struct Case
    {
        const char* what;
        FakeCatalogue catalogue;
        // The expected row, counted from 0, or -1 when nothing matches.
        int row;
    };
    // In the first case row 0 is a user sound and row 1 has another name, so row 2 wins although
    // row 3 would match too. In the second case both accepted names are present and the lower row
    // wins, so neither name has priority over the other. In the third case each row fails on a
    // single difference: the category's case, the category itself, or the name's case.
    const Case cases[] = {
        { "user and other names are passed over",
          { { { "Init", "INIT", false }, { "INIT - MONO", "INIT", true }, { "Init", "INIT", true },
              { "INIT - POLY", "INIT", true } } },
          2 },
        { "the first of two matching entries",
          { { { "Pad", "PAD", true }, { "INIT - POLY", "INIT", true }, { "Init", "INIT", true } } }, 1 },
        { "category and name compare exactly",
          { { { "Init", "init", true }, { "INIT - POLY", "PAD", true }, { "init", "INIT", true } } }, -1 },
        { "an empty catalogue", {}, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vornith::plugin::firstFactoryInitRow (c.catalogue), c.row) << c.what;
}

//==============================================================================
/** A processor over a scratch preset library holding the factory library,
    with the messages its preset commands show collected. */
struct PresetCommandsOnProcessor : ::testing::Test
{
    struct Message
    {
        juce::String title, text;
    };

    void SetUp() override
    {
        processor = std::make_unique<VornithAudioProcessor>();
        // The instance's first library scan runs on a worker and creates the
        // user folder; the folder tests below remove and block that folder,
        // so they start once the scan is done.
        PresetLibraryRig::settle (processor->getPresetManager());
        // Scanning must have ended here, or a late scan could create the user folder again under a
        // test that has just removed it.
        ASSERT_FALSE (processor->getPresetManager().scanning);
        commands = std::make_unique<vornith::plugin::PresetCommands> (*processor);
        // Both functions are replaced so that no message box or file browser opens during the
        // tests. They capture the fixture, which outlives the commands because TearDown destroys
        // those first.
        commands->showMessage = [this] (const juce::String& title, const juce::String& text)
        { messages.push_back ({ title, text }); };
        commands->revealFolder = [this] (const juce::File& folder)
        {
            revealed.push_back (folder);
            return revealResult;
        };
    }

    void TearDown() override
    {
        // The commands were built on the processor, so they go before it.
        commands.reset();
        processor.reset();
    }

    // Counts the steps that could be undone now, read from the processor's own history.
    std::size_t undoSteps() const
    {
        return vornith::state::EditHistoryInspector::undoList (processor->getEditHistory()).size();
    }

    // Declared before the environment variable below, whose initialiser takes its path from this
    // scratch folder. Members are built in the order they are declared.
    PresetLibraryRig rig;
    // Points the default sound at a file in the scratch folder, so setting a default here does not
    // write to the real preferences of whoever runs the tests.
    ScopedEnvironment defaultSound { vornith::state::UserDefaultState::environmentVariable,
                                     rig.scratch.child ("Preferences/default-state.bin").getFullPathName().toRawUTF8() };
    std::unique_ptr<VornithAudioProcessor> processor;
    std::unique_ptr<vornith::plugin::PresetCommands> commands;
    std::vector<Message> messages;
    std::vector<juce::File> revealed;
    // What the replaced revealFolder returns. A test sets it to a failure to act out a file
    // browser that cannot be opened.
    juce::Result revealResult = juce::Result::ok();
};

TEST_F (PresetCommandsOnProcessor, InitializePresetLoadsTheFirstFactoryInitSoundAndStartsAfresh)
{
    auto& presets = processor->getPresetManager();
    // The row comes from the function tested above, and the name check after it pins which factory
    // sound that is.
    const int expectedRow = vornith::plugin::firstFactoryInitRow (presets);
    ASSERT_GE (expectedRow, 0);
    EXPECT_EQ (presets.getPreset (expectedRow).name, "INIT - POLY");
    // Start from another sound, so the load shows.
    ASSERT_TRUE (presets.loadPreset (presets.findPresetByIdentity ("factory:INIT:INIT - MONO")));
    // If the current sound were already the expected one, the checks after the command would pass
    // without any load.
    ASSERT_NE (presets.getCurrentIndex(), expectedRow);

    auto& oneNote = processor->getOneNote();
    // An untouched controller supplies the expected start values, so the test does not write them
    // out itself.
    const vornith::onenote::Controller fresh (1);
    // Adding 2 modulo 5 gives a different mood for every start value from 0 to 4; 4, for example,
    // becomes 1.
    oneNote.setMood ((fresh.mood() + 2) % 5);
    oneNote.setMuted (0, true);
    ASSERT_NE (oneNote.mood(), fresh.mood());
    // Any word other than the expected 0xA0 would do, so that the check below proves a reset.
    processor->setArpeggiatorSettingsWord (0x1fu);

    ASSERT_TRUE (commands->initializePreset());

    EXPECT_EQ (presets.getCurrentIndex(), expectedRow);
    EXPECT_EQ (presets.getCurrentName(), "INIT - POLY");
    EXPECT_EQ (oneNote.mood(), fresh.mood());
    EXPECT_FALSE (oneNote.muted (0));
    EXPECT_EQ (processor->arpeggiatorSettingsWord().load(), 0xA0u);
    // Depth 0 means the command left no edit transaction open, which later edits would otherwise
    // join.
    EXPECT_EQ (vornith::state::EditHistoryInspector::transactionDepth (processor->getEditHistory()), 0);
    EXPECT_EQ (undoSteps(), 0u) << "a preset load starts a fresh history";
    EXPECT_TRUE (messages.empty());
}

TEST_F (PresetCommandsOnProcessor, SetAsDefaultWritesTheSoundAndSaysSo)
{
    commands->setAsDefault();

    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Default preset");
    EXPECT_EQ (messages[0].text,
               "This sound will load in new QUARMELO instances. Existing projects keep their saved sound.");

    // The file's bytes must equal the processor's current sound state, so the message is not taken
    // as proof of the write.
    juce::MemoryBlock expected, written;
    processor->getSoundStateInformation (expected);
    ASSERT_TRUE (vornith::state::UserDefaultState::read (written));
    EXPECT_EQ (written, expected);
}

TEST_F (PresetCommandsOnProcessor, SetAsDefaultShowsTheWritesOwnError)
{
    // The default sound's folder is a file, so nothing can be written there.
    const auto blocker = rig.scratch.write ("Blocked", "a file");
    // Overrides the fixture's path for the length of this test only.
    const ScopedEnvironment unwritable { vornith::state::UserDefaultState::environmentVariable,
                                         blocker.getChildFile ("default-state.bin").getFullPathName().toRawUTF8() };
    juce::MemoryBlock sound;
    processor->getSoundStateInformation (sound);
    // The same write is made directly to learn its error text, so the test does not depend on the
    // wording. The check that it is not empty keeps two empty strings from counting as a match.
    const auto expectedError = vornith::state::UserDefaultState::write (sound).getErrorMessage();
    ASSERT_TRUE (expectedError.isNotEmpty());

    commands->setAsDefault();

    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "Default preset");
    EXPECT_EQ (messages[0].text, expectedError);
}

TEST_F (PresetCommandsOnProcessor, UserPresetsFolderIsCreatedWithItsParentsAndRevealed)
{
    const auto folder = processor->getPresetManager().getUserFolder();
    // Checked before the recursive delete below, which would otherwise hit a real preset library
    // if the folder pointed outside the scratch folder.
    ASSERT_TRUE (folder.isAChildOf (rig.scratch.folder()));
    // Removes the parent as well, so the command has to create more than one level.
    ASSERT_TRUE (folder.getParentDirectory().deleteRecursively());

    commands->openUserPresetsFolder();

    EXPECT_TRUE (folder.isDirectory());
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], folder);
    EXPECT_TRUE (messages.empty());
}

TEST_F (PresetCommandsOnProcessor, UserPresetsFolderFailuresNameTheFolderAndTheError)
{
    const auto folder = processor->getPresetManager().getUserFolder();
    ASSERT_TRUE (folder.getParentDirectory().deleteRecursively());
    // With a plain file in the parent's place, the user folder cannot be created.
    ASSERT_TRUE (rig.scratch.write ("Presets", "a file where the folders go").existsAsFile());

    commands->openUserPresetsFolder();

    // A folder that could not be created is not passed on to the file browser.
    EXPECT_TRUE (revealed.empty());
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].title, "User presets");
    EXPECT_TRUE (messages[0].text.startsWith (folder.getFullPathName() + ": ")) << messages[0].text;
    // The 2 is the length of the ": " between path and error, so at least one character of error
    // text must follow.
    EXPECT_GT (messages[0].text.length(), folder.getFullPathName().length() + 2) << "the error follows";

    // A folder that exists but cannot be shown says why as well.
    ASSERT_TRUE (rig.scratch.child ("Presets").deleteFile());
    messages.clear();
    // With the blocking file gone, creating the folder works again and only the reveal fails.
    revealResult = juce::Result::fail ("no file browser");
    commands->openUserPresetsFolder();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].text, folder.getFullPathName() + ": no file browser");
}

//==============================================================================
TEST (FolderReveal, StartsTheBrowserWithThePathAsOneArgumentAndNoShell)
{
    // A stand-in xdg-open first on the PATH records what it was given. A
    // folder named like a shell command substitution must arrive verbatim and
    // run nothing.
    ScratchFolder scratch;
    const auto bin = scratch.child ("bin");
    const auto record = scratch.child ("arguments.txt");
    const auto ran = scratch.child ("ran");
    // The script prints its first argument without a line break, so the recorded file can be
    // compared with the path directly. If the path had been split at its spaces, only the first
    // piece would be recorded.
    const auto opener = scratch.write ("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record.getFullPathName()
                                                           + "'\n");
    ASSERT_TRUE (opener.setExecutePermission (true));
    const auto path = juce::String (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "/usr/bin:/bin");
    // The old PATH stays behind the scratch folder, so other programs are still found.
    const ScopedEnvironment onPath { "PATH", (bin.getFullPathName() + ":" + path).toRawUTF8() };

    // The slashes in the scratch path make this a chain of nested folders, and createDirectory
    // makes all of them. A shell that expanded the name would run touch and create the file `ran`.
    const auto folder = scratch.child ("Presets $(touch " + ran.getFullPathName() + ")");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_EQ (vornith::plugin::xdgOpenArguments (folder), (juce::StringArray { "xdg-open", folder.getFullPathName() }));
    ASSERT_TRUE (vornith::plugin::revealWithXdgOpen (folder).wasOk());

    // The script runs in its own process, so its file is polled for every 10 ms, for about 5
    // seconds at most.
    for (int waited = 0; waited < 5000 && ! record.existsAsFile(); waited += 10)
        juce::Thread::sleep (10);
    // The shell creates the file for the redirection before printf fills it, so existing does not
    // yet mean complete. This pause lets the text arrive.
    juce::Thread::sleep (50);
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName());
    EXPECT_FALSE (ran.exists());
}

//==============================================================================
struct ControllerSettings : ::testing::Test
{
    VornithAudioProcessor processor;
    std::size_t undoSteps()
    {
        return vornith::state::EditHistoryInspector::undoList (processor.getEditHistory()).size();
    }
};

TEST_F (ControllerSettings, PitchWheelRangeIsOneUndoStepPerChoice)
{
    // The flag picks one of the wheel's two directions, each with its own range.
    controllers::setPitchWheelRange (processor, true, 12);
    EXPECT_EQ (controllers::pitchWheelRange (processor, true), 12);
    EXPECT_EQ (undoSteps(), 1u);

    controllers::setPitchWheelRange (processor, false, 1);
    EXPECT_EQ (controllers::pitchWheelRange (processor, false), 1);
    EXPECT_EQ (controllers::pitchWheelRange (processor, true), 12) << "the other direction stays";
    EXPECT_EQ (undoSteps(), 2u);

    // 30 is beyond the limit and is stored as 24.
    controllers::setPitchWheelRange (processor, true, 30);
    EXPECT_EQ (controllers::pitchWheelRange (processor, true), 24);

    // Takes back only the last choice, so the range returns to the 12 set first and not to its
    // start value.
    ASSERT_TRUE (processor.undoEdit());
    EXPECT_EQ (controllers::pitchWheelRange (processor, true), 12);
}

TEST_F (ControllerSettings, LearnWordHoldsOneMacroOrNone)
{
    // Each pair is the macro asked for and the one then learning. Macros 0 to 3 are valid. The
    // requests for 4 and -7 each follow a valid one, which shows that a bad request ends learning
    // instead of leaving the earlier macro active. 0 after 2 shows that macro 0 is not mistaken
    // for none.
    const std::pair<int, int> requests[] = { { 2, 2 }, { 0, 0 }, { 3, 3 }, { 4, -1 }, { 1, 1 }, { -7, -1 }, { -1, -1 } };
    for (const auto& [asked, stored] : requests)
    {
        processor.requestMacroLearn (asked);
        EXPECT_EQ (controllers::learningMacro (processor), stored) << asked;
    }

    processor.requestMacroLearn (1);
    processor.setMacroMidiController (1, 74);
    EXPECT_EQ (processor.macroMidiController (1), 74);
    EXPECT_EQ (controllers::learningMacro (processor), -1) << "an assignment ends learning";
    // -1 takes the controller away again.
    processor.setMacroMidiController (1, -1);
    EXPECT_EQ (processor.macroMidiController (1), -1);
}
} // namespace

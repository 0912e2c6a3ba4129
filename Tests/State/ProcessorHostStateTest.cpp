// The processor's host state: what a project saves comes back exactly, a blob
// that does not check out changes nothing, and the default sound.

#include "ProcessorStateRig.h"

#include "State/Parameters/ParameterTables.h"
#include "State/BinaryTreeScan.h"
#include "State/HostStateSchema.h"
#include "State/UserDefaultState.h"
#include "State/ViewState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace
{
using namespace quarmelo::test;

// Reads the one tree at the front of the block and ignores what follows it, so a state that goes
// through treeOf and blobOf loses its view trailer.
juce::ValueTree treeOf (const juce::MemoryBlock& blob)
{
    return juce::ValueTree::readFromData (blob.getData(), blob.getSize());
}

juce::MemoryBlock blobOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock blob;
    // The false makes the stream overwrite the block from its start instead of appending.
    juce::MemoryOutputStream stream (blob, false);
    tree.writeToStream (stream);
    return blob;
}

std::array<float, 506> allValues (const VornithAudioProcessor& processor)
{
    std::array<float, 506> values {};
    // Rows are read in table order, and the tests compare the values exactly, without a tolerance.
    for (int row = 0; row < 506; ++row)
        values[(std::size_t) row] = processor.rawValueForControl (row)->load();
    return values;
}

/** A sound far from the start sound in every kind of setting. */
void shapeASound (VornithAudioProcessor& p)
{
    setPlain (p, "filter.frequency", 2345.5f);
    setPlain (p, "osc1.octave", 1.0f);
    setPlain (p, "osc2.wavetable.position", 37.0f);
    setPlain (p, "amp.release", 0.75f);
    setPlain (p, "lfo1.depth", 22.0f);
    setPlain (p, "filter2.mode", 2.0f);
    // The rack order must be a permutation of 0 to 4; this one puts each slot in a different place
    // from the default 2,3,4,0,1 except where the two happen to agree.
    p.requestRackOrder ({ 4, 0, 3, 1, 2 });
    p.setMacroName (0, "Growl");
    p.setMacroName (3, "Air");
    vornith::dsp::mod::EditableShape shape;
    shape.points[1].y = 0.5f;
    shape.timeGrid = 8;
    p.setEditableLfoShape (1, shape);
    // The three parts add up to 1 + 48 + 256 = 305. The default word 160 holds 0, 2 and 1 in the
    // same bit positions, so each part differs from it and a part lost in a save would show.
    p.setArpeggiatorSettingsWord (1u | (3u << 4) | (2u << 7));
    p.setOneNoteRoleRouting (true);
    p.setLightCpuRequested (true);
    // The view is not part of the sound: it is saved behind the tree and not as one of its
    // properties.
    p.setViewStateWord (2u | (1u << 2) | (2u << 5) | (1u << 8) | (1024u << 9));
}

//==============================================================================
TEST (ProcessorHostState, WhatIsSavedComesBackByteForByte)
{
    auto original = makeProcessor();
    shapeASound (*original);
    const auto saved = stateOf (*original);

    auto restored = makeProcessor();
    load (*restored, saved);

    // Comparing the bytes of a second save covers whatever the state contains. The checks after it
    // name the part that broke and catch a setting that is missing from both saves.
    EXPECT_EQ (stateOf (*restored), saved);
    EXPECT_EQ (allValues (*restored), allValues (*original));
    EXPECT_EQ (restored->getRackOrder(), (std::array<std::uint8_t, 5> { 4, 0, 3, 1, 2 }));
    EXPECT_EQ (restored->macroName (0), "Growl");
    // A macro that was not renamed must keep its default name when its neighbours are restored.
    EXPECT_EQ (restored->macroName (1), "MACRO 2");
    EXPECT_EQ (restored->getEditableShapes()[1].timeGrid, 8u);
    EXPECT_EQ (restored->getArpeggiatorSettingsWord(), original->getArpeggiatorSettingsWord());
    EXPECT_TRUE (restored->getOneNoteRoleRouting());
    EXPECT_TRUE (restored->isLightCpuRequested());
    EXPECT_EQ (restored->getViewStateWord(), original->getViewStateWord());
    EXPECT_EQ (restored->resolvedFilterModes().filter2, 2);
}

TEST (ProcessorHostState, RootPropertiesAreWrittenInTheirFixedOrder)
{
    auto p = makeProcessor();
    setPlain (*p, "osc1.level", 0.3f);
    const auto tree = treeOf (stateOf (*p));
    juce::StringArray keys;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        keys.add (tree.getPropertyName (i).toString());
    // The order is part of the format: a save is compared byte for byte elsewhere, and a property
    // written in another place would change the bytes.
    EXPECT_EQ (keys.joinIntoString (","),
               "schemaVersion,productVersion,rackOrder,editableShapes,macroNamesV1,oneNoteRoleRouting,lightCpuMode,arpeggiator");
    EXPECT_EQ (tree.getNumChildren(), 506);
    // Values are stored as doubles, so the type is checked as well as the number.
    EXPECT_TRUE (tree.getChild (0).getProperty ("value").isDouble());
    EXPECT_EQ (tree.getProperty ("rackOrder").toString(), "2,3,4,0,1");
}

TEST (ProcessorHostState, TheEditFormCarriesTheSessionAndNeverAView)
{
    auto p = makeProcessor();
    // A view is set first, so that one leaking into the edit form or the sound form would lengthen
    // the block.
    p->setViewStateWord (1u | (1u << 8));
    const auto edit = editStateOf (*p);
    // The measured length is that of the tree alone. If it equals the size of the block, nothing
    // follows the tree and there is no view trailer.
    EXPECT_EQ (vornith::state::measureBinaryValueTree (edit.getData(), edit.getSize()), edit.getSize());
    EXPECT_TRUE (treeOf (edit).hasProperty ("oneNoteV13"));

    juce::MemoryBlock sound;
    p->getSoundStateInformation (sound);
    EXPECT_EQ (vornith::state::measureBinaryValueTree (sound.getData(), sound.getSize()), sound.getSize());

    const auto full = stateOf (*p);
    // The full host state is the form that also carries the view, so it has to be longer than the
    // sound.
    EXPECT_GT (full.getSize(), sound.getSize());
}

/** The most properties of one tree and the names (types and property names)
    of the whole tree, as the bounded reader counts them. */
std::pair<int, int> propertiesAndNamesOf (const juce::ValueTree& tree)
{
    int mostProperties = tree.getNumProperties();
    // One name for the type and one for each property, repeated names included. A tree with two
    // properties and one child that also has two counts 3 + 3 = 6 names, while its highest
    // property count stays 2.
    int names = 1 + tree.getNumProperties();
    for (const auto& child : tree)
    {
        const auto [childMost, childNames] = propertiesAndNamesOf (child);
        // The property bound applies to a single tree, so the largest count is kept; the name
        // bound applies to the whole, so names are added up.
        mostProperties = std::max (mostProperties, childMost);
        names += childNames;
    }
    return { mostProperties, names };
}

TEST (ProcessorHostState, WrittenStatesStayFarInsideTheBoundsOnNames)
{
    // The bounds stop floods of names from hanging the host; the states the
    // instrument writes must stay well clear of them as it grows.
    auto p = makeProcessor();
    shapeASound (*p);
    p->setViewStateWord (1u | (1u << 8));
    for (const auto& blob : { stateOf (*p), editStateOf (*p) })
    {
        const auto [mostProperties, names] = propertiesAndNamesOf (treeOf (blob));
        // The factor of 8 is the required margin: a written state may use at most an eighth of
        // either bound.
        EXPECT_LE (mostProperties * 8, vornith::state::maximumValueTreeProperties) << mostProperties;
        EXPECT_LE (names * 8, vornith::state::maximumValueTreeNames) << names;
    }
}

//==============================================================================
TEST (ProcessorHostState, ARefusedTreeChangesNothingAtAll)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::ValueTree&)> damage;
    };
    // Each case breaks one rule in a state that would otherwise load. Child 505 is the last
    // parameter, and child 28 is the cutoff, for which 25000 is too high.
    const std::vector<Case> cases {
        { "one parameter missing", [] (auto& t) { t.removeChild (505, nullptr); } },
        { "two parameters swapped", [] (auto& t) { t.moveChild (10, 11, nullptr); } },
        { "an extra root property", [] (auto& t) { t.setProperty ("extra", 1, nullptr); } },
        { "a value off its grid", [] (auto& t) { t.getChild (1).setProperty ("value", 0.3, nullptr); } },
        { "a value out of range", [] (auto& t) { t.getChild (28).setProperty ("value", 25000.0, nullptr); } },
        { "undecodable shapes", [] (auto& t) { t.setProperty ("editableShapes", "[2,[]]", nullptr); } },
        { "a wheel above 1", [] (auto& t) { t.setProperty ("performanceModWheel", 1.5, nullptr); } },
    };

    for (const auto& c : cases)
    {
        // The stored sound differs from the live one everywhere it can.
        auto source = makeProcessor();
        shapeASound (*source);
        auto tree = treeOf (stateOf (*source));
        c.damage (tree);

        auto p = makeProcessor();
        // The live processor gets an undo step and a view of its own, so a refused load that
        // cleared the history or replaced the view would be noticed.
        editControl (*p, "osc1.level", 0.4f);
        p->setViewStateWord (1u | (1u << 7));
        const auto before = stateOf (*p);
        ASSERT_TRUE (p->canUndoEdit());

        load (*p, blobOf (tree));
        EXPECT_EQ (stateOf (*p), before) << c.name;
        EXPECT_TRUE (p->canUndoEdit()) << c.name;
        // -1 means that no reset is waiting for the engine. An accepted load leaves 0 or more
        // here, even when the wheel is at rest.
        EXPECT_EQ (p->getEngine().getPendingRuntimeReset(), -1) << c.name;
    }
}

TEST (ProcessorHostState, BlobsOfNoBytesOrBeyondTheLimitAreIgnored)
{
    auto source = makeProcessor();
    shapeASound (*source);
    const auto saved = stateOf (*source);

    auto p = makeProcessor();
    const auto before = stateOf (*p);

    // No length, no pointer and a negative length are separate cases. The last must be caught
    // while the size is still signed, as it would become a huge number once converted.
    p->setStateInformation (saved.getData(), 0);
    p->setStateInformation (nullptr, (int) saved.getSize());
    p->setStateInformation (saved.getData(), -5);
    EXPECT_EQ (stateOf (*p), before);

    // A valid sound at the front does not make an oversized blob acceptable.
    juce::MemoryBlock oversized (vornith::state::maximumHostStateBytes + 1, true);
    oversized.copyFrom (saved.getData(), 0, saved.getSize());
    p->setStateInformation (oversized.getData(), (int) oversized.getSize());
    EXPECT_EQ (stateOf (*p), before);

    // The same bytes within the limit load.
    juce::MemoryBlock largest (vornith::state::maximumHostStateBytes, true);
    // Exactly at the limit. The zeros behind the tree must not stop the sound from loading.
    largest.copyFrom (saved.getData(), 0, saved.getSize());
    p->setStateInformation (largest.getData(), (int) largest.getSize());
    EXPECT_EQ (allValues (*p), allValues (*source));
}

TEST (ProcessorHostState, DamagedBytesAreIgnored)
{
    // The sound alone, so that every cut falls inside the tree (a damaged view
    // trailer only loses the view).
    auto source = makeProcessor();
    shapeASound (*source);
    juce::MemoryBlock saved;
    source->getSoundStateInformation (saved);

    auto p = makeProcessor();
    const auto before = stateOf (*p);
    // The cuts run from almost nothing to almost everything. The last one lacks a single byte, so
    // a reader that filled the gap with a zero would accept it.
    for (const auto cut : { (std::size_t) 1, (std::size_t) 40, saved.getSize() / 2, saved.getSize() - 1 })
    {
        p->setStateInformation (saved.getData(), (int) cut);
        EXPECT_EQ (stateOf (*p), before) << "cut at " << cut;
    }
    juce::MemoryBlock noise (4096);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    juce::Random random (7);
    random.fillBitsRandomly (noise.getData(), noise.getSize());
    load (*p, noise);
    EXPECT_EQ (stateOf (*p), before);
}

//==============================================================================
TEST (ProcessorHostState, PolivoksModelSurvivesARestoreWhicheverFilterHeldIt)
{
    struct Case
    {
        // Three pairs in order: the modes in the live processor before the load, the modes in the
        // stored state, and the modes expected afterwards.
        int liveFilter1, liveFilter2, storedFilter1, storedFilter2, loaded1, loaded2;
    };
    // In the first case filter 2 holds model 1 live and the stored state gives it to filter 1. If
    // the values were applied one by one with conflicts settled in between, the old filter 2 could
    // still stand in the way of the new filter 1.
    const std::vector<Case> cases {
        { 0, 1, 1, 0, 1, 0 },
        { 0, 2, 2, 0, 2, 0 },
        { 1, 0, 0, 2, 0, 2 },
        { 2, 0, 2, 0, 2, 0 },
        { 0, 0, 0, 1, 0, 1 },
    };
    for (const auto& c : cases)
    {
        auto source = makeProcessor();
        setPlain (*source, "filter.mode", (float) c.storedFilter1);
        setPlain (*source, "filter2.mode", (float) c.storedFilter2);
        // Makes sure the source really took both modes, so that a wrong result below is down to
        // the load.
        ASSERT_EQ (source->resolvedFilterModes().filter1, c.storedFilter1);
        ASSERT_EQ (source->resolvedFilterModes().filter2, c.storedFilter2);

        auto p = makeProcessor();
        setPlain (*p, "filter.mode", (float) c.liveFilter1);
        setPlain (*p, "filter2.mode", (float) c.liveFilter2);
        load (*p, stateOf (*source));

        const auto modes = p->resolvedFilterModes();
        EXPECT_EQ (modes.filter1, c.loaded1) << c.liveFilter1 << c.liveFilter2 << " <- " << c.storedFilter1 << c.storedFilter2;
        EXPECT_EQ (modes.filter2, c.loaded2) << c.liveFilter1 << c.liveFilter2 << " <- " << c.storedFilter1 << c.storedFilter2;
        // Control 209 is filter2.mode with the choices 0, 1 and 2, which are 0, 0.5 and 1 in
        // normalised form. The shown control must agree with the mode that plays.
        EXPECT_FLOAT_EQ (p->getNormalizedValue (vornith::preview::controlAt (209)), 0.5f * (float) c.loaded2);
    }
}

TEST (ProcessorHostState, AStoredConflictOfModelsGivesFilterTwoTheLadder)
{
    auto p = makeProcessor();
    auto tree = treeOf (stateOf (*p));
    // The conflict is written into the tree by hand, with filter.mode in child 51 and filter2.mode
    // in child 209. The state is accepted, and filter 1 keeps its model.
    tree.getChild (51).setProperty ("value", 1.0, nullptr);
    tree.getChild (209).setProperty ("value", 2.0, nullptr);
    load (*p, blobOf (tree));
    EXPECT_EQ (p->resolvedFilterModes().filter1, 1);
    EXPECT_EQ (p->resolvedFilterModes().filter2, 0);
}

TEST (ProcessorHostState, WheelPositionAndAbsentPropertiesLoadTheirDefaults)
{
    auto source = makeProcessor();
    shapeASound (*source);
    auto tree = treeOf (stateOf (*source));
    tree.setProperty ("performanceModWheel", 0.5, nullptr);

    auto p = makeProcessor();
    load (*p, blobOf (tree));
    // The stored 0.5 becomes a controller value: 0.5 * 127 = 63.5, rounded to 64. The position
    // then reads 64 / 127, slightly above the stored half.
    EXPECT_EQ (p->getEngine().getPendingRuntimeReset(), 64);
    EXPECT_FLOAT_EQ (p->getPerformanceModWheel(), 64.0f / 127.0f);
    EXPECT_EQ (p->macroName (0), "Growl");

    // The first load has put other values in place, so a missing property that merely left the
    // live setting alone would fail the checks below.
    for (const auto* key : { "performanceModWheel", "arpeggiator", "macroNamesV1", "lightCpuMode", "oneNoteRoleRouting" })
        tree.removeProperty (key, nullptr);
    load (*p, blobOf (tree));
    // 0 and not -1: the load still asks the engine for a reset, with the wheel at rest.
    EXPECT_EQ (p->getEngine().getPendingRuntimeReset(), 0);
    EXPECT_EQ (p->getPerformanceModWheel(), 0.0f);
    EXPECT_EQ (p->getArpeggiatorSettingsWord(), 160u);
    EXPECT_EQ (p->macroName (0), "MACRO 1");
    EXPECT_FALSE (p->isLightCpuRequested());
    EXPECT_FALSE (p->getOneNoteRoleRouting());
}

TEST (ProcessorHostState, OlderSchemaLoadsWithItsMigrations)
{
    // A schema-5 sound in POLY with a glide, as an old project holds it.
    auto p = makeProcessor();
    auto tree = treeOf (stateOf (*p));
    tree.setProperty ("schemaVersion", 5, nullptr);
    tree.setProperty ("productVersion", "0.4.1", nullptr);
    for (const auto* key : { "editableShapes", "macroNamesV1", "oneNoteRoleRouting", "arpeggiator" })
        tree.removeProperty (key, nullptr);
    // Rows are removed from the end, so the 173 that remain keep their indices and the two rows
    // edited below are still the right ones.
    while (tree.getNumChildren() > 173)
        tree.removeChild (tree.getNumChildren() - 1, nullptr);
    tree.getChild (50).setProperty ("value", 1.0, nullptr);   // voice.mode POLY
    tree.getChild (91).setProperty ("value", 12.0, nullptr);  // voice.glide

    load (*p, blobOf (tree));
    // The test sets neither this value nor the next; they are what the migration must supply. The
    // glide time itself has to come through unchanged.
    EXPECT_EQ (plain (*p, "voice.poly.glide"), 1.0f);
    EXPECT_EQ (plain (*p, "filter3.env.source"), 1.0f);
    EXPECT_EQ (plain (*p, "voice.glide"), 12.0f);
}

TEST (ProcessorHostState, AViewTrailerIsAdoptedOnlyWhenTheBlobCarriesOne)
{
    auto source = makeProcessor();
    const std::uint32_t view = 3u | (2u << 2) | (1u << 5) | (1u << 7) | (800u << 9);
    source->setViewStateWord (view);
    const auto withView = stateOf (*source);

    auto p = makeProcessor();
    load (*p, withView);
    EXPECT_EQ (p->getViewStateWord(), view);

    juce::MemoryBlock soundOnly;
    source->getSoundStateInformation (soundOnly);
    // This view differs from the one in the source, so it would be visible if a state without a
    // trailer reset or replaced it.
    p->setViewStateWord (1u | (1u << 7));
    load (*p, soundOnly);
    EXPECT_EQ (p->getViewStateWord(), 1u | (1u << 7));
}

TEST (ProcessorHostState, ALoadForgetsTheEditHistory)
{
    auto p = makeProcessor();
    editControl (*p, "osc1.level", 0.4f);
    ASSERT_TRUE (p->canUndoEdit());
    auto other = makeProcessor();
    // The recorded steps hold values of the sound that is being replaced, and undoing them
    // afterwards would mix the two sounds.
    load (*p, stateOf (*other));
    EXPECT_FALSE (p->canUndoEdit());
    EXPECT_FALSE (p->canRedoEdit());
}

//==============================================================================
class DefaultSoundFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = std::getenv (vornith::state::UserDefaultState::environmentVariable);
        // The process id in the name keeps test programs that run side by side out of each other's
        // folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("quarmelo-default-sound-" + juce::String ((int) ::getpid()));
        // Clears what an earlier run with the same process id may have left behind, so a test does
        // not start from an old default.
        folder.deleteRecursively();
    }

    void TearDown() override
    {
        if (previous.has_value())
            ::setenv (vornith::state::UserDefaultState::environmentVariable, previous->c_str(), 1);
        folder.deleteRecursively();
    }

    // A new processor looks for its default sound at this location, so the tests set it before
    // they create one.
    void pointAt (const juce::String& path)
    {
        ::setenv (vornith::state::UserDefaultState::environmentVariable, path.toRawUTF8(), 1);
    }

    std::optional<std::string> previous;
    juce::File folder;
};

TEST_F (DefaultSoundFile, ASavedDefaultStartsEveryNewInstance)
{
    // Neither the test folder nor Preferences exists yet, so saving has to create the path as well
    // as the file.
    pointAt (folder.getChildFile ("Preferences").getChildFile ("default-state.bin").getFullPathName());
    auto p = makeProcessor();
    shapeASound (*p);
    ASSERT_TRUE (p->saveDefaultSound().wasOk());

    auto next = makeProcessor();
    EXPECT_EQ (allValues (*next), allValues (*p));
    EXPECT_EQ (next->macroName (3), "Air");
    // A default is a sound: it brings no view.
    EXPECT_EQ (next->getViewStateWord(), vornith::state::ViewState::defaultViewWord);
    // The default is where the instance starts, so loading it must not leave a step to undo.
    EXPECT_FALSE (next->canUndoEdit());
}

TEST_F (DefaultSoundFile, ADefaultThatDoesNotCheckOutIsIgnored)
{
    const auto file = folder.getChildFile ("default-state.bin");
    pointAt (file.getFullPathName());
    // Created before the file exists, so this processor has the built-in start sound and serves as
    // the expected result.
    auto p = makeProcessor();
    auto tree = treeOf (stateOf (*p));
    tree.setProperty ("schemaVersion", 18, nullptr);
    // The changed cutoff would show up in the new instance if the file were loaded in spite of its
    // schema version.
    tree.getChild (28).setProperty ("value", 5000.0, nullptr);
    // Writing stores the bytes without judging their content; the check belongs to the instance
    // that reads them.
    ASSERT_TRUE (vornith::state::UserDefaultState::write (blobOf (tree)).wasOk());

    auto next = makeProcessor();
    EXPECT_EQ (allValues (*next), allValues (*p));
}

TEST_F (DefaultSoundFile, ARelativeLocationSwitchesTheDefaultOff)
{
    // A relative path would mean a different file for each working directory, so saving has to
    // fail and report it.
    pointAt ("relative/default-state.bin");
    auto p = makeProcessor();
    const auto result = p->saveDefaultSound();
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "The default preset could not be saved.");
}
} // namespace

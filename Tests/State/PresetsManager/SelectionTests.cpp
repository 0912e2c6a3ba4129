/*
 * Exercises PresetManager from two sides. The codec tests encode a selection into a juce::var
 * holding a binary tree, damage that tree or its bytes, and expect decoding either to return the
 * same data or to fail with the output untouched. The fixture tests run a manager against a fake
 * host and compare the live sound with a stored reference: an edit must make it dirty, and putting
 * the old value back must make it clean. Edits through the host reach the manager by themselves,
 * while raw stores and direct changes to the fake's fields need a recomputeDirty call before the
 * flag is read.
 */
#include "PresetRig.h"
#include "SmallStackRun.h"

#include "State/MacroNameCodec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <cmath>

namespace
{
using vornith::state::PresetManager;
using Selection = PresetManager::SessionSelection;
using quarmelo::test::PresetLibraryRig;

// The common starting point for the codec tests. It must decode successfully as it stands, because
// the refusal tests damage one thing in it and blame the refusal on that. Index 28 is the filter
// cutoff in the parameter order, so 1234.5 is a value in Hz.
Selection validSelection()
{
    Selection selection;
    selection.valid = true;
    selection.name = "Warm Strings";
    selection.category = "PAD";
    selection.factory = true;
    selection.values[28] = 1234.5f;
    selection.rackOrder = { 0, 1, 2, 3, 4 };
    selection.macroNames = { "BRIGHT", "MOTION", "WIDTH", "SPACE" };
    selection.oneNoteRoleRouting = true;
    selection.arpeggiator.enabled = true;
    selection.arpeggiator.octaves = 3;
    // A count of 3 makes points 0 to 2 current; point 0 keeps its default and the other two are
    // filled in below.
    selection.shapes[1].count = 3;
    selection.shapes[1].points[1] = { 0.5f, 0.25f, 0.0f, 1 };
    selection.shapes[1].points[2] = { 1.0f, 0.0f, 0.0f, 0 };
    return selection;
}

// The value must hold binary data. getBinaryData returns null for any other kind of var, and both
// calls use the pointer directly.
juce::ValueTree treeOf (const juce::var& value)
{
    return juce::ValueTree::readFromData (value.getBinaryData()->getData(), value.getBinaryData()->getSize());
}

// The inverse of treeOf, so a damaged tree reaches the decoder in the same kind of value as an
// intact one.
juce::var varOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return juce::var (stream.getMemoryBlock());
}

TEST (PresetSelectionCodec, RoundTripsEveryField)
{
    auto original = validSelection();
    // A factory selection with a source identity is refused, as the malformed cases show, so the
    // record has to be a user preset for sourceIdentity to make the round trip.
    original.factory = false;
    // Two characters repeated 32 times give the 64 digits an identity needs; a 63-digit one is
    // among the refused cases.
    original.oneShotIdentity = juce::String::repeatedString ("ab", 32);
    original.sourceIdentity = "user-file:" + juce::String::repeatedString ("0f", 32);

    Selection decoded;
    ASSERT_TRUE (PresetManager::decodeSessionSelection (PresetManager::encodeSessionSelection (original), decoded));
    EXPECT_TRUE (decoded.valid);
    EXPECT_EQ (decoded.name, original.name);
    EXPECT_EQ (decoded.category, original.category);
    EXPECT_EQ (decoded.factory, original.factory);
    EXPECT_EQ (decoded.oneShotIdentity, original.oneShotIdentity);
    // This identity was left unset, so it must come back empty and not pick up one of its two
    // neighbours.
    EXPECT_EQ (decoded.wavetableIdentity, "");
    EXPECT_EQ (decoded.sourceIdentity, original.sourceIdentity);
    EXPECT_EQ (decoded.values, original.values);
    EXPECT_EQ (decoded.rackOrder, original.rackOrder);
    EXPECT_EQ (decoded.macroNames, original.macroNames);
    EXPECT_EQ (decoded.oneNoteRoleRouting, true);
    EXPECT_EQ (decoded.arpeggiator, original.arpeggiator);
    // The comparison is with the sanitised original, so a shape that is normalised on its way
    // through the codec still counts as equal.
    EXPECT_TRUE (decoded.shapes[1] == vornith::dsp::mod::sanitizeShape (original.shapes[1]));
}

TEST (PresetSelectionCodec, NoSelectionWritesNothing)
{
    // A default selection is not valid, and that is stored as a void var, not as an empty block.
    EXPECT_TRUE (PresetManager::encodeSessionSelection (Selection()).isVoid());
}

TEST (PresetSelectionCodec, RefusesEveryMalformedSelectionWithoutTouchingTheRecord)
{
    const auto encoded = treeOf (PresetManager::encodeSessionSelection (validSelection()));

    // The functions take the tree by reference so that a case can replace the root itself and not
    // just edit it. Child 0 is the sound snapshot and its children are the parameters, so getChild
    // (0).getChild (28) is the cutoff.
    const std::vector<std::pair<const char*, std::function<void (juce::ValueTree&)>>> cases = {
        { "name with a leading blank", [] (juce::ValueTree& t) { t.setProperty ("name", " Warm", nullptr); } },
        { "empty name", [] (juce::ValueTree& t) { t.setProperty ("name", "", nullptr); } },
        { "65-character name",
          [] (juce::ValueTree& t) { t.setProperty ("name", juce::String::repeatedString ("n", 65), nullptr); } },
        { "category with a slash", [] (juce::ValueTree& t) { t.setProperty ("category", "PA/D", nullptr); } },
        { "factory as an integer", [] (juce::ValueTree& t) { t.setProperty ("factory", 1, nullptr); } },
        { "unknown property", [] (juce::ValueTree& t) { t.setProperty ("colour", "red", nullptr); } },
        { "factory selection with a source", [] (juce::ValueTree& t)
          { t.setProperty ("sourceIdentity", "user-file:" + juce::String::repeatedString ("0", 64), nullptr); } },
        { "upper-case source digits", [] (juce::ValueTree& t)
          {
              // Without this the tree would still be a factory selection, and its source would be
              // refused for that reason before the upper-case digits mattered.
              t.setProperty ("factory", false, nullptr);
              t.setProperty ("sourceIdentity", "user-file:" + juce::String::repeatedString ("A", 64), nullptr);
          } },
        { "short sample identity",
          [] (juce::ValueTree& t) { t.setProperty ("oneShotIdentity", juce::String::repeatedString ("a", 63), nullptr); } },
        { "wrong root type", [] (juce::ValueTree& t) { t = t.createCopy(); t = juce::ValueTree ("OTHER").createCopy(); } },
        { "second child", [] (juce::ValueTree& t) { t.appendChild (juce::ValueTree ("X"), nullptr); } },
        { "nested selection", [] (juce::ValueTree& t) { t.getChild (0).setProperty ("presetSelection", 1, nullptr); } },
        { "sample payload in the snapshot",
          [] (juce::ValueTree& t) { t.getChild (0).setProperty ("oneShotsV1", "{}", nullptr); } },
        { "value off its range",
          [] (juce::ValueTree& t) { t.getChild (0).getChild (28).setProperty ("value", 99999.0, nullptr); } },
        { "bad arpeggiator text",
          [] (juce::ValueTree& t) { t.getChild (0).setProperty ("arpeggiator", "{}", nullptr); } },
    };

    for (const auto& [label, damage] : cases)
    {
        SCOPED_TRACE (label);
        // A ValueTree is a handle to shared data. Without a deep copy the damage would pile up
        // from case to case, and later cases would be refused for earlier reasons.
        auto tree = encoded.createCopy();
        damage (tree);
        Selection untouched;
        // A decoder that filled in fields while still checking would overwrite this name before it
        // failed, so the marker shows that nothing is written until the whole tree is accepted.
        untouched.name = "kept";
        EXPECT_FALSE (PresetManager::decodeSessionSelection (varOf (tree), untouched));
        EXPECT_EQ (untouched.name, "kept");
        EXPECT_FALSE (untouched.valid);
    }
}

TEST (PresetSelectionCodec, RefusesBlocksOfTheWrongSize)
{
    // The block is copied within this statement because the temporary var that owns it is gone at
    // the end of it.
    auto block = *PresetManager::encodeSessionSelection (validSelection()).getBinaryData();
    Selection out;

    auto trailing = block;
    // The framework's reader stops at the end of the tree and does not mind further bytes, so the
    // decoder has to compare the length itself.
    trailing.append ("x", 1);
    EXPECT_FALSE (PresetManager::decodeSessionSelection (juce::var (trailing), out));
    EXPECT_FALSE (PresetManager::decodeSessionSelection (juce::var (juce::MemoryBlock()), out));
    EXPECT_FALSE (PresetManager::decodeSessionSelection (juce::var (juce::MemoryBlock (65537, true)), out));
    EXPECT_FALSE (PresetManager::decodeSessionSelection (juce::var ("text"), out));
    // The intact block goes last and must decode, which shows that the refusals above come from
    // the changes and not from the record.
    EXPECT_TRUE (PresetManager::decodeSessionSelection (juce::var (block), out));
}

// The selection comes from the host's project file. The framework's tree
// reader recurses once per level, so a block of nothing but nested children
// must be refused before it is read, on any thread.
TEST (PresetSelectionCodec, RefusesDeepNestingBeforeReadingIt)
{
    juce::MemoryOutputStream stream;
    constexpr int levels = 13000;
    for (int level = 0; level < levels; ++level)
    {
        // Each level is written by hand in the framework's binary form: type name, property count,
        // child count. That is 2 + 1 + 2 bytes, and 4 for the last level, so 13000 levels take
        // 12999 * 5 + 4 = 64999 bytes.
        stream.writeString ("a");
        stream.writeCompressedInt (0); // no properties
        stream.writeCompressedInt (level + 1 < levels ? 1 : 0); // one child, or none at the bottom
    }
    // The block must fit the size limit, or it would be refused for its length and the depth would
    // go untested.
    ASSERT_LE (stream.getDataSize(), 65536u);

    // Starts as true so that the final check can pass only if the decoder really ran and refused.
    bool decoded = true;
    ASSERT_TRUE (quarmelo::test::runOnSmallStack ([&]
    {
        Selection out;
        decoded = PresetManager::decodeSessionSelection (juce::var (stream.getMemoryBlock()), out);
    }));
    EXPECT_FALSE (decoded);
}

//==============================================================================
class PresetDirtyFlag : public ::testing::Test
{
protected:
    // Returns the running manager or starts one, so a test decides by its first call at which
    // point the manager sees the host.
    PresetManager& manager() { return rig.manager ? *rig.manager : rig.start(); }
    PresetLibraryRig rig;
};

TEST_F (PresetDirtyFlag, ANewManagerIsCleanAndShowsInit)
{
    auto& m = manager();
    EXPECT_FALSE (m.isDirty());
    EXPECT_EQ (m.getCurrentName(), "INIT");
    EXPECT_EQ (m.getCurrentIndex(), -1);
    EXPECT_FALSE (rig.host.getPresetSelection().valid);
}

TEST_F (PresetDirtyFlag, FollowsParameterEditsExactlyWithoutTolerance)
{
    auto& m = manager();
    const auto reference = rig.host.plain ("filter.frequency");

    rig.host.setPlain ("filter.frequency", 2000.0f);
    EXPECT_TRUE (m.isDirty());

    rig.host.setPlain ("filter.frequency", reference);
    EXPECT_FALSE (m.isDirty());

    // The smallest step away still counts.
    auto* raw = rig.host.owner.tree.getRawParameterValue ("filter.frequency");
    // This store goes straight into the atomic, past the parameter's range and its listeners, so
    // the flag has to be recomputed by hand.
    raw->store (std::nextafter (reference, 30000.0f));
    m.recomputeDirty();
    EXPECT_TRUE (m.isDirty());
    raw->store (reference);
    m.recomputeDirty();
    EXPECT_FALSE (m.isDirty());
}

TEST_F (PresetDirtyFlag, AnEditWhileAnotherThreadHoldsTheStateDoesNotWaitForIt)
{
    // A state restored on another thread holds the state lock while it sets
    // parameters; an edit on the message thread must not wait for that lock
    // inside the parameter's listener call, or the two threads can deadlock.
    auto& m = manager();
    std::promise<void> locked;
    std::atomic<bool> released { false };
    std::thread restorer ([&]
    {
        const std::lock_guard<std::recursive_mutex> hold (rig.host.stateLock());
        // Signalled after the lock is taken, so the edit below is certain to fall inside the time
        // the other thread holds it.
        locked.set_value();
        std::this_thread::sleep_for (std::chrono::seconds (1));
        released = true;
    });

    locked.get_future().wait();
    rig.host.setPlain ("filter.frequency", 2000.0f);
    // The flag is set before the guard lets go, so an edit that had waited for the lock would read
    // true here.
    EXPECT_FALSE (released.load()) << "the edit waited for the other thread's state lock";
    restorer.join();

    m.timerCallback();
    EXPECT_TRUE (m.isDirty()) << "the next tick takes the edit into account";
}

TEST_F (PresetDirtyFlag, FollowsTheSoundOutsideTheParameters)
{
    auto& m = manager();
    // Each function changes one part of the sound when on is true. With false it must put back
    // exactly what the fake host started with, or the second check would still find a difference.
    const std::vector<std::pair<const char*, std::function<void (quarmelo::test::FakePresetHost&, bool)>>> parts = {
        { "rack order", [] (auto& h, bool on) { h.order = on ? std::array<std::uint8_t, 5> { 0, 1, 2, 3, 4 }
                                                             : std::array<std::uint8_t, 5> { 2, 3, 4, 0, 1 }; } },
        { "role routing", [] (auto& h, bool on) { h.routed = on; } },
        { "arpeggiator", [] (auto& h, bool on) { h.arpWord = on ? 161u : 160u; } },
        { "one-shots", [] (auto& h, bool on) { h.oneShots = on ? juce::String::repeatedString ("c", 64) : ""; } },
        { "macro names", [] (auto& h, bool on) { h.names[2] = on ? "WIDTH" : "MACRO 3"; } },
    };

    for (const auto& [label, change] : parts)
    {
        SCOPED_TRACE (label);
        change (rig.host, true);
        m.recomputeDirty();
        EXPECT_TRUE (m.isDirty());
        change (rig.host, false);
        m.recomputeDirty();
        EXPECT_FALSE (m.isDirty());
    }
}

TEST_F (PresetDirtyFlag, AShapeEditedAndRestoredIsCleanAgain)
{
    auto& m = manager();
    const auto original = rig.host.shapes[1];
    auto edited = original;
    edited.points[1].y = 0.5f;

    rig.host.setShape (1, edited);
    m.recomputeDirty();
    EXPECT_TRUE (m.isDirty());

    rig.host.setShape (1, original);
    m.recomputeDirty();
    EXPECT_FALSE (m.isDirty());
}

TEST_F (PresetDirtyFlag, AdoptsASelectionTheHostStatePublished)
{
    auto& m = manager();
    const auto init = m.findPresetByIdentity ("factory:INIT:INIT - POLY");
    ASSERT_GE (init, 0);

    // A project saved with this preset loaded and one knob moved.
    auto restored = rig.host.getPresetSelection();
    // Only the identity and the cutoff are changed in the host's record. The clean check further
    // down relies on the rest matching the live sound.
    restored.valid = true;
    restored.name = "INIT - POLY";
    restored.category = "INIT";
    restored.factory = true;
    restored.values[28] = 500.0f;
    rig.host.setPresetSelection (restored);

    // Nothing is called on the manager between publishing and asking; the host's new record has to
    // be enough. The index is found from the identity, which reads factory, category and name
    // joined by colons.
    EXPECT_EQ (m.getCurrentIndex(), init);
    EXPECT_EQ (m.getCurrentName(), "INIT - POLY");
    // The live cutoff is the default, the restored reference says 500 Hz.
    EXPECT_TRUE (m.isDirty());

    // The reference holds the restored value snapped through the range.
    auto* parameter = rig.host.owner.tree.getParameter ("filter.frequency");
    auto snapped = 500.0f;

    // Dirtiness is compared without tolerance, so the test needs the same bits as the reference.
    // One conversion there and back can still differ in the last digits from two.
    for (int pass = 0; pass < 2; ++pass)
        snapped = parameter->convertFrom0to1 (parameter->convertTo0to1 (snapped));

    rig.host.owner.tree.getRawParameterValue ("filter.frequency")->store (snapped);
    m.recomputeDirty();
    EXPECT_FALSE (m.isDirty());

    // Publishing an invalid selection means that no preset is loaded, which brings back the INIT
    // name and index -1.
    rig.host.setPresetSelection (Selection());
    EXPECT_EQ (m.getCurrentName(), "INIT");
    EXPECT_EQ (m.getCurrentIndex(), -1);
}
} // namespace

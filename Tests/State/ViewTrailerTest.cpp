/*
 * Checks the two stored forms of the editor's view: a packed 32-bit word, and a trailer placed
 * after the state tree in a saved blob. The trailer is an 8-byte magic followed by a ValueTree of
 * its own. Write tests append it with appendTrailer and read it back; read tests build it by hand
 * in handTrailer, so that single properties can be made wrong. Invalid data is refused as a whole:
 * a word then gives the default view, and readTrailer returns false and leaves the caller's view
 * unchanged.
 */
#include "State/ViewState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <functional>

namespace vornith::state
{
namespace
{
ViewState view (int page, int envelopeBank, int lfoBank, int width, bool pattern, bool sound)
{
    ViewState v;
    v.page = page;
    v.envelopeBank = envelopeBank;
    v.lfoBank = lfoBank;
    v.editorWidth = width;
    v.randomizePattern = pattern;
    v.randomizeSound = sound;
    return v;
}

// Put into the output before a read. It differs from the views those reads should give, so an
// untouched output can be told from an adopted one.
const ViewState marker = view (3, 5, 2, 2304, false, true);

//==============================================================================
struct WordCase
{
    const char* label;
    std::uint32_t word;
    ViewState expected;
};

class ViewWord : public ::testing::TestWithParam<WordCase> {};

TEST_P (ViewWord, CutsTheFieldsOrFallsBackToTheDefault)
{
    const auto& c = GetParam();
    const auto record = ViewState::fromViewWord (c.word);
    EXPECT_EQ (record, c.expected) << c.label;
    // Refused words also decode to the default view and cannot be recovered from it, so only other
    // records are packed again and compared.
    if (record != ViewState {})
    {
        EXPECT_EQ (record.toViewWord(), c.word) << c.label;
    }
}

constexpr std::uint32_t word (std::uint32_t page, std::uint32_t env, std::uint32_t lfo, std::uint32_t pattern,
                              std::uint32_t sound, std::uint32_t width)
{
    // Page takes bits 0-1, envelope bank 2-4, LFO bank 5-6, the flags bits 7 and 8, and width the
    // bits from 9 up. For example, word (1, 0, 1, 0, 1, 768) is 1 + 32 + 256 + 393216 = 393505.
    // Values are not masked, so one too large for its field would spill into the next.
    return page | env << 2 | lfo << 5 | pattern << 7 | sound << 8 | width << 9;
}

// The refused words each break one rule with a value that still fits its bits: envelope banks 6
// and 7 fit three bits, though only 0 to 5 are valid. A width is either 0 or 768 to 2304, so 767
// and 2305 lie just outside.
INSTANTIATE_TEST_SUITE_P (Cases, ViewWord, ::testing::Values (
    WordCase { "construction word", 128, ViewState {} },
    WordCase { "everything at its top", word (3, 5, 2, 1, 1, 2304), view (3, 5, 2, 2304, true, true) },
    WordCase { "sound only", word (1, 0, 1, 0, 1, 768), view (1, 0, 1, 768, false, true) },
    WordCase { "envelope bank 6", word (1, 6, 0, 1, 0, 0), ViewState {} },
    WordCase { "envelope bank 7", word (1, 7, 0, 1, 0, 0), ViewState {} },
    WordCase { "LFO bank 3", word (1, 0, 3, 1, 0, 0), ViewState {} },
    WordCase { "no randomize target", word (2, 1, 1, 0, 0, 1000), ViewState {} },
    WordCase { "width 767", word (2, 0, 0, 1, 0, 767), ViewState {} },
    WordCase { "width 2305", word (2, 0, 0, 1, 0, 2305), ViewState {} }));

TEST (ViewWordFromRecord, InvalidRecordsGiveNoWord)
{
    EXPECT_EQ (ViewState {}.toViewWord(), ViewState::defaultViewWord);
    // Each record breaks one rule. Packed regardless, page 4 would set bit 2 and read as page 0
    // with envelope bank 1, so no word may come back at all.
    EXPECT_FALSE (view (4, 0, 0, 0, true, false).toViewWord().has_value());
    EXPECT_FALSE (view (0, -1, 0, 0, true, false).toViewWord().has_value());
    EXPECT_FALSE (view (0, 0, 0, 0, false, false).toViewWord().has_value());
    EXPECT_FALSE (view (0, 0, 0, 700, true, false).toViewWord().has_value());
}

//==============================================================================
juce::MemoryBlock stateTreeBytes()
{
    // A small but readable state tree: readTrailer has to get past it to reach the trailer.
    juce::ValueTree root ("VORNITH_ANALOG_M1");
    root.setProperty ("schemaVersion", 17, nullptr);
    root.appendChild (juce::ValueTree ("PARAM", { { "id", "osc1.level" }, { "value", 0.5 } }), nullptr);
    juce::MemoryOutputStream stream;
    root.writeToStream (stream);
    return stream.getMemoryBlock();
}

juce::MemoryBlock blobWithTrailer (const ViewState& v)
{
    juce::MemoryOutputStream stream;
    stream << stateTreeBytes();
    v.appendTrailer (stream);
    return stream.getMemoryBlock();
}

TEST (ViewTrailerWrite, TheDefaultViewWritesNothing)
{
    // Equal bytes mean that not even the magic is written, so the blob is the plain state tree.
    EXPECT_EQ (blobWithTrailer (ViewState {}), stateTreeBytes());
}

TEST (ViewTrailerWrite, AnInvalidViewWritesNothing)
{
    EXPECT_EQ (blobWithTrailer (view (0, 0, 0, 0, false, false)), stateTreeBytes());
    EXPECT_EQ (blobWithTrailer (view (0, 0, 0, 700, true, false)), stateTreeBytes());
}

TEST (ViewTrailerWrite, SoundOnlyRandomizeIsWrittenEvenWhenAllElseIsDefault)
{
    const auto v = view (0, 0, 0, 0, false, true);
    const auto blob = blobWithTrailer (v);
    const auto tree = stateTreeBytes();
    // There must be more than the 8 bytes of magic, because a tree has to follow it.
    ASSERT_GT (blob.getSize(), tree.getSize() + 8);
    EXPECT_EQ (juce::String ((const char*) blob.getData() + tree.getSize(), 8), "KWDVIEW1");

    auto read = marker;
    ASSERT_TRUE (ViewState::readTrailer (blob.getData(), blob.getSize(), read));
    EXPECT_EQ (read, v);
}

TEST (ViewTrailerWrite, TheTreeHoldsSevenPropertiesInOrder)
{
    const auto blob = blobWithTrailer (view (2, 4, 1, 1200, true, true));
    // Skips the state tree and the magic, leaving the view tree alone to be parsed.
    const auto offset = stateTreeBytes().getSize() + 8;
    const auto tree = juce::ValueTree::readFromData ((const char*) blob.getData() + offset, blob.getSize() - offset);
    ASSERT_EQ (tree.getType().toString(), "QUARMELO_VIEW");
    const juce::StringArray expected { "version", "page", "envelopeBank", "lfoBank", "editorWidth",
                                       "randomizePattern", "randomizeSound" };
    ASSERT_EQ (tree.getNumProperties(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (tree.getPropertyName (i).toString(), expected[i]);
    EXPECT_EQ (tree.getNumChildren(), 0);
    // The stored types matter as well as the values, since the reader refuses numbers or flags of
    // another type.
    EXPECT_TRUE (tree.getProperty ("version").isInt());
    EXPECT_EQ ((int) tree.getProperty ("version"), 1);
    EXPECT_TRUE (tree.getProperty ("randomizeSound").isBool());
}

TEST (ViewTrailerWrite, EveryValidViewRoundTrips)
{
    // Bit 0 of flags is the pattern target and bit 1 the sound target. It starts at 1 because a
    // view with neither is invalid and writes nothing. That makes 4 x 6 x 3 x 4 x 3 = 864
    // combinations.
    for (int page = 0; page < 4; ++page)
        for (int env = 0; env < 6; ++env)
            for (int lfo = 0; lfo < 3; ++lfo)
                for (int width : { 0, 768, 1500, 2304 })
                    for (int flags = 1; flags < 4; ++flags)
                    {
                        const auto v = view (page, env, lfo, width, (flags & 1) != 0, (flags & 2) != 0);
                        // The default view writes no trailer, so there would be nothing to read
                        // back.
                        if (v.isDefault())
                            continue;
                        const auto blob = blobWithTrailer (v);
                        ViewState read;
                        ASSERT_TRUE (ViewState::readTrailer (blob.getData(), blob.getSize(), read));
                        EXPECT_EQ (read, v);
                    }
}

//==============================================================================
/** A trailer built by hand from a view tree that each case edits. */
juce::MemoryBlock handTrailer (const std::function<void (juce::ValueTree&)>& edit, const char* magic = "KWDVIEW1")
{
    juce::ValueTree tree ("QUARMELO_VIEW");
    tree.setProperty ("version", 1, nullptr);
    tree.setProperty ("page", 2, nullptr);
    tree.setProperty ("envelopeBank", 3, nullptr);
    tree.setProperty ("lfoBank", 1, nullptr);
    tree.setProperty ("editorWidth", 1024, nullptr);
    tree.setProperty ("randomizePattern", true, nullptr);
    tree.setProperty ("randomizeSound", false, nullptr);
    // Runs after the valid values are in place, so a case changes only what it names. The tree is
    // passed by reference, which lets a case put another tree in its place.
    edit (tree);

    juce::MemoryOutputStream stream;
    stream << stateTreeBytes();
    // Exactly 8 characters, without the literal's terminator; the tree starts at the next byte.
    stream.write (magic, 8);
    tree.writeToStream (stream);
    return stream.getMemoryBlock();
}

struct TrailerCase
{
    const char* label;
    std::function<void (juce::ValueTree&)> edit;
    bool adopted;
};

class ViewTrailerRead : public ::testing::TestWithParam<TrailerCase> {};

TEST_P (ViewTrailerRead, AdoptsOnlyValidTrailers)
{
    const auto& c = GetParam();
    const auto blob = handTrailer (c.edit);
    auto read = marker;
    EXPECT_EQ (ViewState::readTrailer (blob.getData(), blob.getSize(), read), c.adopted) << c.label;
    // A refused trailer must leave every field of the marker, not just report false; an adopted
    // one gives handTrailer's values, whatever version or extra property was set.
    EXPECT_EQ (read, c.adopted ? view (2, 3, 1, 1024, true, false) : marker) << c.label;
}

auto setTo (const char* key, juce::var value)
{
    // The key is captured as a pointer and used only when the case runs, so it must outlive the
    // suite, as a string literal does.
    return [key, value] (juce::ValueTree& t) { t.setProperty (key, value, nullptr); };
}

auto without (const char* key)
{
    return [key] (juce::ValueTree& t) { t.removeProperty (key, nullptr); };
}

// A higher version and unknown properties are accepted, so trailers can grow. Known properties
// must all be present, in range and of the exact type: page 2 is refused as 2.0, as "2" and as a
// 64-bit integer.
INSTANTIATE_TEST_SUITE_P (Cases, ViewTrailerRead, ::testing::Values (
    TrailerCase { "as written", [] (juce::ValueTree&) {}, true },
    TrailerCase { "version 2", setTo ("version", 2), true },
    TrailerCase { "an extra property", setTo ("future", "x"), true },
    TrailerCase { "version 0", setTo ("version", 0), false },
    TrailerCase { "no version", without ("version"), false },
    TrailerCase { "version as text", setTo ("version", "1"), false },
    TrailerCase { "width 700", setTo ("editorWidth", 700), false },
    TrailerCase { "width 2305", setTo ("editorWidth", 2305), false },
    TrailerCase { "page 4", setTo ("page", 4), false },
    TrailerCase { "envelope bank 6", setTo ("envelopeBank", 6), false },
    TrailerCase { "LFO bank -1", setTo ("lfoBank", -1), false },
    TrailerCase { "no randomize target", setTo ("randomizePattern", false), false },
    TrailerCase { "page as a double", setTo ("page", 2.0), false },
    TrailerCase { "page as text", setTo ("page", "2"), false },
    TrailerCase { "page as a 64-bit int", setTo ("page", (juce::int64) 2), false },
    TrailerCase { "flag as an int", setTo ("randomizeSound", 0), false },
    TrailerCase { "no width", without ("editorWidth"), false },
    TrailerCase { "other type", [] (juce::ValueTree& tree) {
        // A ValueTree's type is fixed when it is made, so the properties are copied into a tree of
        // another type, which then takes the place of the original.
        juce::ValueTree other ("VIEW");
        other.copyPropertiesFrom (tree, nullptr);
        tree = other; }, false },
    TrailerCase { "nested children", [] (juce::ValueTree& tree) {
        juce::ValueTree child ("A");
        child.appendChild (juce::ValueTree ("B"), nullptr);
        tree.appendChild (child, nullptr); }, false }));

TEST (ViewTrailerReadBlob, NeedsTheMagicAndAByteAfterIt)
{
    const auto tree = stateTreeBytes();
    // Shared by all the refused reads below; the last check shows that none of them changed it.
    ViewState read = marker;

    juce::MemoryOutputStream endsAtMagic;
    endsAtMagic << tree;
    endsAtMagic.write ("KWDVIEW1", 8);
    // The magic is complete here, but no byte of a tree follows it.
    EXPECT_FALSE (ViewState::readTrailer (endsAtMagic.getData(), endsAtMagic.getDataSize(), read));

    const auto wrongMagic = handTrailer ([] (juce::ValueTree&) {}, "KWDVIEW2");
    EXPECT_FALSE (ViewState::readTrailer (wrongMagic.getData(), wrongMagic.getSize(), read));

    EXPECT_FALSE (ViewState::readTrailer (tree.getData(), tree.getSize(), read));
    EXPECT_FALSE (ViewState::readTrailer (nullptr, 100, read));
    EXPECT_FALSE (ViewState::readTrailer (tree.getData(), 0, read));

    const auto good = handTrailer ([] (juce::ValueTree&) {});
    // Cuts the blob at each length from the bare state tree up to one byte short of the whole. A
    // part of a trailer must never be adopted, wherever it ends.
    for (auto size = tree.getSize(); size < good.getSize(); ++size)
        EXPECT_FALSE (ViewState::readTrailer (good.getData(), size, read)) << "cut at " << size;
    EXPECT_EQ (read, marker);
}

TEST (ViewTrailerReadBlob, AnUnreadableStateTreeHasNoTrailer)
{
    auto blob = handTrailer ([] (juce::ValueTree&) {});
    // The magic and the view tree stay intact further on, so this shows that the trailer is not
    // found by searching for its magic alone.
    static_cast<char*> (blob.getData())[0] = 0;     // empty type: no tree at the start
    ViewState read = marker;
    EXPECT_FALSE (ViewState::readTrailer (blob.getData(), blob.getSize(), read));
    EXPECT_EQ (read, marker);
}
} // namespace
} // namespace vornith::state

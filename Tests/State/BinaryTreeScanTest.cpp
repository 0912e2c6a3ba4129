/*
 * Checks that measuring a serialised juce::ValueTree gives the length the JUCE reader would
 * consume, and that damaged, too deep or name-flooded data is refused beforehand. Blobs come from
 * real trees through bytesOf or are put together byte by byte, and go to measureBinaryValueTree,
 * which yields a size or nothing. Where a blob is accepted, several tests run the framework's
 * reader over the same bytes and compare where it stops or what it built. Limits are taken from
 * the named constants, so the boundary cases move with them.
 */
#include "State/BinaryTreeScan.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vornith::state
{
namespace
{
// Covers int, 64-bit int, double, both booleans, text, binary and void values, plus nested
// children, so a scan that misjudges the size of one of these kinds ends at the wrong byte.
juce::ValueTree sampleTree()
{
    juce::ValueTree root ("VORNITH_ANALOG_M1");
    root.setProperty ("schemaVersion", 17, nullptr);
    // The cast binds before the shift, so the shift is done in 64 bits. The result needs more than
    // 32 bits and cannot be stored as a plain int.
    root.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    root.setProperty ("wheel", 0.5, nullptr);
    root.setProperty ("lightCpuMode", true, nullptr);
    root.setProperty ("off", false, nullptr);
    root.setProperty ("text", juce::String::fromUTF8 ("2,3,4,0,1 \xc3\xa9"), nullptr);
    // The length is passed explicitly because the data begins with a zero byte, which would end a
    // C string at once.
    root.setProperty ("blob", juce::MemoryBlock ("\0\1\2\3", 4), nullptr);
    root.setProperty ("nothing", juce::var(), nullptr);
    for (int i = 0; i < 3; ++i)
    {
        juce::ValueTree parameter ("PARAM");
        parameter.setProperty ("id", "p" + juce::String (i), nullptr);
        parameter.setProperty ("value", i * 0.25, nullptr);
        root.appendChild (parameter, nullptr);
    }
    return root;
}

std::vector<char> bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    // Two pointers select the range constructor, which copies the bytes out before the stream that
    // owns them is destroyed.
    return { (const char*) stream.getData(), (const char*) stream.getData() + stream.getDataSize() };
}

/** A chain of `levels` trees, each the only child of the one before. */
std::vector<char> chainBytes (int levels)
{
    // Written by hand so that no deep ValueTree has to be built. Every level but the last takes
    // five bytes and the last takes four: two levels give A 0 0 1 1 A 0 0 0, nine bytes.
    std::vector<char> bytes;
    for (int i = 0; i < levels; ++i)
    {
        const bool last = i == levels - 1;
        bytes.insert (bytes.end(), { 'A', 0, 0 });        // type, no properties
        if (last)
            bytes.push_back (0);                          // no children
        else
            bytes.insert (bytes.end(), { 1, 1 });         // one child
    }
    return bytes;
}

TEST (BinaryTreeScan, EndsWhereTheFrameworkReaderEnds)
{
    auto bytes = bytesOf (sampleTree());
    const auto treeSize = bytes.size();
    // Trailing bytes tell a real measurement apart from one that just returns the buffer's size.
    bytes.insert (bytes.end(), { 'K', 'W', 'D' });

    const auto measured = measureBinaryValueTree (bytes.data(), bytes.size());
    ASSERT_TRUE (measured.has_value());
    EXPECT_EQ (*measured, treeSize);

    // The last argument makes the stream refer to the vector without copying it, so bytes must
    // stay alive and unchanged while it is read.
    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
    const auto read = juce::ValueTree::readFromStream (stream);
    EXPECT_TRUE (read.isEquivalentTo (sampleTree()));
    EXPECT_EQ ((std::size_t) stream.getPosition(), *measured);
}

TEST (BinaryTreeScan, EveryTruncationIsRefused)
{
    const auto bytes = bytesOf (sampleTree());
    // Runs over the strict prefixes. The full length is left out because it is valid, and length
    // zero has its own test below.
    for (std::size_t size = 1; size < bytes.size(); ++size)
        EXPECT_FALSE (measureBinaryValueTree (bytes.data(), size).has_value()) << "size " << size;
}

TEST (BinaryTreeScan, NestingIsBounded)
{
    const auto allowed = chainBytes (maximumValueTreeDepth);
    // Comparing the optional with a size checks two things at once, as an empty optional never
    // equals a value.
    EXPECT_EQ (measureBinaryValueTree (allowed.data(), allowed.size()), allowed.size());

    const auto tooDeep = chainBytes (maximumValueTreeDepth + 1);
    EXPECT_FALSE (measureBinaryValueTree (tooDeep.data(), tooDeep.size()).has_value());

    // 200000 levels make 999999 bytes. The scan has to give up at its depth limit and not use
    // stack in proportion to the nesting.
    const auto hostile = chainBytes (200000);
    EXPECT_FALSE (measureBinaryValueTree (hostile.data(), hostile.size()).has_value());
}

/** A root and `children` children, each with `propertiesEach` properties,
    every name (types included) used once in the whole blob. */
std::vector<char> distinctNameBytes (int children, int propertiesEach, int rootProperties)
{
    // One counter serves types and properties alike, so no name repeats. One child with two
    // properties under a root with one gives n0 to n4: five names, from (1 + 1) + 1 x (1 + 2).
    int next = 0;
    const auto fresh = [&next] { return juce::Identifier ("n" + juce::String (next++)); };
    const auto fill = [&fresh] (juce::ValueTree& tree, int count)
    {
        for (int i = 0; i < count; ++i)
            tree.setProperty (fresh(), i, nullptr);
    };
    juce::ValueTree root (fresh());
    fill (root, rootProperties);
    for (int c = 0; c < children; ++c)
    {
        juce::ValueTree child (fresh());
        fill (child, propertiesEach);
        root.appendChild (child, nullptr);
    }
    return bytesOf (root);
}

// One shape for distinctNameBytes, and whether the scan should let the resulting blob through.
struct NameBoundCase
{
    const char* label;
    int children;
    int propertiesEach;
    int rootProperties;
    bool accepted;
};

// GoogleTest finds this overload by argument type and prints the label in place of the struct's
// raw bytes.
void PrintTo (const NameBoundCase& c, std::ostream* out) { *out << c.label; }

class BinaryTreeScanNameBounds : public ::testing::TestWithParam<NameBoundCase> {};

// The framework's reader takes time in the square of the properties of a tree
// and of the distinct names of a blob; a flood of either is refused before it,
// and what the bounds let through it reads at once.
TEST_P (BinaryTreeScanNameBounds, RefusesFloodsOfNamesAndReadsTheRest)
{
    const auto& c = GetParam();
    const auto bytes = distinctNameBytes (c.children, c.propertiesEach, c.rootProperties);
    const auto measured = measureBinaryValueTree (bytes.data(), bytes.size());
    EXPECT_EQ (measured.has_value(), c.accepted) << c.label;
    // A refused blob ends the test here, so the slow reader is not run on a flood.
    if (! measured)
        return;
    EXPECT_EQ (*measured, bytes.size()) << c.label;
    const auto tree = juce::ValueTree::readFromData (bytes.data(), bytes.size());
    EXPECT_EQ (tree.getNumProperties(), c.rootProperties) << c.label;
    EXPECT_EQ (tree.getNumChildren(), c.children) << c.label;
}

// A root and fifteen children, each with 1023 properties, hold 16 x 1024 names
// with their types; one more property on the root is one name too many.
constexpr int namesPerFullTree = maximumValueTreeProperties;
// Each full tree uses its share of names on one type and its properties. One share is subtracted
// for the root: 16 shares leave 15 children.
constexpr int fullChildren = maximumValueTreeNames / namesPerFullTree - 1;

// In the last case the root has exactly as many properties as one tree may have, so the bound on a
// tree does not apply and the refusal must come from the count over the whole blob.
INSTANTIATE_TEST_SUITE_P (Cases, BinaryTreeScanNameBounds, ::testing::Values (
    NameBoundCase { "properties of one tree at the bound", 0, 0, maximumValueTreeProperties, true },
    NameBoundCase { "properties of one tree past the bound", 0, 0, maximumValueTreeProperties + 1, false },
    NameBoundCase { "properties of a child past the bound", 1, maximumValueTreeProperties + 1, 0, false },
    NameBoundCase { "names of the blob at the bound", fullChildren, namesPerFullTree - 1, namesPerFullTree - 1, true },
    NameBoundCase { "names of the blob one past the bound", fullChildren, namesPerFullTree - 1,
                    namesPerFullTree, false }));

// Raw bytes handed to the scan as they stand, with a label naming the fault.
struct ScanBytesCase
{
    const char* label;
    std::vector<char> bytes;
};

class BinaryTreeScanRefuses : public ::testing::TestWithParam<ScanBytesCase> {};

// A compressed int starts with its count of value bytes, whose top bit is the sign, followed by
// the value with its lowest byte first. So 4, ff, ff, ff, 7f reads as 2147483647, and 0x81, 1
// reads as minus one.
TEST_P (BinaryTreeScanRefuses, MalformedTrees)
{
    const auto& c = GetParam();
    EXPECT_FALSE (measureBinaryValueTree (c.bytes.data(), c.bytes.size()).has_value()) << c.label;
}

// Bytes: type text and 0, property count, [name, 0, value size, marker, data]..., child count.
INSTANTIATE_TEST_SUITE_P (Cases, BinaryTreeScanRefuses, ::testing::Values (
    ScanBytesCase { "empty type", { 0, 0, 0 } },
    ScanBytesCase { "type without terminator", { 'A', 'B' } },
    ScanBytesCase { "huge child count", { 'A', 0, 0, 4, '\xff', '\xff', '\xff', 0x7f } },
    ScanBytesCase { "negative child count", { 'A', 0, 0, (char) 0x81, 1 } },
    ScanBytesCase { "huge property count", { 'A', 0, 4, '\xff', '\xff', '\xff', 0x7f, 0 } },
    ScanBytesCase { "compressed int of five bytes", { 'A', 0, 5, 1, 0, 0, 0, 0, 0 } },
    ScanBytesCase { "empty property name", { 'A', 0, 1, 0, 1, 2, 0 } },
    ScanBytesCase { "binary larger than the data", { 'A', 0, 1, 'b', 0, 4, '\xff', '\xff', '\xff', 0x7f, 8, 0 } },
    ScanBytesCase { "array value", { 'A', 0, 1, 'a', 0, 2, 7, 0, 0 } },
    ScanBytesCase { "unknown value kind", { 'A', 0, 1, 'u', 0, 1, 42, 0 } },
    ScanBytesCase { "int with the wrong size", { 'A', 0, 1, 'i', 0, 3, 1, 7, 0, 0 } },
    ScanBytesCase { "negative value size", { 'A', 0, 1, 'n', 0, (char) 0x81, 1, 0 } }));

TEST (BinaryTreeScan, WhatItAcceptsTheFrameworkReadsToTheSameEnd)
{
    // Damaged copies of a real tree: whatever the scan lets through must be
    // safe for the framework's reader and end at the same byte.
    const auto original = bytesOf (sampleTree());
    // The fixed seed repeats the same damage on each run, so the round number in a failure message
    // is enough to reproduce it.
    std::mt19937 random (77);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round)
    {
        auto bytes = original;
        // Overwrites one to three bytes. Positions may coincide and a new value may equal the old,
        // so some copies can remain intact.
        const int damage = 1 + (int) (random() % 3);
        for (int i = 0; i < damage; ++i)
            bytes[random() % bytes.size()] = (char) (random() % 256);

        const auto measured = measureBinaryValueTree (bytes.data(), bytes.size());
        if (! measured)
            continue;
        ++accepted;
        juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);
        const auto tree = juce::ValueTree::readFromStream (stream);
        // These are assertions, not expectations, so the loop stops at the first bad round and
        // does not report thousands.
        ASSERT_TRUE (tree.isValid()) << "round " << round;
        ASSERT_EQ ((std::size_t) stream.getPosition(), *measured) << "round " << round;
    }
    // Without this check, a scan that refused everything would pass the test without the reader
    // ever being compared.
    EXPECT_GT (accepted, 0);
}

TEST (BinaryTreeScan, NothingToReadIsRefused)
{
    const char byte = 'A';
    // A null pointer is refused even when the size claims data, and a valid pointer is refused
    // when the size is zero.
    EXPECT_FALSE (measureBinaryValueTree (nullptr, 10).has_value());
    EXPECT_FALSE (measureBinaryValueTree (&byte, 0).has_value());
}
} // namespace
} // namespace vornith::state

/*
 * Checks which saved component states count as readable, by building states in the layout of the
 * JUCE VST3 wrapper and changing one part at a time. StateLayout joins the parts into bytes,
 * with() applies a change to a fresh layout, and each table case hands the result to
 * isComponentStateReadable. The tree and its declared size are separate hooks, so a case can make
 * them disagree; a case that changes the tree but wants a matching size has to replace both. The
 * last test checks the limit on the total size from both sides.
 */
#include "State/ComponentStateScan.h"

#include "State/BinaryTreeScan.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vornith::state
{
namespace
{
using Bytes = std::vector<char>;

void appendTree (Bytes& bytes, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    bytes.insert (bytes.end(), (const char*) stream.getData(), (const char*) stream.getData() + stream.getDataSize());
}

// Writes eight bytes, lowest first, whatever the machine's own order: 0x0102 becomes 02 01
// followed by six zeros.
void appendSize (Bytes& bytes, std::uint64_t size)
{
    for (int i = 0; i < 8; ++i)
        bytes.push_back ((char) (size >> (8 * i)));
}

const juce::ValueTree& privateTree()
{
    // Built on first use and shared from then on. Returning a reference is fine because the static
    // lives until the program ends.
    static const juce::ValueTree tree = []
    {
        // The type name is the same text as the closing marker, so an intact state contains that
        // text twice: at the start of the tree and at its very end.
        juce::ValueTree t ("JUCEPrivateData");
        t.setProperty ("Bypass", false, nullptr);
        return t;
    }();
    return tree;
}

// Measured by serialising, so the expected size follows the framework's format and not a number
// kept by hand.
std::size_t privateTreeSize()
{
    Bytes bytes;
    appendTree (bytes, privateTree());
    return bytes.size();
}

/** A component state laid out as the VST3 wrapper writes it: the processor's
    state, eight zero bytes, the wrapper's tree, its size and the marker. The
    hooks let a case damage one part. */
struct StateLayout
{
    Bytes processorState { 'V', 'O', 'R', 'N', 0, 1, 2, 3 };
    std::size_t leadingZeros = 8;
    // This hook and declaredSize agree by default. Replacing one alone produces a size that no
    // longer describes the tree.
    std::function<void (Bytes&)> writeTree = [] (Bytes& b) { appendTree (b, privateTree()); };
    std::function<std::uint64_t()> declaredSize = privateTreeSize;

    // The size and marker come last, so a reader can find the tree by working back from the end.
    // With the defaults the length is 8 + 8 + tree + 8 + 15 bytes.
    Bytes bytes() const
    {
        auto out = processorState;
        out.insert (out.end(), leadingZeros, 0);
        writeTree (out);
        appendSize (out, declaredSize());
        const char marker[] = "JUCEPrivateData";
        // The minus one drops the terminating zero of the array, leaving the 15 characters of the
        // marker.
        out.insert (out.end(), marker, marker + sizeof (marker) - 1);
        return out;
    }
};

struct ScanCase
{
    const char* label;
    // A function and not finished bytes, so the state is built when its case runs and not when the
    // suite is registered.
    std::function<Bytes()> make;
    bool readable;
};

// Starts from a new default layout each time, so one case's change cannot reach another.
StateLayout with (const std::function<void (StateLayout&)>& change)
{
    StateLayout layout;
    change (layout);
    return layout;
}

void PrintTo (const ScanCase& c, std::ostream* out) { *out << c.label; }

class ComponentStateScanCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P (ComponentStateScanCases, ReadableOnlyWhenEverySizeFits)
{
    const auto& c = GetParam();
    const auto bytes = c.make();
    EXPECT_EQ (isComponentStateReadable (bytes.data(), bytes.size()), c.readable) << c.label;
}

INSTANTIATE_TEST_SUITE_P (Cases, ComponentStateScanCases, ::testing::Values (
    ScanCase { "as the wrapper writes it", [] { return StateLayout().bytes(); }, true },
    ScanCase { "without a processor state",
               [] { return with ([] (StateLayout& l) { l.processorState.clear(); }).bytes(); }, true },
    ScanCase { "without the wrapper's tree",
               [] { return with ([] (StateLayout& l) {
                   // With no tree and a declared size of zero the parts still agree, so the state
                   // stays readable.
                   l.writeTree = [] (Bytes&) {};
                   l.declaredSize = [] { return std::uint64_t { 0 }; };
               }).bytes(); }, true },
    ScanCase { "without the marker", [] { return Bytes { 'V', 'O', 'R', 'N', 0, 1, 2, 3 }; }, true },
    ScanCase { "tree size past the start of the data",
               [] { return with ([] (StateLayout& l) {
                   // This size does not fit in 32 bits. Cut down to 32 bits it would read as
                   // 0x10000000, so the comparison needs the full width.
                   l.declaredSize = [] { return std::uint64_t { 0x110000000 }; };
               }).bytes(); }, false },
    ScanCase { "tree size of minus one",
               [] { return with ([] (StateLayout& l) {
                   // All bits set is minus one as a signed number, and as an unsigned one it wraps
                   // to zero when one is added, so a bounds check that adds first would be misled.
                   l.declaredSize = [] { return ~std::uint64_t { 0 }; };
               }).bytes(); }, false },
    ScanCase { "tree size leaving no room for the leading eight bytes",
               [] { return with ([] (StateLayout& l) {
                   // Seven zeros and no processor state leave one byte too few before the tree.
                   // The accepted case without a processor state has exactly eight.
                   l.processorState.clear();
                   l.leadingZeros = 7;
               }).bytes(); }, false },
    ScanCase { "tree cut short of its child count",
               [] { return with ([] (StateLayout& l) {
                   // The last byte of the tree is its child count of zero. The declared size
                   // shrinks along with it, so size and marker still line up and the tree itself
                   // is the only fault.
                   l.writeTree = [] (Bytes& b) { appendTree (b, privateTree()); b.pop_back(); };
                   l.declaredSize = [] { return (std::uint64_t) privateTreeSize() - 1; };
               }).bytes(); }, false },
    ScanCase { "tree size one byte past the tree",
               [] { return with ([] (StateLayout& l) {
                   // Counted back from the size field, the tree would now begin on the last of the
                   // leading zeros, which reads as an empty type name.
                   l.declaredSize = [] { return (std::uint64_t) privateTreeSize() + 1; };
               }).bytes(); }, false },
    ScanCase { "tree declaring 1.4 billion children",
               [] { return with ([] (StateLayout& l) {
                   // Type, no properties, then a four-byte child count.
                   static const Bytes lying { 'P', 0, 0, 4, 0, 0x78, 0x72, 0x53 };
                   // The hooks run after the lambda that sets them has returned, so the bytes they
                   // use have to be static. The count's four bytes read as 0x53727800, which is
                   // 1400010752.
                   l.writeTree = [] (Bytes& b) { b.insert (b.end(), lying.begin(), lying.end()); };
                   l.declaredSize = [] { return (std::uint64_t) lying.size(); };
               }).bytes(); }, false },
    ScanCase { "tree with a flood of properties",
               [] { return with ([] (StateLayout& l) {
                   static const Bytes flood = []
                   {
                       juce::ValueTree tree ("JUCEPrivateData");
                       // The loop includes the limit itself, so the tree gets one property more
                       // than is allowed.
                       for (int i = 0; i <= maximumValueTreeProperties; ++i)
                           tree.setProperty ("p" + juce::String (i), i, nullptr);
                       Bytes b;
                       appendTree (b, tree);
                       return b;
                   }();
                   l.writeTree = [] (Bytes& b) { b.insert (b.end(), flood.begin(), flood.end()); };
                   l.declaredSize = [] { return (std::uint64_t) flood.size(); };
               }).bytes(); }, false },
    ScanCase { "nothing", [] { return Bytes {}; }, false }));

TEST (ComponentStateScan, AStateAsLargeAsAllowedIsReadAndOneByteMoreIsNot)
{
    // Everything except the processor state: the zeros, the tree, its size and the marker.
    const auto trailerSize = StateLayout().bytes().size() - StateLayout().processorState.size();
    const auto layoutOfSize = [trailerSize] (std::size_t size)
    {
        // Padding only the processor state reaches the wanted total while the other parts stay
        // valid, so the length alone decides the outcome.
        return with ([&] (StateLayout& l) { l.processorState.assign (size - trailerSize, 'x'); }).bytes();
    };

    const auto largest = layoutOfSize (maximumComponentStateBytes);
    ASSERT_EQ (largest.size(), maximumComponentStateBytes);
    EXPECT_TRUE (isComponentStateReadable (largest.data(), largest.size()));

    const auto tooLarge = layoutOfSize (maximumComponentStateBytes + 1);
    EXPECT_FALSE (isComponentStateReadable (tooLarge.data(), tooLarge.size()));
}
} // namespace
} // namespace vornith::state

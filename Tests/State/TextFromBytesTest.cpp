#include "Text/TextFromBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vornith::text
{
namespace
{
struct BytesCase
{
    std::string bytes;
    juce::String text;
};

void PrintTo (const BytesCase& c, std::ostream* out) { *out << juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()); }

class TextFromBytes : public ::testing::TestWithParam<BytesCase> {};

// Each text is decoded from a heap block of exactly its bytes, with no
// terminator after it, as a file's bytes are: under AddressSanitizer a read
// past the end fails the test.
TEST_P (TextFromBytes, DecodesExactlyTheBytesGiven)
{
    const auto& c = GetParam();
    const auto block = std::make_unique<char[]> (c.bytes.size());
    std::copy (c.bytes.begin(), c.bytes.end(), block.get());
    EXPECT_EQ (textFromBytes (block.get(), c.bytes.size()), c.text);
}

INSTANTIATE_TEST_SUITE_P (Cases, TextFromBytes, ::testing::Values (
    BytesCase { "", "" },
    BytesCase { "\xEF\xBB\xBF", "" },
    BytesCase { "\xEF\xBB\xBF{}", "{}" },
    BytesCase { "[1]", "[1]" },
    BytesCase { "a", "a" },
    BytesCase { "caf\xC3\xA9", juce::String::fromUTF8 ("caf\xC3\xA9") },
    BytesCase { "caf\xE9", juce::String::fromUTF8 ("caf\xC3\xA9") }, // not UTF-8: read as Windows-1252
    BytesCase { std::string ("\xFF\xFE" "a\0", 4), "a" }));
} // namespace
} // namespace vornith::text

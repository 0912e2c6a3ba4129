// The structural test of art PNG payloads, before any decoder sees them.

#include "SkinFormatFiles.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using kembrot::ui::runtime::ArtPackage;

// The length comes from strlen, so neither the terminator nor anything after a first zero byte is
// taken. Data that needs zero bytes is built as a MemoryBlock with its size.
juce::MemoryBlock text (const char* bytes)
{
    return { bytes, std::strlen (bytes) };
}

// One change to a sound PNG and the exact sentence it must give; an empty sentence means the PNG
// is accepted.
struct PngCase
{
    const char* what;
    // Gets the parts by reference, so it may edit a chunk or replace the whole picture.
    std::function<void (PngParts&)> change;
    const char* refusal;
};

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of its
// raw bytes. It has to stay in the namespace of PngCase.
void PrintTo (const PngCase& c, std::ostream* out)
{
    *out << c.what;
}


class ArtPngStructure : public testing::TestWithParam<PngCase>
{
};

TEST_P (ArtPngStructure, RefusesWithTheSentenceOfTheFault)
{
    // Built anew for each case, so one change never reaches the next case.
    auto parts = PngParts::of ({ 6, 4, 9 });
    GetParam().change (parts);
    // The expected size stays 6 x 4, so a case that alters the header makes it disagree with the
    // size asked for.
    EXPECT_EQ (refusalOf ([&] { ArtPackage::requirePng (parts.bytes(), 6, 4); }), GetParam().refusal) << GetParam().what;
}

// The first five cases are accepted, the others refused. Setting declaredLength changes the length
// a chunk claims while its data stays. A claim of 0xfffffff8 matters because adding the 12 bytes
// of length, type and CRC would wrap to 4 in 32-bit arithmetic and seem to fit. The last case
// leaves 11 bytes, one short of the smallest chunk, whereas "no IEND" ends exactly on a chunk
// boundary and gets another sentence.
const PngCase pngCases[] = {
    { "sound RGB", [] (auto&) {}, "" },
    { "sound RGBA", [] (auto& p) { p = PngParts::of ({ 6, 4, 9 }, true); }, "" },
    { "interlaced", [] (auto& p) { p.chunk ("IHDR").data[12] = 1; }, "" },
    { "ancillary chunks", [] (auto& p) { p.insertBefore ("IDAT", { "sBIT", text ("\x08\x08\x08"), {} }); }, "" },
    { "a wrong CRC is not this test's concern", [] (auto& p) { p.insertBefore ("IEND", { "tEXt", text ("a\0b"), {} }); }, "" },
    { "first chunk not IHDR", [] (auto& p) { p.insertBefore ("IHDR", { "sRGB", text ("\x00"), {} }); }, "Art payload is not PNG" },
    { "IHDR of 12 bytes", [] (auto& p) { p.chunk ("IHDR").declaredLength = 12; }, "Art PNG precision or dimensions differ" },
    { "wider than the index says", [] (auto& p) { p.chunk ("IHDR").data = PngParts::header (7, 4, 8, 2); },
      "Art PNG precision or dimensions differ" },
    { "taller than the index says", [] (auto& p) { p.chunk ("IHDR").data = PngParts::header (6, 5, 8, 2); },
      "Art PNG precision or dimensions differ" },
    { "16-bit", [] (auto& p) { p.chunk ("IHDR").data = PngParts::header (6, 4, 16, 2); }, "Art PNG precision or dimensions differ" },
    { "palette", [] (auto& p) { p.chunk ("IHDR").data = PngParts::header (6, 4, 8, 3); }, "Art PNG precision or dimensions differ" },
    { "grey", [] (auto& p) { p.chunk ("IHDR").data = PngParts::header (6, 4, 8, 0); }, "Art PNG precision or dimensions differ" },
    { "grey and alpha", [] (auto& p) { p.chunk ("IHDR").data = PngParts::header (6, 4, 8, 4); }, "Art PNG precision or dimensions differ" },
    { "tRNS", [] (auto& p) { p.insertBefore ("IDAT", { "tRNS", juce::MemoryBlock (6, true), {} }); },
      "Unsupported art PNG color/alpha/animation metadata" },
    { "iCCP", [] (auto& p) { p.insertBefore ("IDAT", { "iCCP", text ("profile\0\0x"), {} }); },
      "Unsupported art PNG color/alpha/animation metadata" },
    { "acTL", [] (auto& p) { p.insertBefore ("IDAT", { "acTL", juce::MemoryBlock (8, true), {} }); },
      "Unsupported art PNG color/alpha/animation metadata" },
    { "IEND with data", [] (auto& p) { p.chunk ("IEND").data = text ("x"); }, "Invalid PNG end" },
    { "one byte after IEND", [] (auto& p) { p.trailing = text ("x"); }, "Art PNG has missing end or trailing bytes" },
    { "no IEND", [] (auto& p) { p.chunks.pop_back(); }, "Art PNG has missing end or trailing bytes" },
    { "chunk longer than the payload", [] (auto& p) { p.chunk ("IDAT").declaredLength = 0x7fffffff; }, "Art PNG chunk exceeds payload" },
    { "chunk length near 4 GiB", [] (auto& p) { p.chunk ("IDAT").declaredLength = 0xfffffff8; }, "Art PNG chunk exceeds payload" },
    { "eleven bytes where a chunk should start", [] (auto& p) { p.chunks.pop_back(); p.trailing = text ("0123456789a"); },
      "Truncated art PNG chunk" },
};

// Without a name generator the cases are numbered by their place in the table, so a row added in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P (Faults, ArtPngStructure, testing::ValuesIn (pngCases));

TEST (ArtPngStructure, RefusesPayloadsTooShortToHoldAHeader)
{
    const auto sound = PngParts::of ({ 6, 4, 9 }).bytes();

    // Nothing, the signature alone, and one byte less than signature plus IHDR: 8 + 4 + 4 + 13 + 4
    // = 33.
    for (const size_t size : { size_t (0), size_t (8), size_t (32) })
    {
        const juce::MemoryBlock cut (sound.getData(), size);
        EXPECT_EQ (refusalOf ([&] { ArtPackage::requirePng (cut, 6, 4); }), "Art payload is not PNG") << size;
    }

    // Full length with one signature byte changed, so size cannot be the reason for the refusal.
    auto unsigned_ = sound;
    unsigned_[1] = 'J';
    EXPECT_EQ (refusalOf ([&] { ArtPackage::requirePng (unsigned_, 6, 4); }), "Art payload is not PNG");
}
} // namespace

// Reading the glass optics of a skin: the colour table, its domain, the
// planes with their masks and the float32 linear maps, every refusal with
// its sentence, and the budget checked before anything is read.

#include "GlassOpticsWriter.h"
#include "TestFolders.h"

#include "UI/Skin/GlassOptics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::GlassOptics;

// Canvas the plane bounds are checked against. The plane past the canvas uses bounds 60, 20, 5, 3,
// whose right edge 60 + 5 = 65 is one column over the width of 64.
const juce::Point<int> canvas { 64, 48 };

// Pairs the optics with the budget counter the reader charged. The counter starts at 0, so after
// one read it holds just the bytes of that read.
struct OpticsRead
{
    GlassOptics optics;
    std::uint64_t counter = 0;
};

// Writes the files first and edits the JSON afterwards, so editJson changes what the reader is
// told while the files on disk stay as the writer made them. That is how a test gets a description
// and files that disagree.
OpticsRead readWritten (const GlassOpticsWriter& writer, const std::function<void (juce::var&)>& editJson = {},
                        vornith::skin::native::CancelTest cancel = {})
{
    ScratchFolder scratch;
    auto optics = writer.writeTo (scratch.folder());

    // An empty std::function throws when called, so the default argument has to be skipped here.
    if (editJson)
        editJson (optics);

    OpticsRead read;
    // The null argument stands for the absent art package, which the packed mask case depends on.
    // The counter goes in by reference, so the charge lands in the result.
    read.optics = vornith::skin::native::readGlassOptics (scratch.folder(), optics, canvas, read.counter, nullptr, cancel);
    return read;
}

// Gives the sentence of the refusal, or an empty string when the optics are accepted. The table
// test compares both outcomes through this one value.
juce::String refusalReading (const GlassOpticsWriter& writer, const std::function<void (juce::var&)>& editJson = {})
{
    return refusalOf ([&] { readWritten (writer, editJson); });
}

// The object is shared by reference count, so a property set through this reference changes the
// optics the caller holds. The key must name an object, because the pointer is dereferenced
// unchecked.
juce::DynamicObject& lutOf (juce::var& optics)
{
    return *optics["lut"].getDynamicObject();
}

// The same shared access for one plane. The index must exist in the array, as a missing element
// would give a null pointer here.
juce::DynamicObject& planeOf (juce::var& optics, int index)
{
    return *optics["planes"][index].getDynamicObject();
}

TEST (GlassOptics, ReadsTableAndPlanesAndChargesTheBudget)
{
    const auto writer = GlassOpticsWriter::standard();
    const auto read = readWritten (writer);

    EXPECT_EQ (read.optics.size, 3);
    EXPECT_EQ (read.optics.linearMax, 1.0f);
    EXPECT_EQ (read.optics.shaperStrength, 16.0f);
    EXPECT_EQ (read.optics.lut.getBounds(), juce::Rectangle<int> (0, 0, 9, 3));
    // The 9 x 3 table picture is three 3 x 3 tiles side by side, so x is tile * 3 + column. Tile
    // 2, column 1 is x = 7, read in row 2. One texel off the diagonal tells swapped axes apart.
    EXPECT_EQ (read.optics.lut.getPixelAt (2 * 3 + 1, 2).getRed(), GlassOpticsWriter::texelColour (1, 2, 2, 3).getRed());
    // Stops the test here if a plane is missing, since planes[0] is indexed right below.
    ASSERT_EQ (read.optics.planes.size(), 2u);

    const auto& plane = read.optics.planes[0];
    EXPECT_EQ (plane.id, "display.main");
    EXPECT_EQ (plane.bounds, juce::Rectangle<int> (4, 6, 12, 8));
    EXPECT_EQ (plane.mask.getBounds(), juce::Rectangle<int> (0, 0, 12, 8));
    // The maps are compared float by float with no tolerance, so the reader may not rescale or
    // clamp them.
    EXPECT_EQ (plane.reflection, writer.planes[0].reflection);
    EXPECT_EQ (plane.transmission, writer.planes[0].transmission);

    // Table, two masks and four maps, each charged by its decoded size.
    const std::uint64_t expected = 9 * 3 * 4 + 12 * 8 * 4 + 5 * 3 * 4 + 2 * (12 * 8 * 3 * 4) + 2 * (5 * 3 * 3 * 4);
    // The terms are 108 for the table, 384 and 60 for the masks, 2304 and 360 for the two pairs of
    // maps, 3216 bytes in total. Pictures count 4 bytes a pixel, maps 3 floats of 4 bytes.
    EXPECT_EQ (read.counter, expected);
}

// One row of the table below. changeData acts on the writer before anything is written, changeJson
// on the finished description, and either may be left empty.
struct OpticsCase
{
    const char* what;
    std::function<void (GlassOpticsWriter&)> changeData;
    std::function<void (juce::var&)> changeJson;
    const char* refusal; // "" when the optics are accepted
};

// Changes a single float of plane 0, whose maps hold 12 x 8 x 3 = 288 values, so a refusal shows
// that the values are checked one by one and not just at the start.
void setMapValue (GlassOpticsWriter& writer, bool reflection, float value)
{
    auto& map = reflection ? writer.planes[0].reflection : writer.planes[0].transmission;
    map[7] = value;
}

// Sets both maps at the same index, because the limit applies to reflection plus transmission of
// one sample. Values at different indices would not add up.
void setSumAtOneIndex (GlassOpticsWriter& writer, float transmission, float reflection)
{
    writer.planes[1].transmission[4] = transmission;
    writer.planes[1].reflection[4] = reflection;
}

// Each numeric limit is tried on both sides where the edge matters: 65536 is accepted and 65537
// refused. The sum may pass the linear maximum by a rounding margin, so 1.000005 is accepted and
// 1.00002 refused.
TEST (GlassOptics, EdgeCasesAcceptOrRefuseWithTheirSentence)
{
    const std::vector<OpticsCase> cases {
        { "the standard optics", {}, {}, "" },
        { "another schema", {}, [] (juce::var& o) { o.getDynamicObject()->setProperty ("schema", "quarmelo-linear-glass/v2"); },
          "Unsupported glass transfer schema" },
        { "table size 91", {}, [] (juce::var& o) { lutOf (o).setProperty ("size", 91); }, "Invalid integer coordinate" },
        { "table size with a fraction", {}, [] (juce::var& o) { lutOf (o).setProperty ("size", 2.5); }, "Invalid integer coordinate" },
        { "table size 1", {}, [] (juce::var& o) { lutOf (o).setProperty ("size", 1); }, "Invalid integer coordinate" },
        { "table size as text", {}, [] (juce::var& o) { lutOf (o).setProperty ("size", "3"); }, "Expected numeric coordinate" },
        { "linear maximum 0", {}, [] (juce::var& o) { lutOf (o).setProperty ("linearMax", 0); }, "Invalid glass LUT domain" },
        { "linear maximum 65537", {}, [] (juce::var& o) { lutOf (o).setProperty ("linearMax", 65537); }, "Invalid glass LUT domain" },
        { "linear maximum 65536", {}, [] (juce::var& o) { lutOf (o).setProperty ("linearMax", 65536); }, "" },
        { "shaper strength 0", {}, [] (juce::var& o) { lutOf (o).setProperty ("shaperStrength", 0); }, "Invalid glass LUT domain" },
        { "shaper strength 1025", {}, [] (juce::var& o) { lutOf (o).setProperty ("shaperStrength", 1025); }, "Invalid glass LUT domain" },
        { "a table picture of N x N", [] (GlassOpticsWriter& w) { w.lut = RgbaPicture (3, 3, 1); }, {}, "Glass LUT dimensions differ" },
        { "no planes", {}, [] (juce::var& o) { o.getDynamicObject()->setProperty ("planes", juce::Array<juce::var>()); },
          "Invalid bounded array" },
        { "an empty plane id", {}, [] (juce::var& o) { planeOf (o, 1).setProperty ("id", ""); }, "Invalid glass plane identity or bounds" },
        { "a repeated plane id", {}, [] (juce::var& o) { planeOf (o, 1).setProperty ("id", "display.main"); },
          "Invalid glass plane identity or bounds" },
        { "a plane past the canvas", {},
          [] (juce::var& o) { planeOf (o, 1).setProperty ("bounds", juce::Array<juce::var> { 60, 20, 5, 3 }); },
          "Invalid glass plane identity or bounds" },
        { "a mask of another size", [] (GlassOpticsWriter& w) { w.planes[0].mask = RgbaPicture (12, 7, 2); }, {},
          "Glass mask dimensions differ" },
        { "a map one float short", [] (GlassOpticsWriter& w) { w.planes[0].reflection.pop_back(); }, {},
          "Linear-map byte count differs" },
        { "a map value of -0.0", [] (GlassOpticsWriter& w) { setMapValue (w, true, -0.0f); }, {}, "" },
        { "a map value of -0.5", [] (GlassOpticsWriter& w) { setMapValue (w, true, -0.5f); }, {}, "Invalid scene-linear optical sample" },
        { "a map value of infinity",
          [] (GlassOpticsWriter& w) { setMapValue (w, false, std::numeric_limits<float>::infinity()); }, {},
          "Invalid scene-linear optical sample" },
        { "a map value of NaN", [] (GlassOpticsWriter& w) { setMapValue (w, false, std::nanf ("")); }, {},
          "Invalid scene-linear optical sample" },
        { "r + t of 1.00002 with L = 1", [] (GlassOpticsWriter& w) { setSumAtOneIndex (w, 1.0f, 0.00002f); }, {},
          "Glass response exceeds calibrated LUT domain" },
        { "r + t of 1.000005 with L = 1", [] (GlassOpticsWriter& w) { setSumAtOneIndex (w, 1.0f, 0.000005f); }, {}, "" },
        { "a map digest in upper case", {},
          [] (juce::var& o)
          {
              // The digest keeps its value and changes only the case of its letters, so the
              // refusal shows that digests are compared as exact text.
              auto* map = planeOf (o, 0).getProperty ("transmission").getDynamicObject();
              map->setProperty ("sha256", map->getProperty ("sha256").toString().toUpperCase());
          },
          "Linear-map SHA256 mismatch" },
        { "an absolute map path", {},
          [] (juce::var& o) { planeOf (o, 0).getProperty ("reflection").getDynamicObject()->setProperty ("path", "/etc/passwd"); },
          "Relative linear-map path required" },
        { "a map path leaving the folder", {},
          [] (juce::var& o) { planeOf (o, 0).getProperty ("reflection").getDynamicObject()->setProperty ("path", "../outside.f32"); },
          "Linear map outside package or missing" },
        { "a packed mask without art package", {},
          [] (juce::var& o)
          {
              // The var built from this pointer takes a counted reference, so the object needs no
              // delete.
              auto* mask = new juce::DynamicObject();
              mask->setProperty ("assetId", "mask");
              planeOf (o, 0).setProperty ("mask", juce::var (mask));
          },
          "Packed art reference without package" },
    };

    for (const auto& row : cases)
    {
        // A new writer for each row, so that one row's change cannot reach the next.
        auto writer = GlassOpticsWriter::standard();

        if (row.changeData)
            row.changeData (writer);

        EXPECT_EQ (refusalReading (writer, row.changeJson), juce::String (row.refusal)) << row.what;
    }
}

// The count is in floats of 4 bytes: 134217728 of them are 536870912 bytes, exactly 512 MiB. That
// count passes the budget and one more does not.
TEST (GlassOptics, LinearMapBudgetIsCheckedBeforeTheFileIsRead)
{
    ScratchFolder scratch;
    // A map file of the wrong size: the budget refusal must come first.
    const auto reference = writeReferencedFile (scratch.folder(), "map.f32", floatBytes ({ 1.0f }));
    std::uint64_t counter = 0;
    // Captures the counter by reference, so the assignments below set how much is already charged
    // when the next read starts. The one-float file is wrong for every count used, so a byte count
    // refusal means the budget check was passed.
    const auto read = [&] (std::uint64_t count)
    { return refusalOf ([&] { vornith::skin::native::readLinearRgb (scratch.folder(), reference, count, counter); }); };

    EXPECT_EQ (read (134217729), "Linear-map memory budget exceeded");
    EXPECT_EQ (read (134217728), "Linear-map byte count differs");

    // 1000 floats need 4000 bytes and 3999 are left, so the read is one byte over. Two lines down
    // exactly 4000 are left and the budget lets it through.
    counter = vornith::skin::native::packageDecodedBudget - 4 * 1000 + 1;
    EXPECT_EQ (read (1000), "Linear-map memory budget exceeded");
    counter = vornith::skin::native::packageDecodedBudget - 4 * 1000;
    EXPECT_EQ (read (1000), "Linear-map byte count differs");
}

// The first question is answered no and the second yes. A final count of 2 shows that the read
// ended at the yes and did not ask again.
TEST (GlassOptics, CancelStopsBeforeAPlane)
{
    int calls = 0;
    const auto refusal = refusalOf ([&] { readWritten (GlassOpticsWriter::standard(), {}, [&] { return ++calls > 1; }); });

    EXPECT_EQ (refusal, "Obsolete skin load request");
    EXPECT_EQ (calls, 2);
}
} // namespace

// The macro knob artwork reader: one refusal per check, each provoked by one
// change to artwork written at test time, the budget at full size, and the
// frame a knob position shows.

#include "MatrixMacroWriter.h"
#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/MatrixMacroArtwork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::MatrixMacroArtwork;
using vornith::skin::native::nearestMacroFrame;

using FrameAccess = MatrixMacroArtwork::FrameAccess;

// Drops the loaded artwork and keeps only the refusal, which is "" when the load succeeds. By
// default frames are read and decoded as in normal use; tests pass their own access to count
// decodes or inject faults.
juce::String refusalOfLoad (const juce::File& manifest, bool allowProof, const std::function<bool()>& cancelled = {},
                            const FrameAccess& access = FrameAccess::fromDisk())
{
    return refusalOf ([&] { MatrixMacroArtwork::load (manifest, allowProof, cancelled, access); });
}

// Lengthens a file with spaces, which JSON allows after its value, so a padded manifest still
// parses and only its size changes. The file must not be longer than the size asked for.
void padFileTo (const juce::File& file, juce::int64 size)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_LE ((juce::int64) bytes.getSize(), size);
    bytes.setSize ((size_t) size, true);
    // The file on disk is still the old one at this point, so its size marks where the padding
    // starts.
    std::memset (static_cast<char*> (bytes.getData()) + file.getSize(), ' ', (size_t) (size - file.getSize()));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

/** Sound artwork written into the folder with the writer changed first
    and the files changed afterwards (either change may be empty). */
WrittenMatrixMacros writeChanged (const juce::File& folder, const std::function<void (MatrixMacroWriter&)>& beforeWriting,
                                  const std::function<void (const WrittenMatrixMacros&, const juce::File&)>& afterWriting)
{
    MatrixMacroWriter writer;

    if (beforeWriting)
        beforeWriting (writer);

    // The paths are returned as written, even when the later change has deleted or moved the files
    // they name.
    const auto written = writer.writeTo (folder);

    if (afterWriting)
        afterWriting (written, folder);

    return written;
}

/** One change to otherwise sound artwork and the sentence it must give. */
struct RefusalCase
{
    const char* name;
    // Compared in full, so a change of wording in the reader has to be made here too.
    juce::String expected;
    /** Changes the writer before anything is written. */
    std::function<void (MatrixMacroWriter&)> beforeWriting = {};
    /** Changes the files once they are written. */
    std::function<void (const WrittenMatrixMacros&, const juce::File& folder)> afterWriting = {};
    /** Puts a fault of the disk or the decoder in the reader's way. */
    std::function<void (FrameAccess&)> fault = {};
    bool allowProof = false;
};

// Takes the writer's one manifest edit, so a second call to this or to editHeader replaces the
// first. The values are captured by copy because the edit runs later, when the manifest is
// written.
void editFrame (MatrixMacroWriter& writer, int control, int k, const juce::Identifier& key, const juce::var& value)
{
    writer.editManifest = [=] (juce::DynamicObject& m) { manifestFrame (m, control, k).setProperty (key, value); };
}

void editHeader (MatrixMacroWriter& writer, const juce::Identifier& key, const juce::var& value)
{
    writer.editManifest = [=] (juce::DynamicObject& m) { m.setProperty (key, value); };
}

// An empty block leaves a frame to the writer's own picture, so only the frame named by control
// and k changes. It takes the writer's one picture hook, as editFrame takes the manifest edit.
void replaceFrame (MatrixMacroWriter& writer, int control, int k, juce::MemoryBlock bytes)
{
    writer.picture = [=] (int index, int frame) { return index == control && frame == k ? bytes : juce::MemoryBlock(); };
}

juce::MemoryBlock bytesOfSize (size_t size)
{
    juce::MemoryBlock bytes (size, true);
    return bytes;
}

// The table of faults. A row must leave everything else sound, since a second fault could trip
// another check first and give its sentence instead. Values are chosen to isolate the fault: the
// position given as text, "0.0234375", is the right number for frame 3 (3 / 128), so only its type
// is wrong. Rows that cross a numeric limit have partners just inside it in
// LimitsHoldExactlyAtTheirEdges, such as 1,048,576 bytes here and 1,048,575 there.
std::vector<RefusalCase> refusalCases()
{
    return {
        { "manifest missing", "Missing or oversized matrix macro manifest", {},
          [] (const WrittenMatrixMacros& w, const juce::File&) { ASSERT_TRUE (w.manifest.deleteFile()); } },
        { "manifest one byte over its limit", "Missing or oversized matrix macro manifest", {},
          [] (const WrittenMatrixMacros& w, const juce::File&) { padFileTo (w.manifest, 1'048'576); } },
        { "schema of another version", "Invalid matrix macro schema",
          [] (MatrixMacroWriter& w) { editHeader (w, "schema", "quarmelo-matrix-macros/v2"); } },
        { "manifest that is not JSON", "Invalid matrix macro schema", {},
          [] (const WrittenMatrixMacros& w, const juce::File&) { ASSERT_TRUE (w.manifest.replaceWithText ("{\"schema\":")); } },
        { "proof status as text", "Missing matrix macro proof status",
          [] (MatrixMacroWriter& w) { editHeader (w, "proofOnly", "false"); } },
        { "proof without the proof switch", "Matrix macro artwork is still a proof",
          [] (MatrixMacroWriter& w) { w.proofOnly = true; } },
        { "scene identity of 63 characters", "Missing macro scene identity",
          [] (MatrixMacroWriter& w) { w.sourceSceneSha256 = juce::String::repeatedString ("a", 63); } },
        { "three controls", "Incomplete matrix macro coverage",
          [] (MatrixMacroWriter& w)
          { w.editManifest = [] (juce::DynamicObject& m) { m.getProperty ("controls").getArray()->remove (3); }; } },
        { "index written as text", "Missing matrix macro index",
          [] (MatrixMacroWriter& w)
          { w.editManifest = [] (juce::DynamicObject& m) { manifestControl (m, 2).setProperty ("index", "2"); }; } },
        { "index 1 twice", "Invalid matrix macro index",
          [] (MatrixMacroWriter& w)
          { w.editManifest = [] (juce::DynamicObject& m) { manifestControl (m, 2).setProperty ("index", 1); }; } },
        { "source id of another macro", "Matrix macro source mismatch",
          [] (MatrixMacroWriter& w)
          {
              // The id is a real one, but it belongs to control 0; this shows that ids are matched
              // per control and not merely known.
              w.editManifest = [] (juce::DynamicObject& m)
              { manifestControl (m, 1).setProperty ("sourceId", MatrixMacroWriter::sourceIds[0]); };
          } },
        { "128 frames", "Matrix macro requires all 129 positions",
          [] (MatrixMacroWriter& w)
          {
              // Removes the last frame, k = 128, so the 128 that remain still run in order from 0.
              w.editManifest = [] (juce::DynamicObject& m)
              { manifestControl (m, 3).getProperty ("frames").getArray()->remove (128); };
          } },
        { "position off by 2e-6", "Invalid matrix macro position order",
          [] (MatrixMacroWriter& w) { editFrame (w, 0, 64, "value", 0.5 + 2.0e-6); } },
        { "position given as text", "Invalid matrix macro position order",
          [] (MatrixMacroWriter& w) { editFrame (w, 1, 3, "value", "0.0234375"); } },
        { "path leaving the folder", "Unsafe matrix macro frame path",
          [] (MatrixMacroWriter& w) { editFrame (w, 0, 5, "path", "../x.png"); } },
        { "\"..\" inside a file name", "Unsafe matrix macro frame path",
          [] (MatrixMacroWriter& w) { editFrame (w, 0, 5, "path", "macro-0/frame..005.png"); } },
        { "absolute path", "Unsafe matrix macro frame path",
          [] (MatrixMacroWriter& w) { editFrame (w, 2, 0, "path", "/etc/hostname"); } },
        { "empty path", "Unsafe matrix macro frame path", [] (MatrixMacroWriter& w) { editFrame (w, 2, 0, "path", ""); } },
        { "symbolic link out of the folder", "Unsafe matrix macro frame path", {},
          [] (const WrittenMatrixMacros& w, const juce::File& folder)
          {
              // The target is the frame's own bytes, so only where it lies is wrong.
              const auto outside = folder.getChildFile ("elsewhere.png");
              ASSERT_TRUE (w.frame (1, 7).moveFileTo (outside));
              // The link takes the name the manifest still gives, so the frame has to be moved
              // away first or symlink fails because the name exists.
              ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), w.frame (1, 7).getFullPathName().toRawUTF8()), 0);
          } },
        { "missing frame", "Missing or oversized matrix macro frame", {},
          [] (const WrittenMatrixMacros& w, const juce::File&) { ASSERT_TRUE (w.frame (3, 128).deleteFile()); } },
        { "frame of exactly 2 MiB", "Missing or oversized matrix macro frame",
          [] (MatrixMacroWriter& w) { replaceFrame (w, 0, 1, bytesOfSize (2'097'152)); } },
        { "frame read cut short", "Matrix macro frame read failed or exceeded its limit", {}, {},
          [] (FrameAccess& access)
          {
              // The original reader is copied into the capture before the assignment replaces it.
              // A capture by reference would make the new function call itself without end.
              access.read = [read = access.read] (const juce::File& file) -> std::optional<juce::MemoryBlock>
              {
                  // nullopt plays a failed read while the file on disk stays sound. Only the file
                  // name is compared, not its folder.
                  if (file.getFileName() == "frame-010.png")
                      return std::nullopt;
                  return read (file);
              };
          } },
        { "digest in upper case", "Matrix macro frame hash mismatch",
          [] (MatrixMacroWriter& w)
          {
              // Must be the same bytes the writer makes for control 0, frame 9. The digest is then
              // right in value and differs only in the case of its letters.
              const auto bytes = MatrixMacroWriter::solidPng (16, 16, MatrixMacroWriter::frameColour (0, 9));
              editFrame (w, 0, 9, "sha256", sha256Hex (bytes).toUpperCase());
          } },
        { "not a PNG", "Matrix macro requires a PNG header",
          [] (MatrixMacroWriter& w) { replaceFrame (w, 2, 40, juce::MemoryBlock ("GIF89a, not a PNG at all, long enough", 38)); } },
        { "513 x 16 frame", "Matrix macro dimensions exceed their limit",
          [] (MatrixMacroWriter& w) { replaceFrame (w, 1, 0, MatrixMacroWriter::solidPng (513, 16, juce::Colours::red)); } },
        { "200 x 200 frames past the budget", "Matrix macro decoded budget exceeded",
          [] (MatrixMacroWriter& w) { w.frameEdge = 200; } },
        { "frame without alpha", "Invalid matrix macro alpha image",
          [] (MatrixMacroWriter& w)
          { replaceFrame (w, 3, 2, MatrixMacroWriter::solidPng (16, 16, juce::Colours::blue, false)); } },
        { "frame whose pixels are damaged", "Invalid matrix macro alpha image",
          [] (MatrixMacroWriter& w)
          {
              // Size and alpha match the other frames, so the header raises no objection and the
              // fault shows only when the pixels are decoded.
              auto parts = PngParts::of (RgbaPicture (16, 16, 3), true);
              parts.chunk ("IDAT").data = juce::MemoryBlock ("not deflate", 11);
              replaceFrame (w, 3, 2, parts.bytes());
          } },
        { "one frame a pixel wider", "Inconsistent matrix macro frame size",
          [] (MatrixMacroWriter& w) { replaceFrame (w, 2, 77, MatrixMacroWriter::solidPng (17, 16, juce::Colours::green)); } },
        { "decoder giving another size", "Matrix macro decoded dimensions differ", {}, {},
          [] (FrameAccess& access)
          {
              // Copies the original decoder first, for the same reason as the read fault above.
              access.decode = [decode = access.decode] (const juce::MemoryBlock& bytes)
              {
                  const auto image = decode (bytes);
                  // One pixel wider than the header says, 17 x 16 for a 16 x 16 frame. Rescaling
                  // keeps the alpha channel, so the alpha check is not what refuses it.
                  return image.rescaled (image.getWidth() + 1, image.getHeight());
              };
          } },
    };
}

// The steps run in a fixed order: the writer is changed, the files are written, the files are
// changed, and the fault is set just before loading.
TEST (MatrixMacroArtwork, EveryCheckRefusesWithItsOwnSentence)
{
    for (const auto& refusal : refusalCases())
    {
        SCOPED_TRACE (refusal.name);
        // A new folder per row keeps deleted, padded or linked files away from the next row.
        ScratchFolder scratch;
        const auto written = writeChanged (scratch.folder(), refusal.beforeWriting, refusal.afterWriting);

        // Made anew for each row, so an injected fault ends with its row.
        auto access = FrameAccess::fromDisk();

        if (refusal.fault)
            refusal.fault (access);

        EXPECT_EQ (refusalOfLoad (written.manifest, refusal.allowProof, {}, access), refusal.expected);
    }
}

// Uses the writer's defaults throughout, the same starting point the refusal rows depart from; if
// this fails, their results say little.
TEST (MatrixMacroArtwork, SoundArtworkLoadsEveryFrameInOrder)
{
    ScratchFolder scratch;
    const auto written = MatrixMacroWriter().writeTo (scratch.folder());
    const auto artwork = MatrixMacroArtwork::load (written.manifest, false, {});

    ASSERT_NE (artwork, nullptr);
    EXPECT_FALSE (artwork->proofOnly);
    // "5e" 32 times is 64 characters, the length of a SHA-256 in hex.
    EXPECT_EQ (artwork->sourceSceneSha256, juce::String::repeatedString ("5e", 32));
    // 4 controls of 129 frames, each 16 x 16 pixels of 4 bytes: 528,384 bytes.
    EXPECT_EQ (artwork->decodedBytes, std::uint64_t (4 * 129 * 16 * 16 * 4));

    for (int index = 0; index < 4; ++index)
    {
        const auto& frames = artwork->frames[(size_t) index];
        // Asserted rather than expected, because the loop below indexes up to 128.
        ASSERT_EQ (frames.size(), 129u);

        // Both ends, the frame next to each, and the middle.
        for (int k : { 0, 1, 64, 127, 128 })
        {
            // k / 128 has an exact float value, so plain equality holds.
            EXPECT_EQ (frames[(size_t) k].position, (float) (k / 128.0));
            ASSERT_TRUE (frames[(size_t) k].image.hasAlphaChannel());
            // The colour depends on both macro and frame, so a frame loaded into the wrong place
            // is noticed.
            EXPECT_EQ (frames[(size_t) k].image.getPixelAt (8, 8), MatrixMacroWriter::frameColour (index, k))
                << "macro " << index << " frame " << k;
        }
    }
}

// The same files are loaded twice and only the switch differs. The loaded artwork still says it is
// a proof, so code using it can tell.
TEST (MatrixMacroArtwork, ProofLoadsOnlyWithTheProofSwitch)
{
    ScratchFolder scratch;
    MatrixMacroWriter writer;
    writer.proofOnly = true;
    const auto written = writer.writeTo (scratch.folder());

    EXPECT_EQ (refusalOfLoad (written.manifest, false), "Matrix macro artwork is still a proof");
    const auto artwork = MatrixMacroArtwork::load (written.manifest, true, {});
    ASSERT_NE (artwork, nullptr);
    EXPECT_TRUE (artwork->proofOnly);
}

TEST (MatrixMacroArtwork, LimitsHoldExactlyAtTheirEdges)
{
    // Each edge one step inside the limit that the refusal table crosses.
    struct Edge
    {
        const char* name;
        std::function<void (MatrixMacroWriter&)> beforeWriting;
        // Either function may be empty, which leaves that step out.
        std::function<void (const WrittenMatrixMacros&, const juce::File&)> afterWriting;
    };

    const std::vector<Edge> edges {
        { "manifest of 1,048,575 bytes", {}, [] (const WrittenMatrixMacros& w, const juce::File&) { padFileTo (w.manifest, 1'048'575); } },
        { "position within 1e-6", [] (MatrixMacroWriter& w) { editFrame (w, 0, 64, "value", 0.5 + 0.9e-6); }, {} },
        { "frame of 2,097,151 bytes with trailing bytes",
          [] (MatrixMacroWriter& w)
          {
              auto bytes = MatrixMacroWriter::solidPng (16, 16, MatrixMacroWriter::frameColour (0, 1));
              // The zero bytes added come after the end of the PNG, so the picture still decodes
              // while the file has the largest size allowed.
              bytes.setSize (2'097'151, true);
              replaceFrame (w, 0, 1, bytes);
          },
          {} },
        { "512-wide frames in a control of their own size",
          [] (MatrixMacroWriter& w)
          {
              // Frames within a control must agree in size, so the whole of control 3 changes
              // while the others stay 16 x 16. A height of 1 keeps it small: 129 x 512 x 4 =
              // 264,192 bytes.
              w.picture = [] (int index, int)
              { return index == 3 ? MatrixMacroWriter::solidPng (512, 1, juce::Colours::white) : juce::MemoryBlock(); };
          },
          {} },
        { "link to a frame inside the folder", {},
          [] (const WrittenMatrixMacros& w, const juce::File&)
          {
              const auto target = w.frame (2, 5).getSiblingFile ("kept.png");
              ASSERT_TRUE (w.frame (2, 5).moveFileTo (target));
              // The relative target is resolved in the link's own folder, so the manifest's path
              // still ends at a frame inside the artwork. This is the accepted partner of the link
              // that leaves the folder.
              ASSERT_EQ (::symlink ("kept.png", w.frame (2, 5).getFullPathName().toRawUTF8()), 0);
          } },
        { "index written as 2.0",
          [] (MatrixMacroWriter& w)
          { w.editManifest = [] (juce::DynamicObject& m) { manifestControl (m, 2).setProperty ("index", 2.0); }; },
          {} },
    };

    for (const auto& edge : edges)
    {
        SCOPED_TRACE (edge.name);
        ScratchFolder scratch;
        const auto written = writeChanged (scratch.folder(), edge.beforeWriting, edge.afterWriting);

        // An empty refusal means the artwork loaded.
        EXPECT_EQ (refusalOfLoad (written.manifest, false), "");
    }
}

TEST (MatrixMacroArtwork, FullSizeFramesFitTheBudgetAndLargerOnesStopBeforeDecoding)
{
    struct Size
    {
        int edge;
        juce::String expected;
        // Number of decoder calls expected, which shows where the load stopped and not only that
        // it did.
        std::uint64_t decodes;
    };

    // 128 x 128: 516 frames of 65,536 bytes, 33,816,576 in all. 200 x 200:
    // 160,000 bytes a frame, so frame 420 would cross 64 MiB and is refused
    // on its header, after 419 decodes.
    for (const auto& size : { Size { 128, "", 516 }, Size { 200, "Matrix macro decoded budget exceeded", 419 } })
    {
        SCOPED_TRACE (size.edge);
        MemoryScratchFolder scratch;
        MatrixMacroWriter writer;
        writer.frameEdge = size.edge;
        const auto written = writer.writeTo (scratch.folder());

        // Atomic, so the count is right whichever thread calls the decoder.
        std::atomic<std::uint64_t> decodes { 0 };
        auto access = FrameAccess::fromDisk();
        // Counts the call, then passes it to the original decoder, so the load behaves as it would
        // without the counter.
        access.decode = [&decodes, decode = access.decode] (const juce::MemoryBlock& bytes)
        {
            ++decodes;
            return decode (bytes);
        };

        // Set from inside the lambda, since refusalOf hands back only text; it stays null when the
        // load is refused.
        std::shared_ptr<const MatrixMacroArtwork> artwork;
        const auto refusal = refusalOf ([&] { artwork = MatrixMacroArtwork::load (written.manifest, false, {}, access); });

        EXPECT_EQ (refusal, size.expected);
        // 419 frames of 160,000 bytes make 67,040,000, still under 64 MiB (67,108,864); the 420th
        // would make 67,200,000. A reader that decoded first and checked afterwards would count
        // 420.
        EXPECT_EQ (decodes.load(), size.decodes);

        if (size.expected.isEmpty())
        {
            ASSERT_NE (artwork, nullptr);
            EXPECT_EQ (artwork->decodedBytes, std::uint64_t (33'816'576));
        }
    }
}

TEST (MatrixMacroArtwork, ACancelledOrSupersededLoadIsObsolete)
{
    ScratchFolder scratch;
    const auto written = MatrixMacroWriter().writeTo (scratch.folder());

    // Cancelled from the first question on.
    EXPECT_EQ (refusalOfLoad (written.manifest, false, [] { return true; }), "Obsolete matrix artwork request");

    // Superseded part-way: the load stops at its next frame.
    std::atomic<int> asked { 0 };
    std::atomic<int> decodes { 0 };
    auto access = FrameAccess::fromDisk();
    access.decode = [&decodes, decode = access.decode] (const juce::MemoryBlock& bytes)
    {
        ++decodes;
        return decode (bytes);
    };
    // The first 200 questions are answered no and the 201st yes.
    EXPECT_EQ (refusalOfLoad (written.manifest, false, [&asked] { return ++asked > 200; }, access),
               "Obsolete matrix artwork request");
    // 199 decodes fit one question ahead of the frames and one before each frame: questions 2 to
    // 200 let 199 frames through and the 201st stops the next. Asking more or less often in the
    // reader changes this number.
    EXPECT_EQ (decodes.load(), 199);
}

// Frames with positions 0, 1/128 and so on up to 1 and no images, enough for a choice made by
// position alone.
std::vector<MatrixMacroArtwork::Frame> framesAtEveryPosition()
{
    std::vector<MatrixMacroArtwork::Frame> frames;

    for (int k = 0; k < 129; ++k)
        frames.push_back ({ (float) (k / 128.0), {} });

    return frames;
}

TEST (MatrixMacroArtwork, AKnobShowsTheNearestFrameWithHalvesGoingDown)
{
    const auto frames = framesAtEveryPosition();

    struct Case
    {
        double position;
        size_t frame;
    };

    // Halfway between frames 0 and 1 is 1/256 = 0.00390625, which stays at 0, while 0.0039063 lies
    // just above and gives 1. In the same way 0.50390625 is halfway between 64 and 65 and gives
    // 64, and 0.504 x 128 = 64.512 gives 65. Positions outside 0 to 1 take the end frames.
    for (const auto& c : { Case { 0.0, 0 }, Case { 0.00390625, 0 }, Case { 0.0039063, 1 }, Case { 0.0078125, 1 },
                           Case { 0.5, 64 }, Case { 0.50390625, 64 }, Case { 0.5039, 64 }, Case { 0.504, 65 },
                           Case { 0.99609375, 127 }, Case { 0.997, 128 }, Case { 1.0, 128 }, Case { -0.3, 0 },
                           Case { 7.0, 128 } })
        EXPECT_EQ (nearestMacroFrame (frames, c.position), c.frame) << "position " << c.position;

    // With no frames the answer is still 0, so a caller has to check for an empty list before
    // using it as an index.
    EXPECT_EQ (nearestMacroFrame ({}, 0.5), 0u);
}

TEST (MatrixMacroArtwork, DrawsTheChosenFrameScaledIntoTheKnob)
{
    ScratchFolder scratch;
    const auto written = MatrixMacroWriter().writeTo (scratch.folder());
    const auto artwork = MatrixMacroArtwork::load (written.manifest, false, {});

    // Cleared to transparent, so a pixel nobody drew on has alpha 0.
    juce::Image canvas (juce::Image::ARGB, 40, 40, true);
    {
        // The scope ends the Graphics before the pixels are read, so all drawing has reached the
        // image by then.
        juce::Graphics g (canvas);
        // The position is exactly halfway, so frame 0 is drawn, its 16 x 16 pixels scaled to 32 x
        // 32.
        EXPECT_TRUE (artwork->drawFrame (g, 2, 0.00390625, { 4, 4, 32, 32 }));
        // Controls run from 0 to 3. These two calls name the whole canvas as their area, so
        // anything they drew would show at (1, 1), which is checked below.
        EXPECT_FALSE (artwork->drawFrame (g, 4, 0.5, { 0, 0, 40, 40 }));
        EXPECT_FALSE (artwork->drawFrame (g, -1, 0.5, { 0, 0, 40, 40 }));
    }

    EXPECT_EQ (canvas.getPixelAt (20, 20), MatrixMacroWriter::frameColour (2, 0));
    // The area covers pixels 4 to 35 each way, so (34, 34) lies near its far corner and shows that
    // the frame was scaled to fill it.
    EXPECT_EQ (canvas.getPixelAt (34, 34), MatrixMacroWriter::frameColour (2, 0));
    EXPECT_EQ (canvas.getPixelAt (1, 1).getAlpha(), 0) << "outside the knob's area";
    EXPECT_EQ (artwork->frameFor (1, 0.5)->position, 0.5f);
    // A control out of range gives null, so the result has to be checked before it is used.
    EXPECT_EQ (artwork->frameFor (4, 0.5), nullptr);
}
} // namespace

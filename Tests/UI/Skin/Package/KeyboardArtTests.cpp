// Keyboard art: the manifest rules with their sentences, the qualification,
// the budgets refused before decoding, the held-note rules of the strips,
// drawing, and the process-wide cache.

#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"
#include "PngWriter.h"
#include "TestFolders.h"

#include "UI/Skin/KeyboardArt.h"

#include <gtest/gtest.h>

namespace
{
using namespace quarmelo::test;
using vornith::skin::native::KeyboardArt;

// 512 MiB, well above the 96 MiB limit for one keyboard, so with this default the caller's budget
// is not the one that refuses.
constexpr std::uint64_t fullBudget = std::uint64_t (512) * 1024 * 1024;

// Loads with the digest the writer reported, so the digest check passes and the test reaches the
// rule it is about. The result is the only strong reference a test gets: dropping it lets the
// keyboard die.
std::shared_ptr<const KeyboardArt> loadWritten (const WrittenKeyboard& written, std::uint64_t budget = fullBudget,
                                                vornith::skin::native::CancelTest cancel = {})
{
    return KeyboardArt::load (written.manifest, written.sha256, budget, std::move (cancel));
}

/** Whether the cache holds a living keyboard under the digest. */
bool cacheHolds (const juce::String& digest)
{
    auto& cache = vornith::skin::native::keyboardCache();
    // The cache is shared by the whole process and loads change its entries, so the map is read
    // only under its mutex.
    const std::lock_guard<std::mutex> lock (cache.mutex);
    const auto found = cache.entries.find (digest);
    // The map keeps weak pointers, so an entry can outlast its keyboard. An expired entry counts
    // as not held.
    return found != cache.entries.end() && ! found->second.expired();
}

// Counts map entries, expired ones included, unlike cacheHolds. The cache tests need both to tell
// a dropped entry from a dead one still in the map.
size_t cacheSize()
{
    auto& cache = vornith::skin::native::keyboardCache();
    const std::lock_guard<std::mutex> lock (cache.mutex);
    return cache.entries.size();
}

// The var is returned by value but shares the manifest's array. Removing an element or editing a
// frame object through it therefore changes the manifest that gets written.
juce::var framesOf (juce::DynamicObject& manifest)
{
    return manifest.getProperty ("frames");
}

// Each entry is x, width and first note. The x counts from the left edge of the keyboard bounds,
// and the strip's five notes run upwards from the first: { 5, 16, 65 } starts at column 5 with
// notes 65 to 69.
void setStrips (KeyboardWriter& writer, std::vector<std::array<int, 3>> strips)
{
    writer.strips = std::move (strips);
}

/** A 300-column keyboard (pictures 300 x 2), for strip coverage cases. */
void makeWide (KeyboardWriter& writer)
{
    // The canvas has to hold the wider bounds, or the load would be refused for geometry before
    // the strips matter.
    writer.canvas = { 320, 8 };
    writer.bounds = { 0, 0, 300, 2 };
    writer.frames = KeyboardWriter().frames;

    // All 32 pictures need the new size, because a picture whose size differs from the bounds is
    // refused.
    for (int mask = 0; mask < 32; ++mask)
        writer.frames[(size_t) mask] = RgbaPicture (300, 2, (std::uint32_t) mask);
}

/** Replaces the notes of the first strip as written; `firstAsText` writes
    the first one as JSON text instead of a number. */
std::function<void (KeyboardWriter&)> firstStripNotes (std::vector<int> numbers, bool firstAsText = false)
{
    // Both lambdas copy the numbers, since they run when the writer writes, long after this call
    // has returned. The list must not be empty when firstAsText is set, as front() is read.
    return [numbers, firstAsText] (KeyboardWriter& w)
    {
        // Takes the writer's only manifest hook, so a row using this helper cannot set another
        // manifest edit beside it.
        w.editManifest = [numbers, firstAsText] (juce::DynamicObject& m)
        {
            juce::Array<juce::var> notes;

            for (const auto number : numbers)
                notes.add (number);

            if (firstAsText)
                notes.set (0, juce::String (numbers.front()));

            // Removed first: the framework keeps an old value that compares
            // equal loosely (60 and "60"), so a plain set would change nothing.
            auto* firstStrip = m.getProperty ("strips")[0].getDynamicObject();
            firstStrip->removeProperty ("notes");
            firstStrip->setProperty ("notes", notes);
        };
    };
}

// Takes a valid 1 x 1 picture and swaps the data of its IHDR chunk alone, so the file claims width
// x height while its image data stays that of one pixel.
juce::MemoryBlock pngWithHeaderOnly (std::uint32_t width, std::uint32_t height)
{
    // A header declaring a size and an image body that could never decode:
    // a refusal from this file proves nothing was decoded.
    auto parts = PngParts::of (RgbaPicture (1, 1, 0));
    parts.chunk ("IHDR").data = PngParts::header (width, height, 8, 2);
    return parts.bytes();
}

// The baseline for the cases below: the default writer gives 20 notes, 60 to 79, in four strips of
// five columns and five notes each.
TEST (KeyboardArt, LoadsTheQualifiedKeyboard)
{
    ScratchFolder scratch;
    const auto written = KeyboardWriter().writeTo (scratch.folder(), "kb/");
    const auto keyboard = loadWritten (written);

    EXPECT_EQ (keyboard->manifestSha256, written.sha256);
    EXPECT_EQ (keyboard->canvas, juce::Point<int> (64, 32));
    EXPECT_EQ (keyboard->bounds, juce::Rectangle<int> (2, 4, 20, 6));
    EXPECT_EQ (keyboard->firstNote, 60);
    EXPECT_EQ (keyboard->lastNote, 79);
    // 32 pictures of 20 x 6 pixels at 4 bytes each make 15360 bytes. The budget tests use this
    // same figure as the exact limit.
    EXPECT_EQ (keyboard->decodedBytes, 32u * 20 * 6 * 4);
    ASSERT_EQ (keyboard->strips.size(), 4u);
    // Strip x is relative to the bounds, not the canvas: strip 1 says 5 and is drawn from canvas
    // column 2 + 5 = 7.
    EXPECT_EQ (keyboard->strips[1].x, 5);
    EXPECT_EQ (keyboard->strips[1].width, 5);
    EXPECT_EQ (keyboard->strips[1].notes, (std::array<int, 5> { 65, 66, 67, 68, 69 }));

    // A frame's place in the array is its mask, so this checks that each picture was stored under
    // its own context and not just in some order.
    for (int mask = 0; mask < 32; ++mask)
    {
        const auto& frame = keyboard->frames[(size_t) mask];
        ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 20, 6));
        EXPECT_EQ (frame.getPixelAt (3, 2), KeyboardWriter::frameColour (mask)) << mask;
    }
}

// A row has one hook, applied to the writer before it writes. The reported digest then belongs to
// the edited manifest, and a row is not refused for its digest by accident.
struct KeyboardCase
{
    const char* what;
    std::function<void (KeyboardWriter&)> change;
    const char* refusal; // "" when the keyboard loads
};

TEST (KeyboardArt, EdgeCasesAcceptOrRefuseWithTheirSentence)
{
    // Turns an edit of the manifest into a change of the writer. The edit is copied into the
    // returned lambda because it runs later, during writeTo.
    const auto editManifest = [] (std::function<void (juce::DynamicObject&)> edit)
    { return [edit] (KeyboardWriter& w) { w.editManifest = edit; }; };
    // Does the same for one frame entry. The index is the place in the written array, where entry
    // k carries mask k, so giving entry 4 the mask 3 makes a duplicate of entry 3.
    const auto editFrame = [] (int index, std::function<void (juce::DynamicObject&)> edit)
    {
        return [index, edit] (KeyboardWriter& w)
        { w.editManifest = [index, edit] (juce::DynamicObject& m) { edit (*framesOf (m)[index].getDynamicObject()); }; };
    };

    // The numbers sit just past a limit. Bounds from x = 2 and 20 wide end at 22, over a canvas of
    // 21. firstNote 124 leaves no room for five notes up to 127. lastNote 63 gives only the four
    // notes 60 to 63. A strip at 5 of width 16 ends at 21 of 20 columns.
    const std::vector<KeyboardCase> cases {
        { "the written keyboard", {}, "" },
        { "an unqualified keyboard", [] (KeyboardWriter& w) { w.qualified = false; }, "" },
        { "another schema", editManifest ([] (juce::DynamicObject& m) { m.setProperty ("schema", "quarmelo-keyboard-context/v2"); }),
          "Unsupported keyboard schema" },
        { "contextBits 4", editManifest ([] (juce::DynamicObject& m) { m.setProperty ("contextBits", 4); }), "Invalid integer coordinate" },
        { "a canvas of one entry", editManifest ([] (juce::DynamicObject& m) { m.setProperty ("canvas", juce::Array<juce::var> { 64 }); }),
          "Invalid bounded array" },
        { "bounds past the canvas", [] (KeyboardWriter& w) { w.canvas = { 21, 32 }; }, "Keyboard outside canvas" },
        { "firstNote 124", editManifest ([] (juce::DynamicObject& m) { m.setProperty ("firstNote", 124); }), "Invalid integer coordinate" },
        { "lastNote = firstNote + 3", editManifest ([] (juce::DynamicObject& m) { m.setProperty ("lastNote", 63); }),
          "Invalid integer coordinate" },
        { "lastNote 128", editManifest ([] (juce::DynamicObject& m) { m.setProperty ("lastNote", 128); }), "Invalid integer coordinate" },
        { "qualification status \"FAIL\", file missing",
          editManifest ([] (juce::DynamicObject& m)
                        {
                            // The status and the path are both wrong here. The refusal names the
                            // status, which shows that it is checked before the file is looked
                            // for.
                            auto* reference = m.getProperty ("qualification").getDynamicObject();
                            reference->setProperty ("status", "FAIL");
                            reference->setProperty ("path", "no-such-file.json");
                        }),
          "Keyboard qualification has not passed" },
        { "a qualification file that failed",
          [] (KeyboardWriter& w) { w.editQualification = [] (juce::DynamicObject& q) { q.setProperty ("status", "FAIL"); }; },
          "Keyboard qualification has not passed" },
        { "a qualification of another schema",
          [] (KeyboardWriter& w) { w.editQualification = [] (juce::DynamicObject& q) { q.setProperty ("schema", "x"); }; },
          "Keyboard qualification has not passed" },
        { "a qualification path with \"..\"",
          editManifest ([] (juce::DynamicObject& m)
                        { m.getProperty ("qualification").getDynamicObject()->setProperty ("path", "frames/../keyboard-qualification.json"); }),
          "Keyboard qualification traversal is not allowed" },
        { "a qualification path with a backslash",
          editManifest ([] (juce::DynamicObject& m)
                        { m.getProperty ("qualification").getDynamicObject()->setProperty ("path", "a\\b.json"); }),
          "Relative keyboard qualification path required" },
        { "a qualification missing",
          editManifest ([] (juce::DynamicObject& m)
                        { m.getProperty ("qualification").getDynamicObject()->setProperty ("path", "gone.json"); }),
          "Missing or oversized keyboard qualification" },
        { "a qualification digest in upper case",
          editManifest ([] (juce::DynamicObject& m)
                        {
                            // Only the letter case of the digest changes, so this row fixes that
                            // the comparison is by exact text.
                            auto* reference = m.getProperty ("qualification").getDynamicObject();
                            reference->setProperty ("sha256", reference->getProperty ("sha256").toString().toUpperCase());
                        }),
          "Keyboard qualification SHA256 mismatch" },
        { "qualified bounds that differ",
          [] (KeyboardWriter& w)
          { w.editQualification = [] (juce::DynamicObject& q) { q.setProperty ("bounds", juce::Array<juce::var> { 2, 4, 20, 7 }); }; },
          "Keyboard qualification geometry differs" },
        { "a qualified scene that differs",
          [] (KeyboardWriter& w)
          { w.editQualification = [] (juce::DynamicObject& q) { q.setProperty ("sourceSceneSha256", juce::String::repeatedString ("cd", 32)); }; },
          "Keyboard qualification scene differs" },
        { "31 frames", editManifest ([] (juce::DynamicObject& m) { framesOf (m).getArray()->remove (31); }), "Invalid bounded array" },
        { "two frames of mask 3", editFrame (4, [] (juce::DynamicObject& f) { f.setProperty ("mask", 3); }), "Duplicate keyboard context" },
        { "mask 32", editFrame (4, [] (juce::DynamicObject& f) { f.setProperty ("mask", 32); }), "Invalid integer coordinate" },
        { "a frame with \"assetId\"", editFrame (9, [] (juce::DynamicObject& f) { f.setProperty ("assetId", "frame"); }),
          "Keyboard frames require PNG paths" },
        { "a frame path with a backslash", editFrame (9, [] (juce::DynamicObject& f) { f.setProperty ("path", "frames\\context-09.png"); }),
          "Keyboard paths require portable forward-slash notation" },
        { "a frame path with a colon", editFrame (9, [] (juce::DynamicObject& f) { f.setProperty ("path", "c:frames/context-09.png"); }),
          "Keyboard paths require portable forward-slash notation" },
        { "a frame path with \"..\"", editFrame (9, [] (juce::DynamicObject& f) { f.setProperty ("path", "frames/../frames/context-09.png"); }),
          "Keyboard path traversal is not allowed" },
        { "a frame pixel of alpha 254",
          [] (KeyboardWriter& w)
          {
              // The pictures must be written with an alpha channel for the 254 to reach the file.
              // One pixel of one frame is enough to refuse the keyboard, so opacity has to be
              // checked for every pixel of all frames.
              w.framesWithAlpha = true;
              w.frames[17].pixel (4, 5)[3] = 254;
          },
          "Keyboard replacement must be fully opaque" },
        { "frames with an alpha channel, all opaque", [] (KeyboardWriter& w) { w.framesWithAlpha = true; }, "" },
        { "a frame of another size", [] (KeyboardWriter& w) { w.frames[30] = RgbaPicture (20, 7, 1); },
          "PNG dimensions differ from declared keyboard bounds" },
        { "a frame header 9000 wide", [] (KeyboardWriter& w) { w.framePngs[2] = pngWithHeaderOnly (9000, 6); },
          "PNG dimensions exceed contract" },
        { "a frame header one row taller", [] (KeyboardWriter& w) { w.framePngs[2] = pngWithHeaderOnly (20, 7); },
          "PNG dimensions differ from declared keyboard bounds" },
        { "strips 0..99 and 100..199 of 300",
          [] (KeyboardWriter& w)
          {
              // The two strips join without a gap but end at column 200 of 300. That is refused
              // for coverage, a different sentence from the one for a gap or overlap.
              makeWide (w);
              setStrips (w, { { 0, 100, 60 }, { 100, 100, 65 } });
          },
          "Incomplete keyboard strip coverage" },
        { "strips 0..99, 100..199 and 200..299 of 300",
          [] (KeyboardWriter& w)
          {
              // The strips add up to 300 columns and their notes end at 74, while lastNote is 79.
              // The load accepts this, so the columns must be covered in full but the notes need
              // not be.
              makeWide (w);
              setStrips (w, { { 0, 100, 60 }, { 100, 100, 65 }, { 200, 100, 70 } });
          },
          "" },
        { "a second strip starting at 99",
          [] (KeyboardWriter& w)
          {
              // The first strip ends before column 100, so a start at 99 overlaps it by one
              // column. This is found at the strip itself, before the total of the columns is
              // judged.
              makeWide (w);
              setStrips (w, { { 0, 100, 60 }, { 99, 100, 65 } });
          },
          "Keyboard strips must cover once without gaps or overlap" },
        { "a strip wider than what is left", [] (KeyboardWriter& w) { setStrips (w, { { 0, 5, 60 }, { 5, 16, 65 } }); },
          "Keyboard strips must cover once without gaps or overlap" },
        { "no strips", [] (KeyboardWriter& w) { setStrips (w, {}); }, "Invalid bounded array" },
        { "notes 60, 61, 62, 64, 65", firstStripNotes ({ 60, 61, 62, 64, 65 }),
          "Keyboard context notes must be five consecutive notes" },
        { "a note below firstNote", [] (KeyboardWriter& w) { setStrips (w, { { 0, 5, 59 }, { 5, 15, 64 } }); },
          "Invalid integer coordinate" },
        { "a note given as text", firstStripNotes ({ 60, 61, 62, 63, 64 }, true), "Expected numeric coordinate" },
        { "four notes", firstStripNotes ({ 60, 61, 62, 63 }), "Invalid bounded array" },
    };

    // All rows write into one scratch folder, each under its own prefix, so that no row finds the
    // files of another.
    ScratchFolder scratch;
    int index = 0;

    for (const auto& row : cases)
    {
        // Built anew for each row, because the hooks and picture changes of a row would otherwise
        // stay in the writer.
        KeyboardWriter writer;

        if (row.change)
            row.change (writer);

        // The writer's hooks run inside this call, so the digest in the result already includes
        // the row's edit.
        const auto written = writer.writeTo (scratch.folder(), "case-" + juce::String (index++) + "/");
        // The loaded keyboard is thrown away inside the lambda. An accepted keyboard is dead by
        // the next statement, which is why the cache is checked for refused rows only.
        EXPECT_EQ (refusalOf ([&] { loadWritten (written); }), juce::String (row.refusal)) << row.what;

        if (*row.refusal != 0)
        {
            EXPECT_FALSE (cacheHolds (written.sha256)) << row.what; // a failed load leaves the cache as it was
        }
    }
}

TEST (KeyboardArt, ManifestFileAndDigestRules)
{
    ScratchFolder scratch;
    const auto written = KeyboardWriter().writeTo (scratch.folder());
    // Takes file and digest apart, so a test can pair a good file with a wrong digest, or a bad
    // file with its right one.
    const auto load = [] (const juce::File& file, const juce::String& digest)
    { return refusalOf ([&] { KeyboardArt::load (file, digest, fullBudget, {}); }); };

    EXPECT_EQ (load (written.manifest, written.sha256.toUpperCase()), "Keyboard manifest SHA256 mismatch");
    EXPECT_EQ (load (written.manifest, written.sha256.dropLastCharacters (1)), "Keyboard manifest SHA256 mismatch");
    // A missing file gets the same sentence as an empty one.
    EXPECT_EQ (load (scratch.child ("missing.json"), written.sha256), "Invalid keyboard manifest size");

    const auto empty = scratch.write ("empty.json", "");
    // This is the true digest of zero bytes, so the size is the only thing left to refuse.
    EXPECT_EQ (load (empty, sha256Hex ({})), "Invalid keyboard manifest size");

    const auto oversized = scratch.child ("oversized.json");
    // Zero bytes, one more than the largest manifest allowed. The digest passed below is the right
    // one, so the refusal can only come from the size.
    juce::MemoryBlock big ((size_t) vornith::skin::native::largestKeyboardManifestBytes + 1, true);
    ASSERT_TRUE (oversized.replaceWithData (big.getData(), big.getSize()));
    EXPECT_EQ (load (oversized, sha256Hex (big)), "Invalid keyboard manifest size");

    const auto malformed = scratch.write ("malformed.json", "{\"schema\": ");
    // The 11 is the byte length of the cut-off text. With a matching digest the load gets as far
    // as the parser, which is what this line tests.
    EXPECT_EQ (load (malformed, sha256Hex ({ "{\"schema\": ", 11 })), "Malformed keyboard manifest");

    // 100000 open brackets and no closing one. A parser that goes one call deeper per bracket
    // could run out of stack, so the load has to answer with a refusal instead of crashing.
    const auto deep = juce::String::repeatedString ("[", 100000);
    const auto nested = scratch.write ("nested.json", deep);
    EXPECT_EQ (load (nested, sha256Hex ({ deep.toRawUTF8(), deep.getNumBytesAsUTF8() })), "Malformed keyboard manifest");
}

// Works on both limits, the fixed one for a keyboard and the caller's own. In each pair the exact
// limit passes and the next size up is refused.
TEST (KeyboardArt, BudgetsAreRefusedFromDeclaredSizesAlone)
{
    ScratchFolder scratch;
    const auto declaring = [&] (int width, int height, const juce::String& prefix)
    {
        // Small pictures on disk, a large declared keyboard: the budget must
        // refuse it before any picture is looked at.
        KeyboardWriter writer;
        // The bounds are edited in the manifest only. An unqualified keyboard has no qualified
        // bounds for them to disagree with, which would otherwise refuse the load for another
        // reason.
        writer.qualified = false;
        writer.editManifest = [width, height] (juce::DynamicObject& m)
        {
            // The canvas grows too, since bounds outside it have a refusal of their own. The
            // strips still cover just 20 columns, so the expected sentences also show that budget
            // and picture sizes are judged before strip coverage.
            m.setProperty ("canvas", juce::Array<juce::var> { 8192, 8192 });
            m.setProperty ("bounds", juce::Array<juce::var> { 0, 0, width, height });
        };
        return writer.writeTo (scratch.folder(), prefix);
    };

    // 1024 x 768 x 4 is exactly 3 MiB, a 32nd of the 96 MiB keyboard budget:
    // allowed, so the first picture's header is what refuses it.
    EXPECT_EQ (refusalOf ([&] { loadWritten (declaring (1024, 768, "a/")); }),
               "PNG dimensions differ from declared keyboard bounds");
    // One more row adds 1024 x 4 x 32 = 131072 bytes, which gives 100794368 against a limit of
    // 100663296.
    EXPECT_EQ (refusalOf ([&] { loadWritten (declaring (1024, 769, "b/")); }), "Keyboard decoded memory budget exceeded");
    // This comes to 2 to the power of 33 bytes. In 32-bit arithmetic the product would wrap to 0
    // and pass the check, so the sizes have to be multiplied in 64 bits.
    EXPECT_EQ (refusalOf ([&] { loadWritten (declaring (8192, 8192, "c/")); }), "Keyboard decoded memory budget exceeded");

    // The caller's budget when it is below 96 MiB.
    const auto small = KeyboardWriter().writeTo (scratch.folder(), "d/");
    const std::uint64_t decoded = 32u * 20 * 6 * 4;
    // 15359 bytes are one short of what the keyboard needs. This must come before any successful
    // load is kept alive, because a cached keyboard over budget is refused with another sentence.
    EXPECT_EQ (refusalOf ([&] { loadWritten (small, decoded - 1); }), "Keyboard decoded memory budget exceeded");
    EXPECT_NE (loadWritten (small, decoded), nullptr);
}

// Shows that the cache finds a keyboard by its digest for as long as someone else holds it, and
// that it does not keep the keyboard alive itself.
TEST (KeyboardArt, SecondLoadOfALivingKeyboardIsTheSameObject)
{
    ScratchFolder scratch;
    const auto written = KeyboardWriter().writeTo (scratch.folder());
    auto first = loadWritten (written);

    // The pictures are gone: a second decode would fail.
    ASSERT_TRUE (scratch.child ("frames").deleteRecursively());
    // Compares pointers, so an equal but separately decoded keyboard would fail.
    EXPECT_EQ (loadWritten (written), first);
    // The caller's budget also applies to a keyboard taken from the cache, although nothing is
    // decoded. The sentence is the one for the skin, not the one for the keyboard.
    EXPECT_EQ (refusalOf ([&] { loadWritten (written, first->decodedBytes - 1); }), "Skin decoded memory budget exceeded");

    // Once nobody holds it, the keyboard is decoded again.
    const std::weak_ptr<const KeyboardArt> watched = first;
    first.reset();
    // first was the last strong reference. Had the cache kept one, the object would still be alive
    // here.
    EXPECT_TRUE (watched.expired());
    // The entry for this digest has expired, so the load turns to the files again and fails on the
    // deleted pictures.
    EXPECT_EQ (refusalOf ([&] { loadWritten (written); }), "Missing image or path outside package");
}

// Cancels once at the first question and once in the middle of decoding, then loads the same
// keyboard normally to show that a cancelled load leaves nothing behind that blocks the next.
TEST (KeyboardArt, CancelStopsTheLoadAndLeavesTheCache)
{
    ScratchFolder scratch;
    const auto written = KeyboardWriter().writeTo (scratch.folder());

    EXPECT_EQ (refusalOf ([&] { loadWritten (written, fullBudget, [] { return true; }); }), "Obsolete skin load request");

    // Cancelled while the pictures decode (after the two checks of the load
    // and one per frame reference).
    std::atomic<int> calls { 0 };
    // The checks before decoding make 2 + 32 = 34 calls. The answer turns to yes at call 41, the
    // seventh one made during decoding. The counter is atomic because decoding runs on several
    // threads.
    EXPECT_EQ (refusalOf ([&] { loadWritten (written, fullBudget, [&] { return ++calls > 40; }); }), "Obsolete skin load request");
    // Proves that the cancel came after the early checks. If the load asked less often, the
    // refusal above could not have come from this test function.
    EXPECT_GT (calls, 40);
    EXPECT_FALSE (cacheHolds (written.sha256));

    EXPECT_NE (loadWritten (written), nullptr);
}

// A frame number has one bit per held note of the strip, and the bit follows the distance from
// firstNote modulo 5, not the place in the strip. On the strip from 62, note 62 gives bit 2 and
// frame 4, while 65 and 66 give bits 0 and 1 and frame 3.
TEST (KeyboardArt, HeldNotesChooseTheFrameOfEachStrip)
{
    KeyboardArt keyboard;
    // The object is built by hand with no pictures. frameFor needs only the first note, the strip
    // and the held notes.
    keyboard.firstNote = 60;
    const KeyboardArt::Strip from60 { 0, 5, { 60, 61, 62, 63, 64 } };
    const KeyboardArt::Strip from62 { 0, 5, { 62, 63, 64, 65, 66 } };

    const struct
    {
        const char* what;
        // A reference to one of the two strips above, which live until the end of the test and so
        // outlast the table.
        const KeyboardArt::Strip& strip;
        std::vector<int> held;
        int frame;
    } cases[] = {
        { "nothing held", from60, {}, 0 },
        { "60 and 62 held", from60, { 60, 62 }, 5 },
        { "all five held", from60, { 60, 61, 62, 63, 64 }, 31 },
        { "only notes of other strips held", from60, { 59, 65, 72 }, 0 },
        { "62 held on the strip from 62", from62, { 62 }, 4 },
        { "65 and 66 held on the strip from 62", from62, { 65, 66 }, 3 },
    };

    for (const auto& row : cases)
    {
        // The braces set all entries to false. Without them the array would start with undefined
        // values.
        KeyboardArt::HeldNotes held {};

        // HeldNotes is indexed by the note number itself, so notes outside the strip are set here
        // as well and frameFor has to ignore them. Note 65 would otherwise turn on bit 0 in the
        // row that expects frame 0.
        for (const auto note : row.held)
            held[(size_t) note] = true;

        EXPECT_EQ (keyboard.frameFor (row.strip, held), row.frame) << row.what;
    }
}

// Has the size of the default keyboard canvas, 64 x 32. The magenta marks pixels that drawing has
// not touched.
juce::Image canvasImage()
{
    // The false leaves the new pixels uncleared, so the fill on the next line is required before
    // any of them is read.
    juce::Image image (juce::Image::ARGB, 64, 32, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colours::magenta);
    return image;
}

TEST (KeyboardArt, DrawsEveryStripFromItsFrame)
{
    ScratchFolder scratch;
    const auto keyboard = loadWritten (KeyboardWriter().writeTo (scratch.folder()));
    KeyboardArt::HeldNotes held {};
    held[60] = held[62] = true; // strip 0: frame 5
    held[66] = true;            // strip 1 (65..69): bit 1, frame 2

    auto image = canvasImage();
    {
        // The inner scope destroys the Graphics before the pixels are read, so all drawing has
        // reached the image by then.
        juce::Graphics g (image);
        keyboard->draw (g, held);
    }

    // Bounds (2, 4, 20, 6): strip k covers canvas columns 2 + 5k .. 6 + 5k.
    EXPECT_EQ (image.getPixelAt (2, 4), KeyboardWriter::frameColour (5));
    // The far corner of strip 0: column 2 + 4 = 6 and the last row 4 + 5 = 9. Together with the
    // line above it pins both ends of the strip.
    EXPECT_EQ (image.getPixelAt (6, 9), KeyboardWriter::frameColour (5));
    // The first column of strip 1, right beside the pixel just checked, so a strip drawn one
    // column too wide or too narrow shows up.
    EXPECT_EQ (image.getPixelAt (7, 4), KeyboardWriter::frameColour (2));
    EXPECT_EQ (image.getPixelAt (12, 6), KeyboardWriter::frameColour (0));
    EXPECT_EQ (image.getPixelAt (21, 9), KeyboardWriter::frameColour (0));
    // Column 22 is the first one right of the bounds, and row 10 on the next line is the first one
    // below. Both must keep the background.
    EXPECT_EQ (image.getPixelAt (22, 4), juce::Colours::magenta);
    EXPECT_EQ (image.getPixelAt (2, 10), juce::Colours::magenta);
}

TEST (KeyboardArt, DrawingSkipsStripsOutsideTheClip)
{
    ScratchFolder scratch;
    const auto keyboard = loadWritten (KeyboardWriter().writeTo (scratch.folder()));
    KeyboardArt::HeldNotes held {};
    // With all notes held, each strip would show frame 31, so a strip drawn by mistake would
    // replace the magenta next to the clip.
    held.fill (true);

    auto image = canvasImage();
    {
        juce::Graphics g (image);
        // Strip 3 starts at canvas column 2 + 3 * 5 = 17 and is 5 wide, exactly the clip. Column
        // 16, checked below, is the last one of strip 2.
        g.reduceClipRegion (17, 0, 5, 32); // strip 3 only
        keyboard->draw (g, held);
    }

    EXPECT_EQ (image.getPixelAt (17, 5), KeyboardWriter::frameColour (31));
    EXPECT_EQ (image.getPixelAt (16, 5), juce::Colours::magenta);
}

// The extra property changes the bytes of the manifest and so its digest, while the pictures stay
// the same. Each number therefore makes a separate cache entry at little cost.
WrittenKeyboard variant (const ScratchFolder& scratch, int number)
{
    KeyboardWriter writer;
    writer.qualified = false;
    writer.editManifest = [number] (juce::DynamicObject& m) { m.setProperty ("variant", number); };
    return writer.writeTo (scratch.folder(), "variant-" + juce::String (number) + "/");
}

// The cache holds 16 keyboards. When all are alive, a new one pushes out the entry with the
// smallest digest, whatever its age.
TEST (KeyboardCache, SeventeenthLivingKeyboardEvictsTheSmallestDigest)
{
    ScratchFolder scratch;
    // Holds a strong reference to each keyboard. Without it the entries would expire at once and
    // the test would see dead entries dropped, not a living one evicted.
    std::vector<std::shared_ptr<const KeyboardArt>> living;
    std::vector<juce::String> digests;

    for (int number = 0; number < 16; ++number)
    {
        const auto written = variant (scratch, number);
        living.push_back (loadWritten (written));
        digests.push_back (written.sha256);
    }

    // Keyboards from earlier tests are dead by now, so an exact 16 also needs their leftover
    // entries to have been dropped during these loads. The test stops here if the cache is not
    // exactly full.
    ASSERT_EQ (cacheSize(), 16u);
    // Taken from the first 16 digests only, because the victim is chosen among the entries already
    // there. The new keyboard stays even if its own digest is smaller.
    const auto smallest = *std::min_element (digests.begin(), digests.end());

    const auto seventeenth = variant (scratch, 16);
    living.push_back (loadWritten (seventeenth));

    EXPECT_EQ (cacheSize(), 16u);
    // The evicted keyboard is still alive in the vector. Only its entry is gone, so another load
    // of it would decode a second copy.
    EXPECT_FALSE (cacheHolds (smallest));
    EXPECT_TRUE (cacheHolds (seventeenth.sha256));

    for (const auto& digest : digests)
        if (digest != smallest)
        {
            EXPECT_TRUE (cacheHolds (digest));
        }
}

// The lower side of the same limit: the sixteenth keyboard fills the last place, and all 16 have
// to be found afterwards.
TEST (KeyboardCache, FifteenLivingPlusOneEvictsNothing)
{
    ScratchFolder scratch;
    std::vector<std::shared_ptr<const KeyboardArt>> living;
    std::vector<juce::String> digests;

    for (int number = 0; number < 16; ++number)
    {
        // The numbers start at 100, so the digests differ from those of the test before.
        const auto written = variant (scratch, 100 + number);
        living.push_back (loadWritten (written));
        digests.push_back (written.sha256);
    }

    EXPECT_EQ (cacheSize(), 16u);

    for (const auto& digest : digests)
        EXPECT_TRUE (cacheHolds (digest));
}

// Here the cache is full by count, but one entry is dead. Dropping the dead entry makes the room,
// so no living keyboard may be lost.
TEST (KeyboardCache, DeadEntriesAreDroppedBeforeTheSmallestIsEvicted)
{
    ScratchFolder scratch;
    std::vector<std::shared_ptr<const KeyboardArt>> living;

    for (int number = 0; number < 16; ++number)
        living.push_back (loadWritten (variant (scratch, 200 + number)));

    // One keyboard dies: the next load drops its entry and evicts nothing else.
    const auto died = living.back()->manifestSha256;
    // Releases the last reference, so the keyboard dies while its expired entry stays in the map
    // until a later load removes it.
    living.pop_back();
    const auto next = variant (scratch, 300);
    living.push_back (loadWritten (next));

    // 15 living keyboards and the new one. The count alone would also fit an eviction of a living
    // entry, so the loop at the end has to find each of them.
    EXPECT_EQ (cacheSize(), 16u);
    EXPECT_FALSE (cacheHolds (died));

    // This is the check that tells the two outcomes apart: had the smallest digest been evicted in
    // place of the dead entry, one of these lookups would fail.
    for (const auto& keyboard : living)
        EXPECT_TRUE (cacheHolds (keyboard->manifestSha256));
}
} // namespace

// The main-page skin reader: one mutation of a small sound skin per refusal,
// in the order the reader checks, and the edges it must accept.

#include "ArtPackageWriter.h"
#include "GlassOpticsWriter.h"
#include "KeyboardWriter.h"
#include "SkinPackageFixture.h"

#include "UI/Skin/SkinImageReference.h"

#include <gtest/gtest.h>

namespace
{
using quarmelo::test::appendTo;
using quarmelo::test::numbers;
using quarmelo::test::RgbaPicture;
using quarmelo::test::SkinPackageFixture;
using Fixture = SkinPackageFixture;

using Runner = std::function<juce::String (Fixture&)>;

/** A row that changes the manifest object, then writes and loads it. */
Runner edit (std::function<void (Fixture&)> change)
{
    // Captured by value, because the returned Runner lives on in the static table long after the
    // parameter is gone.
    return [change] (Fixture& f)
    {
        change (f);
        // The refusal call does the writing, so a change only has to touch the manifest object or
        // the files beside it. The digest always matches the new text, and the load gets past the
        // SHA256 check to the rule the row is about.
        return f.refusal();
    };
}

/** A row that writes "skin.json" itself and loads it with `digest`. */
Runner raw (std::function<juce::String (Fixture&)> prepare)
{
    // Goes around the fixture's own write and load, for manifests that are absent, empty,
    // oversized or not JSON, and for digests that deliberately do not match.
    return [prepare] (Fixture& f)
    {
        // Must run before the load, since it puts the file in place or removes it. Rows about the
        // content return f.sha256, which follows writeText; rows about the digest return an
        // altered one, such as 63 of its characters or its upper-case form.
        const auto digest = prepare (f);
        // The empty last argument means no cancel callback, so these rows cannot end as an
        // obsolete request.
        return quarmelo::test::refusalOf ([&] { vornith::skin::native::Package::load (f.manifestFile, digest, {}); });
    };
}

// Returns a var by value, yet it shares the object inside the manifest, so setting a key on the
// result edits the fixture. Assigning a new var to the result would change only the copy; to
// replace a whole entry, use the array's own set, as the row with the 8 x 9 frame does.
juce::var control (Fixture& f, int index = 0) { return f.manifest["controls"][index]; }
juce::var frame (Fixture& f, int index) { return control (f)["frames"][index]; }
juce::var background (Fixture& f) { return f.manifest["background"]; }
void set (const juce::var& object, const juce::String& key, const juce::var& value) { Fixture::set (object, key, value); }

// Feeds the count limits with 513 controls, 129 displays or 17 parameter ids, each one past the
// limit. The objects have no keys, so these rows also show that the length is checked before any
// entry is read: otherwise a complaint about an entry would come first.
juce::var emptyObjects (int count)
{
    juce::Array<juce::var> list;

    for (int i = 0; i < count; ++i)
        list.add (juce::var (new juce::DynamicObject()));

    return list;
}

// Replaces the whole display list with one display, so no other display can cause the refusal.
void setQuad (Fixture& f, const std::vector<std::pair<double, double>>& corners)
{
    // Corners must turn the same way all round. For (30, 4), (60, 6), (32, 38), (58, 40) the first
    // edges (30, 2) and (-28, 32) have cross product 1016, but the next pair, (-28, 32) and (26,
    // 2), gives -888, so the quad crosses itself. Corners (30, 4), (45, 4), (60, 4) give 0, a
    // straight line, which is refused too.
    set (f.manifest, "displays", juce::Array<juce::var> { Fixture::display ("screen", corners) });
}

/** A PNG of a small picture whose IHDR declares another size. */
juce::MemoryBlock pngDeclaring (std::uint32_t width, std::uint32_t height)
{
    // Only the header changes; the pixel data still belongs to a 4 x 4 picture. Width 9000 and
    // height 0 are refused for the declared size, while 64 x 48 passes that check and the canvas
    // size, and fails only once the decoder meets the data.
    auto parts = quarmelo::test::PngParts::of ({ 4, 4, 9 });
    parts.chunk ("IHDR").data = quarmelo::test::PngParts::header (width, height, 8, 2);
    return parts.bytes();
}

/** Writes a keyboard (changed by `edit`) below "keys/" and names it in the
    manifest. By default it fits the fixture: 64 x 48, clear of the rotary. */
void addKeyboard (Fixture& f, std::function<void (quarmelo::test::KeyboardWriter&)> edit = {})
{
    quarmelo::test::KeyboardWriter keyboard;
    keyboard.canvas = { 64, 48 };
    // Covers x 2 to 22 and y 40 to 46. The bottom edge at 46 also fits a canvas 47 high, so the
    // row that shrinks the keyboard's canvas to 64 x 47 breaks nothing but the match with the
    // skin's canvas.
    keyboard.bounds = { 2, 40, 20, 6 };

    // The default argument is an empty function, and calling one throws std::bad_function_call.
    // Inside this function the parameter hides the Runner builder of the same name.
    if (edit)
        edit (keyboard);

    // Written after the change has been applied, so the digest belongs to the changed keyboard. A
    // row that spoils the reference or deletes the file has to do so after this function returns.
    const auto written = keyboard.writeTo (f.manifestFile.getParentDirectory(), "keys/");
    juce::var reference (new juce::DynamicObject());
    set (reference, "path", written.manifestPath);
    set (reference, "sha256", written.sha256);
    // Changes the manifest object only. The caller's Runner writes the manifest afterwards, so
    // this belongs inside an edit row and would have no effect on a raw row that writes its own
    // text.
    set (f.manifest, "keyboard", reference);
}

// One refusal case. Each row should break a single rule, or the earlier of two, so that the
// expected sentence identifies the check that fired.
struct Row
{
    // Serves as the failure message and, after filtering, as the test's name, so it must stay
    // distinct once punctuation is removed.
    const char* name;
    Runner run;
    // Compared in full with the loader's message, so rewording a message there means changing it
    // here as well.
    const char* refusal;
};

// Built on the first call and kept for the whole run. Test registration and test bodies both go
// through this function, so the indices they exchange refer to the same table.
const std::vector<Row>& rows()
{
    // Some rows fix the order of two checks. "misplaced and crossed" has a corner at y = -1 as
    // well as crossing edges, and must report the canvas. The frames from 0.1 to 1 still increase,
    // so they pass the order check and fail on the endpoint. Bounds that start at x 57 and are 8
    // wide end at 65, one past the canvas. A rotary or keyboard placed at (11, 11) shares just
    // that pixel with the one covering 4 to 11.
    static const std::vector<Row> table {
        { "cancelled at the start", [] (Fixture& f) { return f.refusal ([] { return true; }); }, "Obsolete skin load request" },
        { "no manifest", raw ([] (Fixture& f) { f.manifestFile.deleteFile(); return juce::String(); }), "Invalid skin manifest size" },
        { "empty manifest", raw ([] (Fixture& f) { f.writeText ({}); return f.sha256; }), "Invalid skin manifest size" },
        { "manifest of 8 MiB + 1", raw ([] (Fixture& f) { f.writeText (juce::String::repeatedString (" ", 8 * 1024 * 1024 + 1)); return f.sha256; }), "Invalid skin manifest size" },
        { "other digest", raw ([] (Fixture& f) { f.write(); return juce::String::repeatedString ("0", 64); }), "Skin manifest SHA256 mismatch" },
        { "upper-case digest", raw ([] (Fixture& f) { f.write(); return f.sha256.toUpperCase(); }), "Skin manifest SHA256 mismatch" },
        { "digest of 63 characters", raw ([] (Fixture& f) { f.write(); return f.sha256.dropLastCharacters (1); }), "Skin manifest SHA256 mismatch" },
        { "not JSON", raw ([] (Fixture& f) { f.writeText ("{\"schema\": "); return f.sha256; }), "Malformed skin manifest" },
        { "nested past the bound", raw ([] (Fixture& f) { f.writeText (juce::String::repeatedString ("[", 100000)); return f.sha256; }), "Malformed skin manifest" },
        { "other schema", edit ([] (Fixture& f) { set (f.manifest, "schema", "quarmelo-native-skin-package/v2"); }), "Unsupported skin package schema" },
        { "manifest an array", raw ([] (Fixture& f) { f.writeText ("[1]"); return f.sha256; }), "Unsupported skin package schema" },
        { "empty id", edit ([] (Fixture& f) { set (f.manifest, "id", ""); }), "Missing skin/source identity" },
        { "scene digest of 63", edit ([] (Fixture& f) { set (f.manifest, "sourceSceneSha256", juce::String::repeatedString ("a", 63)); }), "Missing skin/source identity" },
        { "proofOnly missing", edit ([] (Fixture& f) { f.manifest.getDynamicObject()->removeProperty ("proofOnly"); }), "Package must explicitly declare proof status" },
        { "proofOnly 0", edit ([] (Fixture& f) { set (f.manifest, "proofOnly", 0); }), "Package must explicitly declare proof status" },
        { "proofOnly \"false\"", edit ([] (Fixture& f) { set (f.manifest, "proofOnly", "false"); }), "Package must explicitly declare proof status" },
        { "canvas of one entry", edit ([] (Fixture& f) { set (f.manifest, "canvas", numbers ({ 64 })); }), "Invalid bounded array" },
        { "canvas width a fraction", edit ([] (Fixture& f) { set (f.manifest, "canvas", numbers ({ 64.5, 48 })); }), "Invalid integer coordinate" },
        { "canvas width 0", edit ([] (Fixture& f) { set (f.manifest, "canvas", numbers ({ 0, 48 })); }), "Invalid integer coordinate" },
        { "canvas width 8193", edit ([] (Fixture& f) { set (f.manifest, "canvas", numbers ({ 8193, 48 })); }), "Invalid integer coordinate" },
        { "canvas width as text", edit ([] (Fixture& f) { juce::Array<juce::var> canvas; canvas.add ("64"); canvas.add (48); set (f.manifest, "canvas", canvas); }), "Expected numeric coordinate" },
        { "canvas height null", edit ([] (Fixture& f) { set (f.manifest, "canvas", juce::Array<juce::var> { 64, juce::var() }); }), "Expected numeric coordinate" },
        { "art package path empty", edit ([] (Fixture& f) { set (f.manifest, "artPackage", f.rawFile ("art.qoblirn", juce::MemoryBlock (40, true))); set (f.manifest["artPackage"], "path", ""); }), "Relative art package path required" },
        { "art package path absolute", edit ([] (Fixture& f) { set (f.manifest, "artPackage", f.rawFile ("art.qoblirn", juce::MemoryBlock (40, true))); set (f.manifest["artPackage"], "path", f.manifestFile.getParentDirectory().getChildFile ("art.qoblirn").getFullPathName()); }), "Relative art package path required" },
        { "art package outside", edit ([] (Fixture& f) { set (f.manifest, "artPackage", f.rawFile ("../art.qoblirn", juce::MemoryBlock (40, true))); }), "Art package is outside skin root or missing" },
        { "art package missing", edit ([] (Fixture& f) { set (f.manifest, "artPackage", f.rawFile ("art.qoblirn", juce::MemoryBlock (40, true))); f.manifestFile.getSiblingFile ("art.qoblirn").deleteFile(); }), "Art package is outside skin root or missing" },
        { "art package digest differs", edit ([] (Fixture& f) { set (f.manifest, "artPackage", f.rawFile ("art.qoblirn", juce::MemoryBlock (40, true))); set (f.manifest["artPackage"], "sha256", juce::String::repeatedString ("0", 64)); }), "Art package SHA256 differs" },
        { "image without path", edit ([] (Fixture& f) { background (f).getDynamicObject()->removeProperty ("path"); }), "Relative image path required" },
        { "packed image without art package", edit ([] (Fixture& f) { set (f.manifest, "background", juce::var (new juce::DynamicObject())); set (background (f), "assetId", "background"); }), "Packed art reference without package" },
        { "image outside the folder", edit ([] (Fixture& f) { set (f.manifest, "background", f.pngFile ("../outside.png", { 64, 48, 1 })); }), "Missing image or path outside package" },
        { "image missing", edit ([] (Fixture& f) { set (background (f), "path", "pictures/none.png"); }), "Missing image or path outside package" },
        { "image of 0 bytes", edit ([] (Fixture& f) { set (f.manifest, "background", f.rawFile ("pictures/empty.png", {})); }), "Invalid image payload size" },
        { "image digest differs", edit ([] (Fixture& f) { set (background (f), "sha256", juce::String::repeatedString ("0", 64)); }), "Image SHA256 mismatch" },
        { "image digest upper case", edit ([] (Fixture& f) { set (background (f), "sha256", background (f)["sha256"].toString().toUpperCase()); }), "Image SHA256 mismatch" },
        { "image not a PNG", edit ([] (Fixture& f) { set (f.manifest, "background", f.rawFile ("pictures/text.png", juce::MemoryBlock ("not a picture, but long enough to have a header", 47))); }), "Expected PNG IHDR" },
        { "PNG 9000 pixels wide", edit ([] (Fixture& f) { set (f.manifest, "background", f.rawFile ("pictures/wide.png", pngDeclaring (9000, 48))); }), "PNG dimensions exceed contract" },
        { "PNG height 0", edit ([] (Fixture& f) { set (f.manifest, "background", f.rawFile ("pictures/flat.png", pngDeclaring (64, 0))); }), "PNG dimensions exceed contract" },
        { "PNG that does not decode", edit ([] (Fixture& f) { set (f.manifest, "background", f.rawFile ("pictures/lying.png", pngDeclaring (64, 48))); }), "PNG decode dimensions differ" },
        { "background of another size", edit ([] (Fixture& f) { set (f.manifest, "background", f.pngFile ("pictures/small.png", { 63, 48, 1 })); }), "Background canvas differs" },
        { "foreground of another size", edit ([] (Fixture& f) { set (f.manifest, "foreground", f.pngFile ("pictures/fore.png", { 64, 47, 1 }, true)); }), "Foreground canvas differs" },
        { "controls missing", edit ([] (Fixture& f) { f.manifest.getDynamicObject()->removeProperty ("controls"); }), "Invalid bounded array" },
        { "513 controls", edit ([] (Fixture& f) { set (f.manifest, "controls", emptyObjects (513)); }), "Invalid bounded array" },
        { "bounds of three entries", edit ([] (Fixture& f) { set (control (f), "bounds", numbers ({ 4, 4, 8 })); }), "Invalid bounded array" },
        { "bounds width 0", edit ([] (Fixture& f) { set (control (f), "bounds", numbers ({ 4, 4, 0, 8 })); }), "Invalid integer coordinate" },
        { "bounds x negative", edit ([] (Fixture& f) { set (control (f), "bounds", numbers ({ -1, 4, 8, 8 })); }), "Invalid integer coordinate" },
        { "control id empty", edit ([] (Fixture& f) { set (control (f), "id", ""); }), "Invalid or duplicate control" },
        { "control id twice", edit ([] (Fixture& f) { appendTo (f.manifest["controls"], f.rotary ("cutoff", { 20, 4, 8, 8 }, { 0, 1 })); }), "Invalid or duplicate control" },
        { "bounds past the canvas", edit ([] (Fixture& f) { set (control (f), "bounds", numbers ({ 57, 4, 8, 8 })); }), "Invalid or duplicate control" },
        { "17 parameter ids", edit ([] (Fixture& f) { set (control (f), "parameterIds", emptyObjects (17)); }), "Invalid bounded array" },
        { "parameter ids not a list", edit ([] (Fixture& f) { set (control (f), "parameterIds", "filter.frequency"); }), "Invalid bounded array" },
        { "one frame", edit ([] (Fixture& f) { control (f)["frames"].getArray()->resize (1); }), "Invalid bounded array" },
        { "frame value as text", edit ([] (Fixture& f) { set (frame (f, 1), "value", "0.5"); }), "Expected numeric coordinate" },
        { "frames 0, 0.5, 0.5, 1", edit ([] (Fixture& f) { set (f.manifest, "controls", juce::Array<juce::var> { f.rotary ("cutoff", { 4, 4, 8, 8 }, { 0, 0.5, 0.5, 1 }) }); }), "Frames must have increasing normalized values" },
        { "frame value above 1", edit ([] (Fixture& f) { set (frame (f, 2), "value", 1.5); }), "Frames must have increasing normalized values" },
        { "frame value below 0", edit ([] (Fixture& f) { set (frame (f, 0), "value", -0.25); }), "Frames must have increasing normalized values" },
        { "frame of another size", edit ([] (Fixture& f) { auto other = f.pngFile ("frames/odd.png", { 8, 9, 5 }); set (other, "value", 0.5); control (f)["frames"].getArray()->set (1, other); }), "Control frame dimensions differ" },
        { "frames 0.1 to 1", edit ([] (Fixture& f) { set (frame (f, 0), "value", 0.1); }), "Missing control endpoint frames" },
        { "frames 0 to 0.9", edit ([] (Fixture& f) { set (frame (f, 2), "value", 0.9); }), "Missing control endpoint frames" },
        { "controls overlapping by one pixel", edit ([] (Fixture& f) { appendTo (f.manifest["controls"], f.rotary ("resonance", { 11, 11, 8, 8 }, { 0, 1 })); }), "Overlapping control patches require grouped export" },
        { "required control absent", edit ([] (Fixture& f) { appendTo (f.manifest["requiredControlIds"], "resonance"); }), "Production package has missing controls" },
        { "displays missing", edit ([] (Fixture& f) { f.manifest.getDynamicObject()->removeProperty ("displays"); }), "Invalid bounded array" },
        { "129 displays", edit ([] (Fixture& f) { set (f.manifest, "displays", emptyObjects (129)); }), "Invalid bounded array" },
        { "display id empty", edit ([] (Fixture& f) { set (f.manifest["displays"][0], "id", ""); }), "Duplicate display identity" },
        { "display named like a control", edit ([] (Fixture& f) { set (f.manifest["displays"][0], "id", "cutoff"); }), "Duplicate display identity" },
        { "display id twice", edit ([] (Fixture& f) { appendTo (f.manifest["displays"], Fixture::display ("screen", { { 1, 30 }, { 20, 30 }, { 20, 45 }, { 1, 45 } })); }), "Duplicate display identity" },
        { "quad of three corners", edit ([] (Fixture& f) { f.manifest["displays"][0]["quad"].getArray()->resize (3); }), "Invalid bounded array" },
        { "corner of three numbers", edit ([] (Fixture& f) { appendTo (f.manifest["displays"][0]["quad"][1], 0); }), "Invalid bounded array" },
        { "corner as text", edit ([] (Fixture& f) { f.manifest["displays"][0]["quad"][2].getArray()->set (0, "58"); }), "Expected numeric coordinate" },
        { "corner past the canvas", edit ([] (Fixture& f) { setQuad (f, { { 30, 4 }, { 64.5, 6 }, { 58, 40 }, { 32, 38 } }); }), "Display quad outside canvas" },
        { "misplaced and crossed", edit ([] (Fixture& f) { setQuad (f, { { 30, 4 }, { 60, 6 }, { 32, 38 }, { 58, -1 } }); }), "Display quad outside canvas" },
        { "corners 2 and 3 swapped", edit ([] (Fixture& f) { setQuad (f, { { 30, 4 }, { 60, 6 }, { 32, 38 }, { 58, 40 } }); }), "Display quad must be convex and ordered" },
        { "corner on its neighbours' line", edit ([] (Fixture& f) { setQuad (f, { { 30, 4 }, { 45, 4 }, { 60, 4 }, { 32, 38 } }); }), "Display quad must be convex and ordered" },
        { "optics of no schema", edit ([] (Fixture& f) { set (f.manifest, "optics", juce::var (new juce::DynamicObject())); }), "Unsupported glass transfer schema" },
        { "optics plane past the canvas", edit ([] (Fixture& f) { set (f.manifest, "optics", quarmelo::test::GlassOpticsWriter::standard().withPlane ("edge", { 60, 40, 8, 8 }).writeTo (f.manifestFile.getParentDirectory(), "glass/")); }), "Invalid glass plane identity or bounds" },
        { "keyboard path empty", edit ([] (Fixture& f) { set (f.manifest, "keyboard", juce::var (new juce::DynamicObject())); }), "Relative keyboard manifest path required" },
        { "keyboard path with backslash", edit ([] (Fixture& f) { set (f.manifest, "keyboard", f.rawFile ("keys\\keyboard.json", juce::MemoryBlock (4, true))); }), "Keyboard paths require portable forward-slash notation" },
        { "keyboard path with colon", edit ([] (Fixture& f) { set (f.manifest, "keyboard", f.rawFile ("keys:keyboard.json", juce::MemoryBlock (4, true))); }), "Keyboard paths require portable forward-slash notation" },
        { "keyboard path climbing", edit ([] (Fixture& f) { set (f.manifest, "keyboard", f.rawFile ("keys/../keyboard.json", juce::MemoryBlock (4, true))); }), "Keyboard path traversal is not allowed" },
        { "keyboard path the folder itself", edit ([] (Fixture& f) { set (f.manifest, "keyboard", juce::var (new juce::DynamicObject())); set (f.manifest["keyboard"], "path", "."); }), "Keyboard manifest outside package" },
        { "keyboard manifest missing", edit ([] (Fixture& f) { addKeyboard (f); f.manifestFile.getSiblingFile ("keys/keyboard.json").deleteFile(); set (f.manifest["keyboard"], "path", "keys/none.json"); }), "Invalid keyboard manifest size" },
        { "keyboard digest upper case", edit ([] (Fixture& f) { addKeyboard (f); set (f.manifest["keyboard"], "sha256", f.manifest["keyboard"]["sha256"].toString().toUpperCase()); }), "Keyboard manifest SHA256 mismatch" },
        { "keyboard canvas differs", edit ([] (Fixture& f) { addKeyboard (f, [] (quarmelo::test::KeyboardWriter& k) { k.canvas = { 64, 47 }; }); }), "Keyboard canvas differs from skin" },
        { "keyboard over the rotary", edit ([] (Fixture& f) { addKeyboard (f, [] (quarmelo::test::KeyboardWriter& k) { k.bounds = { 11, 11, 20, 6 }; }); }), "Keyboard overlaps rotary artwork" },
        { "cancelled before the last step", [] (Fixture& f) { int calls = 0; return f.refusal ([&calls] { return ++calls == 7; }); }, "Obsolete skin load request" },
    };
    // The final row answers true on the seventh poll alone, so it depends on how many times the
    // loader asks while reading the sound skin. Adding or removing a poll, or changing the fixture
    // so that more steps run, can shift which step it cancels or let the load finish. Its counter
    // is a local captured by reference, which works because the load completes inside the refusal
    // call.
    return table;
}

// The parameter is an index into the table rather than a Row, so a parameter printed by GoogleTest
// is a plain number and Row needs no printer.
class PackageRefusal : public ::testing::TestWithParam<size_t>
{
};

TEST_P (PackageRefusal, RefusesWithItsSentence)
{
    const auto& row = rows()[GetParam()];
    // A new fixture for every row, because rows delete files, replace pictures and rewrite the
    // manifest.
    Fixture fixture;
    // A skin that loads gives an empty string, so a rule that stops firing fails here just as a
    // wrong sentence does.
    EXPECT_EQ (row.run (fixture), row.refusal) << row.name;
}

// Range excludes its end, so the indices run from 0 to size minus one, and a row added to the
// table becomes a test with no further change here.
INSTANTIATE_TEST_SUITE_P (EveryCheck, PackageRefusal, ::testing::Range (size_t (0), rows().size()),
                          [] (const auto& info)
                          {
                              // GoogleTest accepts only letters, digits and underscores in these
                              // names and requires each to be unique. "frames 0, 0.5, 0.5, 1"
                              // becomes "frames 0 05 05 1". Two rows that differ only in
                              // punctuation would end up with the same name. The space is in the
                              // kept set so that words stay apart until the next step.
                              auto name = juce::String (rows()[info.param].name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
                              // Turns each space into an underscore without merging neighbours:
                              // "manifest of 8 MiB + 1" loses its plus sign and ends in "MiB__1".
                              return name.replaceCharacter (' ', '_').toStdString();
                          });
} // namespace

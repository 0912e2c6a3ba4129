/*
 * Builds a small skin package on disk for the tests and keeps its manifest in memory, where a test
 * can change it. The constructor writes the pictures at once and fills the manifest with
 * references to them, each holding a path and a digest. The manifest itself reaches the disk only
 * through write() or writeText(), which also renew the digest that load() passes on. So a changed
 * manifest must be written before load(), while refusal() writes it by itself.
 */
#include "SkinPackageFixture.h"

namespace quarmelo::test
{
void appendTo (const juce::var& list, const juce::var& value)
{
    // The var must hold an array, since getArray() gives null for anything else. Copies of a var
    // share its array, so the value also appears in the manifest the list was taken from.
    list.getArray()->add (value);
}

juce::var numbers (const std::vector<double>& values)
{
    juce::Array<juce::var> list;

    for (const auto value : values)
        list.add (value);

    return list;
}

// manifestFile is made from scratch, so scratch has to be initialised first. The picture helpers
// called in the body find their folder through manifestFile.
SkinPackageFixture::SkinPackageFixture()
    : manifestFile (scratch.child ("skin/skin.json")), manifest (new juce::DynamicObject())
{
    manifestFile.getParentDirectory().createDirectory();
    set (manifest, "schema", "quarmelo-native-skin-package/v1");
    set (manifest, "id", "test-skin");
    set (manifest, "sourceSceneSha256", juce::String::repeatedString ("a", 64));
    set (manifest, "proofOnly", false);
    set (manifest, "canvas", numbers ({ 64, 48 }));
    set (manifest, "background", pngFile ("pictures/background.png", { 64, 48, 1 }));
    set (manifest, "controls", juce::Array<juce::var> { rotary ("cutoff", { 4, 4, 8, 8 }, { 0.0, 0.5, 1.0 }) });
    set (manifest, "requiredControlIds", juce::Array<juce::var> { "cutoff" });
    // The corners run clockwise from the top left and lie inside the 64 by 48 canvas. They form a
    // slightly skewed quad, not a rectangle.
    set (manifest, "displays",
         juce::Array<juce::var> { display ("screen", { { 30, 4 }, { 60, 6 }, { 58, 40 }, { 32, 38 } }) });
}

void SkinPackageFixture::set (const juce::var& object, const juce::String& key, const juce::var& value)
{
    // The var must hold a DynamicObject, or the pointer is null. A const reference is enough
    // because the var only points to the object, and every copy of it sees the change.
    object.getDynamicObject()->setProperty (key, value);
}

juce::var SkinPackageFixture::pngFile (const juce::String& relativePath, const RgbaPicture& picture,
                                       bool withAlpha) const
{
    return rawFile (relativePath, PngParts::of (picture, withAlpha).bytes());
}

juce::var SkinPackageFixture::rawFile (const juce::String& relativePath, const juce::MemoryBlock& bytes) const
{
    // Paths are relative to the manifest's folder, and the same relative text goes into the
    // reference.
    const auto file = manifestFile.getParentDirectory().getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // The framework deletes a file it is asked to fill with nothing.
    if (bytes.isEmpty())
        file.replaceWithText ({});
    else
        file.replaceWithData (bytes.getData(), bytes.getSize());

    juce::var reference (new juce::DynamicObject());
    set (reference, "path", relativePath);
    // The digest is taken from the bytes passed in, so a test that changes the file afterwards
    // gets a reference that no longer matches.
    set (reference, "sha256", sha256Hex (bytes));
    return reference;
}

juce::var SkinPackageFixture::rotary (const juce::String& id, juce::Rectangle<int> bounds,
                                      const std::vector<double>& values) const
{
    juce::Array<juce::var> frames;

    for (size_t i = 0; i < values.size(); ++i)
    {
        // For the control cutoff with three values this writes frames/cutoff-0.png to
        // frames/cutoff-2.png, each as large as the bounds. Two controls with the same id would
        // overwrite each other's frames.
        auto frame = pngFile ("frames/" + id + "-" + juce::String ((int) i) + ".png",
                              { bounds.getWidth(), bounds.getHeight(), (std::uint32_t) (100 + i) });
        // The file reference itself becomes the frame, with the value stored beside its path and
        // digest.
        set (frame, "value", values[i]);
        frames.add (frame);
    }

    juce::var control (new juce::DynamicObject());
    set (control, "id", id);
    set (control, "bounds", numbers ({ (double) bounds.getX(), (double) bounds.getY(), (double) bounds.getWidth(),
                                       (double) bounds.getHeight() }));
    set (control, "parameterIds", juce::Array<juce::var> { "filter.frequency" });
    set (control, "frames", frames);
    return control;
}

juce::var SkinPackageFixture::display (const juce::String& id, const std::vector<std::pair<double, double>>& corners)
{
    juce::Array<juce::var> quad;

    for (const auto& [x, y] : corners)
        quad.add (numbers ({ x, y }));

    juce::var object (new juce::DynamicObject());
    set (object, "id", id);
    set (object, "quad", quad);
    return object;
}

juce::File SkinPackageFixture::write()
{
    // Replaces whatever writeText() stored before with the current manifest.
    writeText (juce::JSON::toString (manifest, true));
    return manifestFile;
}

void SkinPackageFixture::writeText (const juce::String& text)
{
    // Writes UTF-8 without a byte order mark and leaves line endings alone. The digest is then
    // computed from the file read back, so it covers exactly the bytes on disk.
    manifestFile.replaceWithText (text, false, false, nullptr);
    juce::MemoryBlock bytes;
    manifestFile.loadFileAsData (bytes);
    sha256 = sha256Hex (bytes);
}

std::shared_ptr<const vornith::skin::native::Package> SkinPackageFixture::load (
    const vornith::skin::native::CancelTest& cancel)
{
    // Uses the digest of the last write, so a file changed behind the fixture's back is loaded
    // against its old digest.
    return vornith::skin::native::Package::load (manifestFile, sha256, cancel);
}

juce::String SkinPackageFixture::refusal (const vornith::skin::native::CancelTest& cancel)
{
    // Writing first puts the test's manifest changes on disk under a matching digest, so the
    // refusal comes from the content and not from a stale digest.
    write();
    return refusalOf ([&] { load (cancel); });
}
} // namespace quarmelo::test

/*
 * Turns an expansion folder with finished art into an install archive, in three steps that build
 * on each other: draw the preview, write the descriptor, pack the ZIP. The descriptor records the
 * size and SHA-256 of every file below the layout folder, the preview among them, so a later
 * change to one makes its row stale. The archive takes the same sorted file list plus the
 * descriptor itself. Failures to write are thrown as std::runtime_error.
 */
#include "ExpansionPackaging.h"

#include "SortedJson.h"

#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/Package.h"

#include <juce_graphics/juce_graphics.h>

#include <stdexcept>

namespace quarmelo::skinart
{
namespace
{
const juce::String layoutFolder { "silver-console" };

[[noreturn]] void fail (const juce::String& text)
{
    throw std::runtime_error (text.toStdString());
}

/** Every file below the folder's "silver-console/", by relative path, sorted. */
std::map<juce::String, juce::File> artworkFiles (const juce::File& folder)
{
    std::map<juce::String, juce::File> files;
    // Only the layout folder is searched, yet paths are relative to its parent, so they read
    // "silver-console/skin.json" and "package.json" is not among them. Backslashes become slashes
    // so that Windows gives the same paths as other systems.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getChildFile (layoutFolder), true, "*",
                                                            juce::File::findFiles))
        files.emplace (entry.getFile().getRelativePathFrom (folder).replaceCharacter ('\\', '/'), entry.getFile());
    return files;
}

// juce::var takes over the released object and counts its references.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto result = std::make_unique<juce::DynamicObject>();
    for (const auto& [key, value] : members)
        result->setProperty (key, value);
    return juce::var (result.release());
}
} // namespace

juce::File writeExpansionPreview (const juce::File& folder, int width)
{
    const auto manifest = folder.getChildFile (layoutFolder + "/skin.json");
    std::shared_ptr<const vornith::skin::native::Package> page;
    try
    {
        page = vornith::skin::native::Package::load (manifest, kembrot::ui::runtime::artworkFileSha256 (manifest), {});
    }
    catch (const std::exception& e)
    {
        fail ("expansion preview: " + juce::String::fromUTF8 (e.what()));
    }

    // A canvas of 1920 x 1080 at width 384 gets scale 0.2 and height 216. A canvas narrower than
    // the width is enlarged.
    const auto scale = (float) width / (float) juce::jmax (1, page->canvas.x);
    const auto height = juce::jmax (1, juce::roundToInt ((float) page->canvas.y * scale));

    // The block ends the drawing context before the picture is encoded.
    juce::Image picture (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g (picture);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.addTransform (juce::AffineTransform::scale (scale));
        page->drawBackground (g);
        for (const auto& control : page->controls)
            page->drawControl (g, control.id, 0.5f);
        page->drawForeground (g);
    }

    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (picture, png))
        fail ("expansion preview: cannot encode");
    // Checked before the file is touched: 524288 bytes pass, one more is refused and an earlier
    // preview stays.
    if ((juce::int64) png.getDataSize() > largestPreviewBytes)
        fail ("expansion preview: " + juce::String ((juce::int64) png.getDataSize()) + " bytes, over 512 KiB");

    const auto file = folder.getChildFile (layoutFolder + "/preview.png");
    if (! file.replaceWithData (png.getData(), png.getDataSize()))
        fail ("cannot write " + file.getFullPathName());
    return file;
}

juce::File writeExpansionDescriptor (const juce::File& folder, const ExpansionIdentity& identity)
{
    juce::Array<juce::var> rows;
    // The map's order carries over into the rows, so they do not depend on the order the disk
    // lists files in.
    for (const auto& [path, file] : artworkFiles (folder))
        rows.add (object ({ { "bytes", file.getSize() },
                            { "path", path },
                            { "sha256", kembrot::ui::runtime::artworkFileSha256 (file) } }));

    auto colours = std::make_unique<juce::DynamicObject>();
    for (const auto& [key, value] : identity.colours)
        colours->setProperty (key, value);

    auto descriptor = std::make_unique<juce::DynamicObject>();
    descriptor->setProperty ("author", identity.author);
    descriptor->setProperty ("colours", juce::var (colours.release()));
    descriptor->setProperty ("effects", layoutFolder + "/effects/effects.json");
    descriptor->setProperty ("files", rows);
    descriptor->setProperty ("id", identity.id);
    descriptor->setProperty ("layout", "silver-console-v1");
    descriptor->setProperty ("main", layoutFolder + "/skin.json");
    descriptor->setProperty ("minimumProductVersion", identity.minimumProductVersion);
    descriptor->setProperty ("name", identity.name);
    // Listed only when present, unlike the other entry points, whose fixed paths are written as
    // they are.
    if (folder.getChildFile (layoutFolder + "/preview.png").existsAsFile())
        descriptor->setProperty ("preview", layoutFolder + "/preview.png");
    descriptor->setProperty ("projection", layoutFolder + "/projection.json");
    descriptor->setProperty ("schema", "quarmelo-expansion-skin/v2");
    descriptor->setProperty ("version", identity.version);

    const auto file = folder.getChildFile ("package.json");
    if (! writeSortedJson (file, juce::var (descriptor.release())))
        fail ("cannot write " + file.getFullPathName());
    return file;
}

void writeSkinInstallFile (const juce::File& folder, const juce::File& archive)
{
    // A fixed day (1 January 2026, UTC) for every entry: the archive carries
    // no trace of when it was made.
    const juce::Time fixedDay (2026, 0, 1, 0, 0, 0, 0, false);

    juce::ZipFile::Builder builder;
    auto entries = artworkFiles (folder);
    // The descriptor lies outside the layout folder, so it is added here; by name it sorts ahead
    // of "silver-console/".
    entries.emplace ("package.json", folder.getChildFile ("package.json"));

    for (const auto& [path, file] : entries)
    {
        // Pictures and archives are compressed already; text gains from it.
        const auto level = file.hasFileExtension ("json") ? 9 : 0;
        // The builder owns the stream and deletes it. Contents are read when writeToStream runs,
        // so the files must stay unchanged until then.
        builder.addEntry (new juce::FileInputStream (file), level, path, fixedDay);
    }

    archive.getParentDirectory().createDirectory();
    // The archive grows under a temporary name beside its target, so a half-written file does not
    // carry the final name. A leftover is deleted first because juce::FileOutputStream appends to
    // an existing file.
    const auto partial = archive.getSiblingFile ("." + archive.getFileName() + ".partial");
    partial.deleteFile();
    {
        juce::FileOutputStream out (partial);
        if (! out.openedOk() || ! builder.writeToStream (out, nullptr) || ! out.getStatus().wasOk())
            fail ("cannot write " + archive.getFullPathName());
    }
    // The end of the block above has closed the stream before this move, which replaces an
    // existing archive.
    if (! partial.moveFileTo (archive))
        fail ("cannot write " + archive.getFullPathName());
}
} // namespace quarmelo::skinart

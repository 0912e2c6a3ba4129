/*
 * Builds the libraries, archives and installed packages that the content review tests work on, and
 * runs reviews inside a scratch folder. LibraryWriter gathers files and manifest entries in
 * memory, and writeTo puts both on disk with a ledger computed from the bytes held at that moment.
 * ReviewRig passes a source to ContentLibrary::inspect and turns a thrown refusal into text. It
 * also replaces the shared free-space probe for its lifetime, so rigs that overlap must end in
 * reverse order. Staging is deleted on the content workers, so drain the pool before counting what
 * is left.
 */
#include "ReviewRig.h"
#include "State/Files/Sha256Hex.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace quarmelo::test
{
using vornith::state::ContentLibrary;

juce::MemoryBlock wavBytes (int frames, int seed)
{
    juce::MemoryBlock block;
    juce::AudioBuffer<float> buffer (1, frames);

    // The sine starts again every 2048 samples, so 4096 frames hold two equal stretches, which
    // suits a wavetable of two frames. The seed scales the step per sample, 0.01 radians for seed
    // 1 and 0.02 for seed 2, which changes the bytes and so the digest.
    for (int i = 0; i < frames; ++i)
        buffer.setSample (0, i, 0.5f * std::sin (0.01f * (float) seed * (float) (i % 2048) + 0.3f));

    {
        // The inner block is needed: the writer owns the stream, and only its destruction
        // completes the WAV header and trims the memory block to the written size. Returning the
        // block before that would hand out an unfinished file.
        auto* stream = new juce::MemoryOutputStream (block, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000.0, 1, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    }

    return block;
}

juce::File writeFile (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

juce::File writeFile (const juce::File& file, const juce::String& text)
{
    // getNumBytesAsUTF8 leaves out the terminating null, so the file holds the text's own bytes
    // and nothing more.
    return writeFile (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

juce::String sha256Of (const juce::MemoryBlock& bytes)
{
    return vornith::state::sha256Hex (bytes);
}

juce::String sha256OfText (const juce::String& text)
{
    return vornith::state::sha256HexOfText (text);
}

ZipFixture zipOf (const juce::File& folder)
{
    ZipFixture zip;
    // Only files are gathered, so an empty subfolder leaves no trace in the archive.
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
    // A directory listing has no fixed order. Sorting gives the same folder the same entry order
    // on each run and machine.
    files.sort();

    for (const auto& file : files)
    {
        ZipFixture::Entry entry;
        entry.name = file.getRelativePathFrom (folder);
        file.loadFileAsData (entry.data);
        zip.add (std::move (entry));
    }

    return zip;
}

//==============================================================================
LibraryWriter::LibraryWriter (juce::String id, juce::String version, juce::String name)
    : manifest (new juce::DynamicObject())
{
    // The "files" ledger is left out here on purpose: buildManifest adds one only where the
    // manifest has none.
    manifest.getDynamicObject()->setProperty ("format", "QUARMELO content library");
    manifest.getDynamicObject()->setProperty ("version", 1);
    manifest.getDynamicObject()->setProperty ("id", id);
    manifest.getDynamicObject()->setProperty ("packageVersion", version);
    manifest.getDynamicObject()->setProperty ("name", name);
}

// Returns a reference into the manifest, so appending to it changes the manifest in place. Use it
// at once, since adding another property can move the stored values. The array is created on first
// use, so a kind with no items has no key at all.
juce::var& LibraryWriter::list (const char* key)
{
    auto* object = manifest.getDynamicObject();

    if (! object->hasProperty (key))
        object->setProperty (key, juce::Array<juce::var>());

    return *object->getProperties().getVarPointer (key);
}

LibraryWriter& LibraryWriter::file (const juce::String& path, const juce::MemoryBlock& bytes)
{
    // Adding a path again replaces its bytes, so the ledger has one row for each path.
    files[path] = bytes;
    return *this;
}

LibraryWriter& LibraryWriter::file (const juce::String& path, const juce::String& text)
{
    return file (path, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

LibraryWriter& LibraryWriter::preset (const juce::String& id, const juce::String& name, const juce::String& path,
                                      const juce::String& presetText, const juce::var& dependencies)
{
    // The var made from this pointer shares ownership of the object, so nothing here deletes it.
    // The other entry builders work the same way.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", id);
    entry->setProperty ("name", name);
    entry->setProperty ("path", path);

    // A void value leaves the field out, while an empty array is still written as an empty list.
    if (! dependencies.isVoid())
        entry->setProperty ("dependencies", dependencies);

    list ("presets").append (juce::var (entry));
    return file (path, presetText);
}

LibraryWriter& LibraryWriter::oneShot (const juce::String& id, const juce::String& path, const juce::MemoryBlock& wav,
                                       int rootNote)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", id);
    entry->setProperty ("name", "Shot " + id);
    entry->setProperty ("path", path);
    entry->setProperty ("category", "DRUMS");

    // A negative note leaves the field out; 0 is a real note and is written.
    if (rootNote >= 0)
        entry->setProperty ("rootNote", rootNote);

    list ("oneShots").append (juce::var (entry));
    return file (path, wav);
}

LibraryWriter& LibraryWriter::wavetable (const juce::String& id, const juce::String& path, const juce::MemoryBlock& wav,
                                         int frameCount)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", id);
    entry->setProperty ("name", "Table " + id);
    entry->setProperty ("path", path);
    entry->setProperty ("frameSize", 2048);
    // The count is taken from the caller and not checked against the WAV. A WAV of 4096 samples at
    // 2048 per frame needs 2 here; another number gives a manifest that disagrees with its audio.
    entry->setProperty ("frameCount", frameCount);
    entry->setProperty ("normalization", "peak-0.98");
    list ("wavetables").append (juce::var (entry));
    return file (path, wav);
}

LibraryWriter& LibraryWriter::skin (const juce::String& id, const juce::String& path, const SkinFixture& skin)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", id);
    entry->setProperty ("name", skin.name);
    entry->setProperty ("path", path);
    list ("skins").append (juce::var (entry));

    // Resource names are relative to the skin, so they are moved below its folder in the library.
    for (const auto& [resource, content] : skin.files)
        file (path + "/" + resource, content);

    // The descriptor goes in last and would replace a resource that was also called package.json.
    return file (path + "/package.json", juce::JSON::toString (skin.descriptor()));
}

LibraryWriter& LibraryWriter::skin (const juce::String& id, const juce::String& name, const juce::String& path,
                                    const std::map<juce::String, juce::MemoryBlock>& artwork,
                                    const juce::String& descriptor)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("id", id);
    entry->setProperty ("name", name);
    entry->setProperty ("path", path);
    list ("skins").append (juce::var (entry));

    for (const auto& [resource, bytes] : artwork)
        file (path + "/" + resource, bytes);

    // The descriptor is stored as given, without being parsed, so a test can pass any text here.
    return file (path + "/package.json", descriptor);
}

juce::var LibraryWriter::buildManifest() const
{
    // The clone is deep. A plain copy of the var would share the object, the ledger would stay in
    // the manifest, and files added afterwards would be missing from the next build.
    auto built = manifest.clone();
    juce::Array<juce::var> ledger;

    // The map is ordered by path, so the ledger doesn't depend on the order in which files were
    // added.
    for (const auto& [path, bytes] : files)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("path", path);
        entry->setProperty ("bytes", (juce::int64) bytes.getSize());
        entry->setProperty ("sha256", sha256Of (bytes));
        ledger.add (juce::var (entry));
    }

    // A ledger that a test set itself is kept, which is how a wrong or incomplete one reaches the
    // disk.
    if (! built.getDynamicObject()->hasProperty ("files"))
        built.getDynamicObject()->setProperty ("files", ledger);

    return built;
}

juce::File LibraryWriter::writeTo (const juce::File& folder, const juce::String& manifestText) const
{
    for (const auto& [path, bytes] : files)
        writeFile (folder.getChildFile (path), bytes);

    // The manifest is written after the files and isn't added to its own ledger. An empty
    // manifestText counts as not given, so it can't be used to write an empty manifest.
    folder.getChildFile ("library.json")
        .replaceWithText (manifestText.isNotEmpty() ? manifestText : juce::JSON::toString (buildManifest()));
    return folder;
}

juce::var dependency (const juce::String& kind, const juce::String& id, const juce::String& sha256, juce::var lane)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("kind", kind);
    entry->setProperty ("id", id);
    entry->setProperty ("sha256", sha256);
    entry->setProperty ("lane", lane);
    return juce::var (entry);
}

//==============================================================================
ReviewRig::ReviewRig (ScopedSkinArtwork::Mode artwork)
    : artworkStage (artwork), savedProbe (ContentLibrary::freeSpaceProbe())
{
    // Zero stands for an unknown amount, which keeps reviews independent of the disk the tests run
    // on. The earlier probe was already copied in the initialiser list; a free-space test can set
    // its own after this.
    ContentLibrary::freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 0 }; };
    sources().createDirectory();
    userFolder().createDirectory();
}

ReviewRig::~ReviewRig()
{
    // Queued jobs must finish first, because the artwork stage and the scratch folder are torn
    // down after this body.
    drainContentPool();
    ContentLibrary::freeSpaceProbe() = savedProbe;
}

std::shared_ptr<Plan> ReviewRig::review (const juce::File& source, unsigned int audioKind,
                                         const ContentLibrary::CancelTest& cancel,
                                         const ContentLibrary::Progress& progress) const
{
    // A refused source throws. Otherwise the caller holds the plan, and letting go of it is what
    // releases its staging folder.
    return ContentLibrary::inspect (source, userFolder(), audioKind, cancel, progress);
}

juce::String ReviewRig::refusal (const juce::File& source, unsigned int audioKind,
                                 const ContentLibrary::CancelTest& cancel) const
{
    try
    {
        // The plan is dropped at once, so an accepted source also has its staging removed on the
        // workers.
        review (source, audioKind, cancel);
        return {};
    }
    catch (const std::exception& failure)
    {
        return juce::String::fromUTF8 (failure.what());
    }
}

void ReviewRig::drainContentPool()
{
    auto& pool = ContentLibrary::workers();

    // Gives up after about 30 seconds, 15,000 sleeps of 2 ms, even if jobs remain. A stuck job
    // then shows up as a failed expectation in the test instead of hanging the run.
    for (int waited = 0; waited < 30000 && pool.getNumJobs() > 0; waited += 2)
        juce::Thread::sleep (2);
}

juce::StringArray ReviewRig::stagingLeft() const
{
    juce::StringArray found;

    // Looks only at the top level and only for the review's own prefix, so a ".publish-" folder
    // isn't counted.
    for (const auto& entry : contentRoot().findChildFiles (juce::File::findFilesAndDirectories, false, ".inspect-*",
                                                           juce::File::FollowSymlinks::no))
        found.add (entry.getFileName());

    return found;
}

juce::StringArray ReviewRig::contentTree() const
{
    juce::StringArray tree;

    for (const auto& entry : juce::RangedDirectoryIterator (contentRoot(), true, "*",
                                                            juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto relative = entry.getFile().getRelativePathFrom (contentRoot());

        // Testing the relative path drops a staging folder together with everything below it.
        // Folders are listed with size -1, which tells them from empty files with 0.
        if (! relative.startsWith (".inspect-"))
            tree.add (relative + " " + juce::String (entry.isDirectory() ? -1 : entry.getFileSize()));
    }

    // The iterator promises no order, so two snapshots can be compared only after sorting.
    tree.sort (false);
    return tree;
}

juce::File ReviewRig::installPackage (const juce::String& folderName, const juce::var& receipt,
                                      const std::map<juce::String, juce::MemoryBlock>& files) const
{
    const auto folder = contentRoot().getChildFile (folderName);
    folder.createDirectory();

    // The receipt isn't checked against these files, so a test can leave one out or give it other
    // bytes than its item claims.
    for (const auto& [path, bytes] : files)
        writeFile (folder.getChildFile (path), bytes);

    folder.getChildFile ("install.json").replaceWithText (juce::JSON::toString (receipt));
    return folder;
}

void ReviewRig::installKick (const juce::MemoryBlock& wav) const
{
    // The item's path and digest match the WAV written beside it, so a preset that depends on
    // "kick" with this digest can be bound to the package.
    installPackage (juce::String::repeatedString ("d", 64),
                    receipt ("drums", "1", sha256OfText ("drums"),
                             { receiptItem (4, "kick", "Kick", "items/0.wav", sha256Of (wav)) }),
                    { { "items/0.wav", wav } });
}

juce::var ReviewRig::receipt (const juce::String& id, const juce::String& version, const juce::String& digest,
                              const juce::Array<juce::var>& items)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", "QUARMELO installed content");
    object->setProperty ("version", 1);
    object->setProperty ("id", id);
    object->setProperty ("name", "Package " + id);
    object->setProperty ("packageVersion", version);
    object->setProperty ("digest", digest);
    object->setProperty ("selection", sha256OfText ("selection"));
    object->setProperty ("items", items);
    object->setProperty ("files", juce::Array<juce::var>());
    return juce::var (object);
}

juce::var ReviewRig::receiptItem (int kind, const juce::String& id, const juce::String& name, const juce::String& path,
                                  const juce::String& sha256, const juce::String& category)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("kind", kind);
    object->setProperty ("id", id);
    object->setProperty ("name", name);
    object->setProperty ("path", path);
    object->setProperty ("sha256", sha256);
    // Both digests get the same value, as for a file that was installed unchanged.
    object->setProperty ("sourceSHA256", sha256);
    object->setProperty ("bytes", 10);
    object->setProperty ("category", category);
    return juce::var (object);
}
} // namespace quarmelo::test

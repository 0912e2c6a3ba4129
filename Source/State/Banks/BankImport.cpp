/*
 * Imports a folder, a single preset, a plain ZIP or a bank archive as one new bank folder below
 * the user folder. run() takes the library lock, importSource picks the route, and all routes feed
 * their presets through stagePreset, which checks each one, rewrites its bank name and saves it in
 * a staging folder. publish then repeats the checks that may have gone stale and renames the
 * staging folder to the bank's name in one step. A failed check throws a Refusal that run() turns
 * into the error sentence. The size totals, the name keys and the staged list build up across the
 * whole run.
 */
#include "State/Banks/BankImport.h"

#include "Text/OutsideXml.h"
#include "Text/TextFromBytes.h"
#include "State/Files/FileStatus.h"
#include "State/Files/ZipExtraction.h"
#include "State/JobFailure.h"
#include "Text/OutsideJson.h"
#include "State/Presets/PresetFileWriter.h"

#include "State/Files/Sha256Hex.h"

namespace vornith::state::banks
{
namespace
{
// Bounds all entries of the ZIP, skipped ones included; the presets among them have their own
// limit of 1024.
constexpr int maximumPlainZipEntries = 4096;
constexpr int maximumFolderEntries = 4096;
// Presets nest three levels; bank manifests four, plus what a skin
// descriptor keeps. Deeper text is hostile and never reaches a parser.
constexpr int maximumPresetXmlNesting = 64;
constexpr int maximumManifestNesting = 256;
// Names the staging folder and also selects what removeStaleStaging deletes. validBankName refuses
// a leading dot, so an imported bank cannot carry this prefix and be swept away.
const char* const stagingPrefix = ".bank-import-";

/** Ends the run with one sentence for the user; caught by run(). */
struct Refusal
{
    juce::String sentence;
};

// Being marked noreturn lets callers such as readEntry end in a refusal without returning a value.
[[noreturn]] void refuse (const juce::String& sentence)
{
    throw Refusal { sentence };
}

/** Reads at most `limit` bytes of the stream; what it read. */
juce::MemoryBlock readBounded (juce::InputStream& stream, juce::int64 limit)
{
    juce::MemoryBlock bytes;
    juce::HeapBlock<char> chunk (65536);

    while ((juce::int64) bytes.getSize() < limit)
    {
        // Both callers pass one byte more than they accept, so an oversized source comes back as
        // maximumPresetBytes + 1 bytes and fails sizeWithin without being read to its end.
        const auto wanted = (int) juce::jmin<juce::int64> (65536, limit - (juce::int64) bytes.getSize());
        const auto got = stream.read (chunk.get(), wanted);

        // The end of the stream and a read error look alike here, so callers also check the
        // stream's status.
        if (got <= 0)
            break;

        bytes.append (chunk.get(), (size_t) got);
    }

    return bytes;
}

bool sizeWithin (const juce::MemoryBlock& bytes, juce::int64 minimum, juce::int64 maximum)
{
    return (juce::int64) bytes.getSize() >= minimum && (juce::int64) bytes.getSize() <= maximum;
}

juce::String textOf (const juce::MemoryBlock& bytes)
{
    return text::textFromBytes (bytes.getData(), bytes.getSize());
}

bool isDigestValue (const juce::var& value)
{
    // toString() would turn a number into text as well, so the type is tested first.
    return value.isString() && isSha256Hex (value.toString());
}

bool skippedInPlainZip (const juce::String& name)
{
    // Skips folders, the side files macOS adds to archives, and whatever is not a preset:
    // "__MACOSX/A.quarmelopreset" and "Pads/._A.quarmelopreset" are passed over,
    // "Pads/A.QUARMELOPRESET" is kept.
    return name.endsWith ("/") || name.startsWith ("__MACOSX/") || name.startsWith ("._") || name.contains ("/._")
        || ! name.endsWithIgnoreCase (".quarmelopreset");
}
} // namespace

BankImport::BankImport (juce::File chosen, juce::File user, const std::vector<Source>& rows, CancelTest test)
    : source (std::move (chosen)), userFolder (std::move (user)), existing (rows), cancel (std::move (test)),
      skinChecks (BankSkinChecks::current())
{
}

bool BankImport::run (std::vector<Source>& imported, juce::String& error)
{
    try
    {
        stopWhenCancelled();
        lock.emplace (userFolder);

        if (! lock->locked)
            refuse ("Another QUARMELO instance is changing this library. Please try again.");

        // Done under the lock and before this run creates a staging folder of its own.
        removeStaleStaging (userFolder, { stagingPrefix });
        error.clear();
        imported.clear();
        importSource();
        // Up to this call the bank exists only in the staging folder, so a refusal before it
        // leaves no bank folder behind.
        publish (imported);
        return true;
    }
    catch (const Refusal& refusal)
    {
        // publish fills the rows before it moves the folder, so a late refusal must empty them
        // again.
        imported.clear();
        error = refusal.sentence;
        return false;
    }
    catch (...)
    {
        // Out of memory on a large read, a folder scan or a move that threw:
        // the staging folder and the lock go with this object as for a
        // refusal, and the caller gets a sentence instead of an exception.
        imported.clear();
        error = jobFailureSentence (std::current_exception());
        return false;
    }
}

// Cancelling unwinds through the same Refusal as a failed check. An empty test means the import
// cannot be cancelled.
void BankImport::stopWhenCancelled() const
{
    if (cancel && cancel())
        refuse ("Bank import cancelled.");
}

void BankImport::importSource()
{
    // Only the name is chosen here; createStagingFolder makes the folder when the first preset has
    // passed its checks. Staging sits beside the final bank folder because a rename cannot cross
    // file systems.
    staging.folder = userFolder.getChildFile (stagingName (stagingPrefix));

    if (source.isDirectory())
        return importFolder();

    const bool presetFile = source.hasFileExtension ("quarmelopreset");
    // Set up before either route runs, since both read through proof->stream(). A folder import
    // leaves it empty, and publish then skips the checks that need it.
    proof.emplace();

    if (juce::String error; ! proof->begin (source, presetFile, error))
        refuse (error);

    if (presetFile)
        importPresetFile();
    else
        importZip();
}

//==============================================================================
void BankImport::importFolder()
{
    // The full folder name is used, so "Pads.v2" stays whole, whereas the file routes drop the
    // extension.
    bankName = source.getFileName();
    juce::Array<juce::File> presets;
    int entries = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (source, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        // Counts everything the recursive scan visits, not just presets, so a huge folder chosen
        // by mistake is refused early.
        if (++entries > maximumFolderEntries)
            refuse ("Select a smaller preset bank folder (at most 4096 entries).");

        stopWhenCancelled();
        const auto file = entry.getFile();

        // Links, hidden files and other file types are passed over silently, whereas a preset name
        // on a special file stops the import below.
        if (file.isAChildOf (staging.folder) || file.isSymbolicLink() || entry.isDirectory()
            || ! file.hasFileExtension ("quarmelopreset") || file.getFileName().startsWithChar ('.'))
            continue;

        // Tested before the file is opened, because opening a pipe for reading can block until
        // something writes to it.
        if (! FileStatus::isRegularFile (file))
            refuse ("The preset " + file.getFileName() + " in this folder is a pipe, device or other special file; "
                    "only ordinary files can be imported.");

        presets.add (file);
    }

    // Import order is the order of the paths, whatever order the disk lists.
    presets.sort();

    for (const auto& file : presets)
    {
        juce::FileInputStream input (file);

        if (! input.openedOk())
            refuse ("A preset in this folder could not be read.");

        const auto bytes = readBounded (input, maximumPresetBytes + 1);

        // An empty file is refused too. The status check catches a read error that ended the loop
        // with some bytes already in hand.
        if (! sizeWithin (bytes, 1, maximumPresetBytes) || input.getStatus().failed())
            refuse ("A preset in this folder could not be read.");

        // Each preset is staged before the next is read, so the raw bytes of only one are held at
        // a time.
        stagePreset (bytes);
    }

    if (staged.empty())
        refuse ("The folder contains no QUARMELO presets.");
}

void BankImport::importPresetFile()
{
    bankName = source.getFileNameWithoutExtension();
    // Reads through the proof's own stream, whose status publish checks once more before the move.
    const auto bytes = readBounded (proof->stream(), maximumPresetBytes + 1);

    if (! sizeWithin (bytes, 1, maximumPresetBytes) || proof->stream().getStatus().failed())
        refuse ("The selected preset could not be read completely within its 76 MiB portable limit.");

    stagePreset (bytes);
}

//==============================================================================
juce::int64 BankImport::checkedDirectoryEnd()
{
    content::ZipDirectory directory;

    // Each case except `none` throws, so the code after the switch runs only with a directory that
    // was found.
    switch (content::findZipDirectory (proof->stream(), proof->length(), maximumArchiveEntries, directory))
    {
        case content::ZipDirectoryFault::none: break;
        case content::ZipDirectoryFault::truncated: refuse ("The bank ZIP directory could not be read.");
        case content::ZipDirectoryFault::unsupported: refuse ("The bank has an invalid or oversized ZIP directory.");
        case content::ZipDirectoryFault::missing:
        case content::ZipDirectoryFault::invalid: refuse ("The bank has no valid ZIP directory.");
    }

    checkRecords (directory.offset, directory.size, directory.entries);
    // importZip cuts its view of the file off at this position.
    return directory.archiveEnd();
}

void BankImport::checkRecords (juce::int64 directoryStart, juce::int64 directoryBytes, juce::uint32 entries)
{
    try
    {
        // Fills the checksums that readEntry and copyEntry look up by entry index, so it must run
        // before either of them.
        entryCrcs = content::checkZipRecords (proof->stream(), directoryStart, directoryBytes, entries);
    }
    catch (const std::runtime_error& failure)
    {
        refuse (juce::String::fromUTF8 (failure.what()));
    }
}

juce::MemoryBlock BankImport::readEntry (juce::ZipFile& zip, int index, juce::int64 limit, const char* damaged)
{
    try
    {
        // The index is valid for entryCrcs because importZip refuses an archive whose entry count
        // differs from the number of checked records.
        return content::readZipEntry (zip, index, entryCrcs[(size_t) index], limit);
    }
    catch (const std::runtime_error&)
    {
        // The failure's own text is dropped for the caller's sentence, which says what was being
        // read; copyEntry passes the text on instead.
        refuse (damaged);
    }
}

void BankImport::copyEntry (juce::ZipFile& zip, int index, const juce::File& target)
{
    try
    {
        content::copyZipEntry (zip, index, entryCrcs[(size_t) index], target, cancel);
    }
    catch (const std::runtime_error& failure)
    {
        // Cancellation arrives as a runtime_error like any other failure and has to be told apart
        // to get its own sentence.
        refuse (content::isCancellation (failure) ? juce::String ("Bank import cancelled.")
                                                  : juce::String::fromUTF8 (failure.what()));
    }
}

void BankImport::importZip()
{
    const auto archiveEnd = checkedDirectoryEnd();

    // The reader sees the archive up to its end record; a trailing comment
    // is left out, so no second directory can hide in it.
    auto* range = new juce::SubregionStream (new juce::FileInputStream (source), 0, archiveEnd, true);
    // The ZipFile owns the range and the range owns the file stream, so a refusal thrown further
    // down frees both.
    juce::ZipFile zip (range, true);

    // Entries are matched to their checked records by position.
    if (zip.getNumEntries() != (int) entryCrcs.size())
        refuse ("The bank has an invalid or oversized ZIP directory.");

    // The manifest decides the route before the extension does: a ".zip" holding "bank.json" is
    // treated as a bank archive. The match is case-sensitive, so "Bank.json" does not count.
    if (zip.getIndexOfFileName ("bank.json", false) >= 0)
        return importBankArchive (zip);

    if (! source.hasFileExtension ("zip"))
        refuse ("The bank has no valid bank.json manifest.");

    importPlainZip (zip);
}

void BankImport::importPlainZip (juce::ZipFile& zip)
{
    bankName = source.getFileNameWithoutExtension();
    const auto entries = zip.getNumEntries();

    if (entries < 1 || entries > maximumPlainZipEntries)
        refuse ("Select a ZIP with at most " + juce::String (maximumPlainZipEntries) + " entries and "
                + juce::String (maximumPresets) + " QUARMELO presets.");

    // Gives null for an entry to skip, the entry for a preset to import, and refuses the whole ZIP
    // for a preset that is malformed. Both passes below call it, so they select the same entries.
    const auto presetEntry = [&zip] (int index) -> const juce::ZipFile::ZipEntry*
    {
        const auto* entry = zip.getEntry (index);

        if (entry == nullptr)
            refuse ("Unreadable ZIP entry.");

        // Some archives use backslashes; with one separator the path tests below need only one
        // form.
        const auto name = entry->filename.replaceCharacter ('\\', '/');

        if (skippedInPlainZip (name))
            return nullptr;

        if (entry->isSymbolicLink || name.startsWith ("/") || name.contains (":") || name.contains ("../")
            || entry->uncompressedSize <= 0 || entry->uncompressedSize > maximumPresetBytes)
            refuse ("The ZIP contains an invalid preset entry.");

        return entry;
    };

    int presets = 0;
    juce::int64 declaredBytes = 0;

    // The first pass adds up declared sizes before anything is unpacked. Thirteen presets of the
    // largest size make 1035993088 bytes and fit; a fourteenth brings 1115684864 and is refused.
    for (int i = 0; i < entries; ++i)
        if (const auto* entry = presetEntry (i))
        {
            if (++presets > maximumPresets)
                refuse ("Import supports at most " + juce::String (maximumPresets) + " presets per bank.");

            declaredBytes += entry->uncompressedSize;

            if (declaredBytes > maximumExpandedBytes)
                refuse ("The expanded bank exceeds the 1 GiB limit.");
        }

    // The second pass unpacks in archive order. stagePreset counts the real bytes again, so the
    // limits do not rest on the declared sizes alone.
    for (int i = 0; i < entries; ++i)
        if (presetEntry (i) != nullptr)
            stagePreset (readEntry (zip, i, maximumPresetBytes,
                                    "A preset in this ZIP is damaged (its size or CRC checksum is wrong) or could not be read."));

    if (staged.empty())
        refuse ("The ZIP contains no QUARMELO presets.");
}

//==============================================================================
void BankImport::importBankArchive (juce::ZipFile& zip)
{
    // The smallest bank is a manifest and one preset.
    if (zip.getNumEntries() < 2 || zip.getNumEntries() > maximumArchiveEntries)
        refuse ("The bank entry count is outside its supported limit.");

    // Found for certain, because importZip takes this route only when the same lookup succeeds.
    const auto manifestIndex = zip.getIndexOfFileName ("bank.json", false);
    const auto* manifestEntry = zip.getEntry (manifestIndex);

    if (manifestEntry->isSymbolicLink || manifestEntry->uncompressedSize < 1
        || manifestEntry->uncompressedSize > maximumManifestBytes)
        refuse ("The bank has no valid bounded bank.json manifest.");

    const auto manifestBytes = readEntry (zip, manifestIndex, maximumManifestBytes, "The bank manifest could not be read.");
    const auto text = textOf (manifestBytes);
    const auto manifest = text::parseOutsideJson (text, maximumManifestNesting);
    const auto& version = manifest["version"];

    // isInt() is needed because a var holding the text "2" would also convert to the number 2.
    // Testing isObject() first is what allows getDynamicObject() to be dereferenced below.
    if (! manifest.isObject() || ! manifest["format"].isString() || manifest["format"].toString() != bankFormat
        || ! version.isInt() || ((int) version != 1 && (int) version != 2) || ! manifest["name"].isString())
        refuse ("This bank format is not supported.");

    const auto hasSkin = manifest.getDynamicObject()->hasProperty ("skin");

    if ((int) version == 1 && (hasSkin || (juce::int64) manifestBytes.getSize() > maximumUnskinnedManifestBytes))
        refuse ("Version1 banks cannot contain optional skin metadata.");

    std::optional<BankSkin> skin;

    if ((int) version == 2 && hasSkin)
    {
        try
        {
            skin = skinChecks->parse (manifest["skin"]);
            skinChecks->requireAvailableId (userFolder, skin->id);
        }
        catch (const std::exception& failure)
        {
            refuse ("Invalid optional skin: " + juce::String::fromUTF8 (failure.what()));
        }

        // Every path is settled before anything is written; stageBankSkin calls skinResourceTarget
        // again and relies on a non-empty result.
        for (const auto& resource : skin->files)
            if (skinResourceTarget (staging.folder.getChildFile (skinFolderName), resource.path) == juce::File())
                refuse ("Invalid optional skin: Invalid or duplicate expansion resource path");
    }

    bankName = manifest["name"].toString();
    const auto* presets = manifest["presets"].getArray();

    // getArray() gives null for anything but an array. checkBankEntries dereferences the same
    // array, so this test must come before it.
    if (! validBankName (bankName) || presets == nullptr || presets->isEmpty() || presets->size() > maximumPresets)
        refuse ("The bank name or preset list is invalid.");

    checkBankEntries (zip, manifest, skin);

    // Presets are staged in manifest order, whatever order the archive stores them in.
    for (int i = 0; i < presets->size(); ++i)
    {
        const auto index = zip.getIndexOfFileName (entryName (i), false);

        if (index < 0)
            refuse ("A listed preset is missing from the bank.");

        const auto bytes = readEntry (zip, index, maximumPresetBytes, "A bank preset failed its checksum check.");

        if (sha256Hex (bytes) != (*presets)[i]["sha256"].toString())
            refuse ("A bank preset failed its checksum check.");

        stagePreset (bytes);
    }

    // Comes after the presets because staging the first one, which the list is known to contain,
    // creates the staging folder.
    if (skin)
        stageBankSkin (zip, *skin);
}

void BankImport::checkBankEntries (juce::ZipFile& zip, const juce::var& manifest, const std::optional<BankSkin>& skin)
{
    const auto& presets = *manifest["presets"].getArray();
    const auto resources = skin ? (int) skin->files.size() : 0;

    // Three presets and five skin files must make exactly nine entries. With the count equal and
    // each entry declared and unique, nothing can be missing, so the loop below need not look for
    // absent files.
    if (zip.getNumEntries() != presets.size() + 1 + resources)
        refuse ("The bank entry list is incomplete or contains undeclared files.");

    std::set<juce::String> declared { "bank.json" };

    for (int i = 0; i < presets.size(); ++i)
    {
        // The path must equal the generated name, so the manifest cannot point a preset at another
        // entry.
        if (presets[i]["path"].toString() != entryName (i) || ! presets[i]["path"].isString()
            || ! isDigestValue (presets[i]["sha256"]))
            refuse ("The bank contains an invalid preset path or checksum.");

        declared.insert (entryName (i));
    }

    for (int i = 0; i < resources; ++i)
        declared.insert ("skin/" + skin->files[(size_t) i].path);

    std::set<juce::String> seen;
    juce::int64 declaredBytes = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        // Declared names match exactly, but duplicates are compared in lower case: "skin/A.png"
        // and "skin/a.png" would become one file on a disk that ignores case.
        if (entry == nullptr || entry->isSymbolicLink || entry->uncompressedSize <= 0
            || declared.count (entry->filename) == 0 || ! seen.insert (entry->filename.toLowerCase()).second)
            refuse ("The bank contains a linked, duplicate or undeclared entry.");

        const auto limit = entry->filename == "bank.json" ? maximumManifestBytes
                         : entry->filename.startsWith ("skin/") ? maximumSkinEntryBytes
                                                                : maximumPresetBytes;

        if (entry->uncompressedSize > limit)
            refuse ("A bank entry exceeds its resource limit.");

        // The manifest has its own limit and does not count towards the expanded total.
        if (entry->filename == "bank.json")
            continue;

        // Compares with the room left, so the total cannot pass the limit: after 700 MiB an entry
        // of up to 324 MiB still fits.
        if (entry->uncompressedSize > maximumExpandedBytes - declaredBytes)
            refuse ("Presets and artwork together exceed the 1 GiB expanded bank limit.");

        declaredBytes += entry->uncompressedSize;
    }
}

void BankImport::stageBankSkin (juce::ZipFile& zip, const BankSkin& skin)
{
    const auto skinFolder = staging.folder.getChildFile (skinFolderName);

    for (const auto& resource : skin.files)
    {
        stopWhenCancelled();
        const auto index = zip.getIndexOfFileName ("skin/" + resource.path, false);

        if (index < 0 || zip.getEntry (index)->uncompressedSize != resource.bytes)
            refuse ("A skin resource is missing or has the wrong size.");

        // Skin files are stored unchanged, so they weigh the same in both totals, which already
        // hold the presets as read and as rewritten.
        if (resource.bytes > maximumExpandedBytes - rawBytes || resource.bytes > maximumExpandedBytes - rewrittenBytes)
            refuse ("Presets and artwork together exceed the 1 GiB expanded bank limit.");

        rawBytes += resource.bytes;
        rewrittenBytes += resource.bytes;
        const auto target = skinResourceTarget (skinFolder, resource.path);

        if (target.exists() || target.isSymbolicLink())
            refuse ("The skin resource could not be staged safely.");

        copyEntry (zip, index, target);

        if (! copyMatchesDeclaration (target, resource))
            refuse ("A skin resource failed its checksum or saved-file verification.");
    }

    // The descriptor comes from the parsed manifest and is written out here for the read below.
    if (writeVerifiedFile (skinFolder.getChildFile ("package.json"), juce::JSON::toString (skin.descriptor, false, 15))
            .failed())
        refuse ("The optional skin descriptor could not be saved.");

    try
    {
        // Validates the skin as read back from the staging folder, not the data still in memory.
        skinChecks->validate (skinChecks->read (skinFolder), cancel);
    }
    catch (const std::exception& failure)
    {
        refuse ("Optional skin validation failed: " + juce::String::fromUTF8 (failure.what()));
    }
}

//==============================================================================
void BankImport::stagePreset (const juce::MemoryBlock& bytes)
{
    stopWhenCancelled();

    // Tested before the preset is added, so the 1024th passes and the 1025th is refused.
    if ((int) staged.size() >= maximumPresets)
        refuse ("Import supports at most " + juce::String (maximumPresets) + " presets per bank.");

    if (! sizeWithin (bytes, 1, maximumPresetBytes))
        refuse ("A preset exceeds the 76 MiB portable preset limit.");

    rawBytes += (juce::int64) bytes.getSize();

    if (rawBytes > maximumExpandedBytes)
        refuse ("The expanded bank exceeds the 1 GiB limit.");

    // On the folder, preset and plain ZIP routes the name comes from the disk and is first checked
    // here, before it is used as a folder name.
    if (! validBankName (bankName))
        refuse ("The bank has an invalid name.");

    const auto text = textOf (bytes);
    const auto xml = text::parseOutsideXml (text, maximumPresetXmlNesting);

    if (xml == nullptr)
        refuse ("The preset is not valid XML.");

    PresetManager::Parsed parsed;

    if (juce::String error; ! PresetManager::parsePresetText (text, parsed, error))
        refuse (error);

    PresetManager::writeRecoveredMacroNames (*xml, parsed);
    const auto category = parsed.category;
    const auto name = parsed.name;

    // "Deep Sub" and "deep sub" in Bass share the key "Bass:deep sub" and clash; the same name in
    // another category does not. publish later compares these keys with a fresh scan.
    if (! keys.insert (category + ":" + name.toLowerCase()).second)
        refuse ("The bank contains duplicate preset names in " + category + ".");

    // Factory presets may share a name with an imported one; only user presets block it.
    for (const auto& row : existing)
        if (! row.factory && row.category == category && row.name.equalsIgnoreCase (name))
            refuse ("A user preset named '" + name + "' already exists in " + category
                    + ". Rename it before importing this bank.");

    // Replaces whatever bank the preset named before. The new name can lengthen the text, so the
    // size limits are applied again to the rewritten form.
    xml->setAttribute ("bank", bankName);
    const auto rewritten = presetText (*xml);
    const auto rewrittenSize = (juce::int64) rewritten.getNumBytesAsUTF8();

    if (rewrittenSize > maximumPresetBytes)
        refuse ("Imported bank metadata would exceed a preset's 76 MiB portable limit.");

    rewrittenBytes += rewrittenSize;

    if (rewrittenBytes > maximumExpandedBytes)
        refuse ("Imported bank metadata would exceed the 1 GiB bank limit.");

    // The row is filled from the rewritten text, so it describes the file that is saved rather
    // than the one that was read.
    PresetManager::Parsed reparsed;

    if (juce::String error; ! PresetManager::parsePresetText (rewritten, reparsed, error))
        refuse (error);

    PendingPreset pending;
    pending.entry.name = reparsed.name;
    pending.entry.bank = reparsed.bank;
    pending.entry.author = reparsed.author;
    pending.entry.description = reparsed.comment;
    pending.entry.category = reparsed.category;

    if (staged.empty())
        createStagingFolder();

    // The number counts across all categories: the third preset, if in Bass, becomes
    // "Bass/0002.quarmelopreset". Names inside the preset therefore cannot collide or form the
    // file name.
    pending.relativePath = reparsed.category + "/" + juce::String ((int) staged.size()).paddedLeft ('0', 4)
                         + ".quarmelopreset";
    const auto target = staging.folder.getChildFile (pending.relativePath);

    if (! target.getParentDirectory().createDirectory().wasOk() || writeVerifiedFile (target, rewritten).failed())
        refuse ("The imported bank could not be saved.");

    staged.push_back (std::move (pending));
}

void BankImport::createStagingFolder()
{
    // Refuses early, before anything is written; publish tests again because the folder may appear
    // in the meantime.
    if (userFolder.getChildFile (bankName).exists())
        refuse ("A folder named '" + bankName + "' already exists. Nothing was replaced.");

    if (! userFolder.createDirectory().wasOk())
        refuse ("The user preset folder could not be created.");

    if (! staging.folder.createDirectory().wasOk() || ! staging.folder.isDirectory())
        refuse ("The temporary bank folder could not be created.");
}

//==============================================================================
void BankImport::publish (std::vector<Source>& imported)
{
    if (! validBankName (bankName))
        refuse ("The bank has an invalid name.");

    if (proof && proof->stream().getStatus().failed())
        refuse ("The selected file could not be read completely. Try downloading or copying it again.");

    const auto bankFolder = userFolder.getChildFile (bankName);

    // The rows already carry the final paths, although the files are still in staging until the
    // move below.
    for (const auto& pending : staged)
        imported.push_back (PresetManager::sourceFromMetadata (bankFolder.getChildFile (pending.relativePath), false,
                                                               pending.entry, userFolder, false));

    stopWhenCancelled();
    requireNoScannedDuplicates();
    stopWhenCancelled();

    // Placed after the scan, so a source that changed during the import is noticed as late as
    // possible.
    if (juce::String error; proof && ! proof->unchanged (error))
        refuse (error);

    // The last point at which the import can be cancelled; after the move the bank is in place.
    stopWhenCancelled();

    // The no-replace move also refuses a folder created between the exists() test and the rename.
    if (bankFolder.exists() || ! moveWithoutReplacing (staging.folder, bankFolder, true))
        refuse ("The bank folder could not be published. Existing presets were retained.");
}

void BankImport::requireNoScannedDuplicates()
{
    std::vector<Source> rows;
    std::set<juce::String> scannedKeys;
    PresetManager::ScanStatistics statistics;
    // Scans the disk again, since the rows given to the constructor may be older than the folder's
    // present content.
    PresetManager::addFolder (userFolder, false, rows, scannedKeys, cancel, statistics, true, false, false);
    // A cancelled scan may have stopped early, and its partial list must not pass for a full one.
    stopWhenCancelled();

    for (const auto& row : rows)
        if (keys.count (row.category + ":" + row.name.toLowerCase()) > 0)
            refuse ("A user preset named '" + row.name
                    + "' already exists. Rescan and rename it before importing this bank.");
}
} // namespace vornith::state::banks

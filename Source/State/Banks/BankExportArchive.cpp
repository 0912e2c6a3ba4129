#include "State/Banks/BankExportArchive.h"

#include "State/Banks/BankFormat.h"
#include "State/Files/Sha256Hex.h"

#include <cstdio>
#include <cstring>

namespace vornith::state::banks
{
namespace
{
constexpr int compressionLevel = 6;
constexpr size_t archiveBufferBytes = 32768;

bool fail (juce::String& error, const juce::String& sentence)
{
    error = sentence;
    return false;
}

/** The entry's bytes as the archive gives them back, or nothing when the
    entry is missing, unreadable or not of the expected size. */
std::optional<juce::MemoryBlock> readEntry (juce::ZipFile& zip, const juce::String& entry, juce::int64 bytes)
{
    const auto index = zip.getIndexOfFileName (entry);

    if (index < 0 || zip.getEntry (index)->uncompressedSize != bytes)
        return std::nullopt;

    const std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
    juce::MemoryBlock data;

    if (stream == nullptr || stream->readIntoMemoryBlock (data) != (size_t) bytes)
        return std::nullopt;

    return data;
}
} // namespace

BankExportArchive::BankExportArchive (juce::File stagingFolder, juce::int64 budget)
    : folder (std::move (stagingFolder)), memoryBudget (budget)
{
}

bool BankExportArchive::addPreset (const juce::String& entry, const juce::String& text, const juce::String& sha256,
                                   juce::String& error)
{
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();

    if (heldInMemory + bytes > memoryBudget)
    {
        if (! stageOnDisk (entry, text, error))
            return false;

        presets.push_back ({ entry, bytes, sha256, {} });
        return true;
    }

    // The archive reads the held text in place; the deque never moves it.
    heldInMemory += bytes;
    const auto& held = presets.emplace_back (Expected { entry, bytes, sha256, text }).heldText;
    archive.addEntry (new juce::MemoryInputStream (held.toRawUTF8(), (size_t) bytes, false), compressionLevel, entry,
                      juce::Time::getCurrentTime());
    return true;
}

bool BankExportArchive::stageOnDisk (const juce::String& entry, const juce::String& text, juce::String& error)
{
    // Not synced: the archive is read back after its one sync, which proves
    // these bytes where they finally matter.
    const auto staged = folder.getChildFile (juce::String ((int) presets.size()) + ".quarmelopreset");
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();

    {
        juce::FileOutputStream output (staged, archiveBufferBytes);

        if (! output.openedOk())
            return fail (error, "Cannot open a temporary file in the preset folder.");

        if (! output.write (text.toRawUTF8(), (size_t) bytes))
            return fail (error, "The complete preset could not be written.");
    }

    // A short last write on a full disk is dropped without an error.
    if (staged.getSize() != bytes)
        return fail (error, "The complete preset could not be written.");

    archive.addFile (staged, compressionLevel, entry);
    return true;
}

void BankExportArchive::addStagedFile (const juce::File& staged, const juce::String& entry)
{
    archive.addFile (staged, compressionLevel, entry);
}

void BankExportArchive::addManifest (const juce::MemoryBlock& bytes)
{
    archive.addEntry (new juce::MemoryInputStream (bytes, true), compressionLevel, "bank.json",
                      juce::Time::getCurrentTime());
}

bool BankExportArchive::publish (const juce::File& target, juce::String& error)
{
    juce::TemporaryFile temporary (target);

    if (! writeTemporary (temporary.getFile(), error))
        return false;

    if (temporary.getFile().getSize() > maximumArchiveBytes)
        return fail (error, "The completed bank exceeds the 1152 MiB archive limit.");

    if (! presetsReadBack (temporary.getFile()))
        return fail (error, "The temporary preset did not pass its save check.");

    // A plain rename replaces a file atomically and refuses to replace a
    // folder, which the framework's move would delete when it is empty.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return fail (error, "The completed bank could not replace the selected file.");

    syncFolder (target.getParentDirectory());
    return true;
}

bool BankExportArchive::writeTemporary (const juce::File& temporary, juce::String& error)
{
    juce::int64 writtenBytes = 0;

    {
        juce::FileOutputStream output (temporary, archiveBufferBytes);

        if (! output.openedOk() || ! archive.writeToStream (output, nullptr))
            return fail (error, "The bank could not be written.");

        // The framework's flush also syncs the file: the one sync of the export.
        output.flush();

        if (output.getStatus().failed())
            return fail (error, output.getStatus().getErrorMessage());

        writtenBytes = output.getPosition();
    }

    // The framework's stream drops the rest of a short write (a full disk)
    // without reporting it; a cut archive must never replace the target.
    if (temporary.getSize() != writtenBytes)
        return fail (error, "The bank could not be written.");

    return true;
}

bool BankExportArchive::presetsReadBack (const juce::File& written) const
{
    juce::ZipFile zip (written);

    for (const auto& preset : presets)
    {
        const auto data = readEntry (zip, preset.entry, preset.bytes);

        if (! data || ! readsBackAs (*data, preset))
            return false;
    }

    return true;
}

bool BankExportArchive::readsBackAs (const juce::MemoryBlock& data, const Expected& preset)
{
    if (preset.heldText.isEmpty())
        return sha256Hex (data) == preset.sha256;

    return data.getSize() == preset.heldText.getNumBytesAsUTF8()
        && std::memcmp (data.getData(), preset.heldText.toRawUTF8(), data.getSize()) == 0;
}
} // namespace vornith::state::banks

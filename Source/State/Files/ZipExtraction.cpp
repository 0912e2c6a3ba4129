#include "State/Files/ZipExtraction.h"

#include "State/Files/ContentCopy.h"
#include "State/Files/PathSafety.h"
#include "State/Files/ProgressScope.h"

#include <cstdint>
#include <set>
#include <vector>

namespace vornith::state::content
{
namespace
{
constexpr int endRecordBytes = 22;
constexpr int largestEndRecordWithComment = endRecordBytes + 65535;
constexpr int directoryHeaderBytes = 46;
constexpr int localHeaderBytes = 30;
constexpr std::uint32_t localHeaderSignature = 0x04034b50u;
constexpr std::uint32_t endRecordSignature = 0x06054b50u;
constexpr std::uint32_t directoryHeaderSignature = 0x02014b50u;

std::uint32_t read16 (const std::uint8_t* p) { return static_cast<std::uint32_t> (p[0] | (p[1] << 8)); }

std::uint32_t read32 (const std::uint8_t* p)
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
         | (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

/** The end-of-central-directory record as found in the file. */
struct EndRecord
{
    juce::int64 offset = 0;
    std::uint32_t entries = 0;
    juce::int64 directorySize = 0;
    juce::int64 directoryOffset = 0;
};

std::vector<std::uint8_t> readTail (juce::FileInputStream& input, juce::int64 fileSize)
{
    const auto tailSize = static_cast<int> (juce::jmin<juce::int64> (fileSize, largestEndRecordWithComment));

    if (fileSize < endRecordBytes || ! input.setPosition (fileSize - tailSize))
        reject ("Missing ZIP directory.");

    std::vector<std::uint8_t> tail (static_cast<size_t> (tailSize));

    if (input.read (tail.data(), tailSize) != tailSize)
        reject ("Truncated ZIP directory.");

    return tail;
}

EndRecord findEndRecord (const std::vector<std::uint8_t>& tail, juce::int64 fileSize)
{
    const auto tailSize = static_cast<int> (tail.size());

    // The comment must reach exactly to the end of the file, so bytes appended
    // after an archive, or a signature inside a comment, never pass.
    for (int position = tailSize - endRecordBytes; position >= 0; --position)
    {
        const auto* record = tail.data() + position;

        if (read32 (record) != endRecordSignature
            || static_cast<int> (read16 (record + 20)) != tailSize - position - endRecordBytes)
            continue;

        EndRecord end;
        end.offset = fileSize - tailSize + position;

        const auto thisDisk = read16 (record + 4);
        const auto directoryDisk = read16 (record + 6);
        const auto entriesHere = read16 (record + 8);
        end.entries = read16 (record + 10);
        end.directorySize = read32 (record + 12);
        end.directoryOffset = read32 (record + 16);

        if (thisDisk != 0 || directoryDisk != 0 || entriesHere != end.entries)
            reject ("Unsupported, oversized or split ZIP directory.");

        return end;
    }

    reject ("Invalid ZIP directory.");
}

void checkEndRecord (const EndRecord& end, const Budget& budget)
{
    const auto entriesLeft = static_cast<juce::int64> (maximumArchiveEntries) - budget.entryCount;

    if (end.entries < 1 || end.entries > entriesLeft || end.directorySize < 1
        || end.directorySize > maximumCentralDirectoryBytes
        || end.directoryOffset + end.directorySize != end.offset)
        reject ("Unsupported, oversized or split ZIP directory.");
}

std::vector<std::uint8_t> readCentralDirectory (juce::InputStream& input, juce::int64 directoryOffset,
                                                juce::int64 directorySize)
{
    if (directorySize < 1 || directorySize > maximumCentralDirectoryBytes || ! input.setPosition (directoryOffset))
        reject ("Invalid ZIP directory.");

    std::vector<std::uint8_t> directory (static_cast<size_t> (directorySize));

    if (input.read (directory.data(), static_cast<int> (directorySize)) != static_cast<int> (directorySize))
        reject ("Truncated ZIP directory.");

    return directory;
}

/** What the walk keeps of one central-directory record. */
struct DirectoryRecord
{
    std::uint32_t crc = 0;
    juce::int64 compressedSize = 0;
    juce::int64 localHeaderOffset = 0;
};

/** Bytes of the directory from `position` on; zero once the position is at
    or past the end, so a hostile length can never make it wrap. */
size_t bytesLeftFrom (const std::vector<std::uint8_t>& directory, size_t position)
{
    return position < directory.size() ? directory.size() - position : 0;
}

/** Walks the raw directory records in directory order. Every record must end
    inside the directory before any of its fields past the fixed part is
    trusted. */
std::vector<DirectoryRecord> walkCentralDirectory (const std::vector<std::uint8_t>& directory, std::uint32_t entries)
{
    std::vector<DirectoryRecord> records;
    records.reserve (entries);
    size_t position = 0;

    for (std::uint32_t i = 0; i < entries; ++i)
    {
        if (bytesLeftFrom (directory, position) < static_cast<size_t> (directoryHeaderBytes))
            reject ("Invalid ZIP entry.");

        const auto* header = directory.data() + position;

        if (read32 (header) != directoryHeaderSignature || (read16 (header + 8) & 1u) != 0)
            reject ("Encrypted or malformed ZIP content is unsupported.");

        const auto method = read16 (header + 10);

        if ((method & ~8u) != 0)
            reject ("Unsupported ZIP compression.");

        const auto recordBytes = static_cast<size_t> (directoryHeaderBytes) + read16 (header + 28)
                               + read16 (header + 30) + read16 (header + 32);

        if (recordBytes > bytesLeftFrom (directory, position))
            reject ("A ZIP directory record runs past the end of the directory.");

        records.push_back ({ read32 (header + 16), read32 (header + 20), read32 (header + 42) });
        position += recordBytes;
    }

    if (position != directory.size())
        reject ("Invalid ZIP directory size.");

    return records;
}

/** Each entry's local header and stored data must lie wholly before the
    directory: the reader seeks to them on the directory's word alone. */
void checkLocalHeaders (juce::InputStream& input, const std::vector<DirectoryRecord>& records,
                        juce::int64 directoryOffset)
{
    for (const auto& record : records)
    {
        std::uint8_t local[localHeaderBytes];

        if (record.localHeaderOffset > directoryOffset - localHeaderBytes
            || ! input.setPosition (record.localHeaderOffset)
            || input.read (local, localHeaderBytes) != localHeaderBytes)
            reject ("A ZIP entry's local header lies outside the archive data.");

        if (read32 (local) != localHeaderSignature)
            reject ("A ZIP entry's local header is missing.");

        const auto dataEnd = record.localHeaderOffset + localHeaderBytes + read16 (local + 26) + read16 (local + 28)
                           + record.compressedSize;

        if (dataEnd > directoryOffset)
            reject ("A ZIP entry's stored data runs past the end of the archive data.");
    }
}

std::vector<DirectoryRecord> readCheckedRecords (juce::InputStream& input, juce::int64 directoryOffset,
                                                 juce::int64 directorySize, std::uint32_t entries)
{
    const auto records = walkCentralDirectory (readCentralDirectory (input, directoryOffset, directorySize), entries);
    checkLocalHeaders (input, records, directoryOffset);
    return records;
}

juce::int64 totalExpandedBytes (juce::ZipFile& zip)
{
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto size = entry != nullptr ? entry->uncompressedSize : 0;

        if (size < 0 || size > maximumExpandedBytes - total)
            reject ("Expanded content exceeds the cumulative 1 GiB limit.");

        total += size;
    }

    return total;
}

void extractEntry (juce::ZipFile& zip, int index, std::uint32_t crc, const juce::File& destination,
                   Budget& budget, std::set<juce::String>& seenNames, const CancelTest& cancelled)
{
    throwIfCancelled (cancelled);
    ++budget.entryCount;

    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || entry->isSymbolicLink)
        reject ("Linked ZIP content is unsupported.");

    auto name = entry->filename;
    const bool isDirectory = name.endsWithChar ('/');

    if (isDirectory)
        name = name.dropLastCharacters (1);

    safePath (name);

    if (! seenNames.insert (name.toLowerCase()).second)
        reject ("The ZIP has duplicate or case-colliding paths.");

    const auto size = entry->uncompressedSize;

    if (size < 0 || size > maximumExpandedBytes - budget.expandedBytes)
        reject ("Expanded content exceeds the cumulative 1 GiB limit.");

    budget.expandedBytes += size;

    if (ancillary (name))
        return;

    if (isDirectory)
    {
        if (size != 0)
            reject ("Invalid ZIP directory payload.");

        return;
    }

    std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));

    if (stream == nullptr)
        reject ("Cannot read ZIP resource.");

    copyStream (*stream, destination.getChildFile (name), size, cancelled, crc);
}
} // namespace

void checkZipRecords (juce::InputStream& input, juce::int64 directoryOffset, juce::int64 directorySize,
                      std::uint32_t entries)
{
    readCheckedRecords (input, directoryOffset, directorySize, entries);
}

void extractZip (const juce::File& archive, const juce::File& destination, Budget& budget,
                 const CancelTest& cancelled)
{
    auto input = std::make_unique<juce::FileInputStream> (archive);
    const auto fileSize = input->openedOk() ? input->getTotalLength() : -1;

    if (fileSize < 0 || fileSize > maximumArchiveBytes || archive.isDirectory())
        reject ("Cannot open the content archive.");

    const auto tail = readTail (*input, fileSize);
    const auto end = findEndRecord (tail, fileSize);
    checkEndRecord (end, budget);
    const auto records = readCheckedRecords (*input, end.directoryOffset, end.directorySize, end.entries);

    // The reader sees the archive only up to the end of the fixed end record,
    // so it finds exactly the record checked above and never the comment.
    auto* rawInput = input.get();
    juce::ZipFile zip (new juce::SubregionStream (input.release(), 0, end.offset + endRecordBytes, true), true);

    if (zip.getNumEntries() != static_cast<int> (end.entries))
        reject ("ZIP entry inventory mismatch.");

    const auto expanded = totalExpandedBytes (zip);
    requireFreeSpace (destination, 2 * expanded);
    ProgressScope::setPhase ("Copying", expanded);

    std::set<juce::String> seenNames;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        extractEntry (zip, i, records[static_cast<size_t> (i)].crc, destination, budget, seenNames, cancelled);

    if (rawInput->getStatus().failed())
        reject ("The content ZIP could not be read completely.");
}
} // namespace vornith::state::content

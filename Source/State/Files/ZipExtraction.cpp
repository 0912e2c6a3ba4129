/*
 * Unpacks a ZIP archive after checking its raw structure, since JUCE's reader takes the header
 * fields as they stand. Control runs from the end record to the central directory, then to the
 * local headers, and only then is a juce::ZipFile built over the same stream. The CRCs gathered on
 * the way are matched to the reader's entries by index, so both must keep directory order and
 * agree in count. The Budget passed in carries entry and byte counts from one archive to the next.
 * Refusals go through reject, and the code after it counts on it not returning.
 */
#include "State/Files/ZipExtraction.h"

#include "State/Files/ContentCopy.h"
#include "State/Files/PathSafety.h"
#include "State/Files/ProgressScope.h"
#include "Text/Utf8Check.h"

#include <cstdint>
#include <set>
#include <vector>

namespace vornith::state::content
{
namespace
{
constexpr int endRecordBytes = 22;
// The comment length is a 16-bit field, so a record that closes the file starts at most 22 + 65535
// = 65557 bytes before its end.
constexpr int largestEndRecordWithComment = endRecordBytes + 65535;
constexpr int directoryHeaderBytes = 46;
constexpr int localHeaderBytes = 30;
constexpr std::uint32_t localHeaderSignature = 0x04034b50u;
constexpr std::uint32_t endRecordSignature = 0x06054b50u;
constexpr std::uint32_t directoryHeaderSignature = 0x02014b50u;
constexpr int copyChunkBytes = 1 << 16;

std::uint32_t read16 (const std::uint8_t* p) { return static_cast<std::uint32_t> (p[0] | (p[1] << 8)); }

// Little-endian, as ZIP stores its numbers: the bytes 50 4b 03 04 give 0x04034b50, the local
// header signature. Each byte is widened to unsigned before its shift, because a high byte moved
// up by 24 as a plain int could reach the sign bit.
std::uint32_t read32 (const std::uint8_t* p)
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8)
         | (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
}

/** The raw end of the file, where the end record and its comment lie; empty
    with the fault when the file is too short or cannot be read there. */
std::vector<std::uint8_t> readTail (juce::InputStream& input, juce::int64 fileSize, ZipDirectoryFault& fault)
{
    // A file shorter than the largest possible record is taken whole, so tailSize equals fileSize
    // there and the seek goes to 0.
    const auto tailSize = static_cast<int> (juce::jmin<juce::int64> (fileSize, largestEndRecordWithComment));

    if (fileSize < endRecordBytes || ! input.setPosition (fileSize - tailSize))
    {
        fault = ZipDirectoryFault::missing;
        return {};
    }

    std::vector<std::uint8_t> tail (static_cast<size_t> (tailSize));

    if (input.read (tail.data(), tailSize) != tailSize)
    {
        fault = ZipDirectoryFault::truncated;
        return {};
    }

    return tail;
}

/** One disk, counts that agree, an entry count within what is allowed, and
    a bounded directory lying right before the record. */
bool acceptableEndRecord (const std::uint8_t* record, const ZipDirectory& directory, juce::int64 entriesAllowed)
{
    // Values are read at fixed offsets, which needs 22 readable bytes at the pointer; the search
    // in findZipDirectory starts low enough to leave them.
    const auto thisDisk = read16 (record + 4);
    const auto directoryDisk = read16 (record + 6);
    const auto entriesHere = read16 (record + 8);

    // The last test ties the three positions together: offset 1000 and size 200 need the record at
    // 1200. Data put in front of an archive without adjusting its offsets moves the record but not
    // the stated offset, so it fails here. The sums are 64-bit over 32-bit fields and cannot
    // overflow.
    return thisDisk == 0 && directoryDisk == 0 && entriesHere == directory.entries && directory.entries >= 1
        && directory.entries <= entriesAllowed && directory.size >= 1
        && directory.size <= maximumCentralDirectoryBytes
        && directory.offset + directory.size == directory.endRecordOffset;
}

/** The sentence of each fault the end record can have. */
void requireDirectory (ZipDirectoryFault fault)
{
    // The cases that call reject have no break, so they would run into the next sentence if it
    // ever returned. The unsupported case leaves the switch to reach the last sentence.
    switch (fault)
    {
        case ZipDirectoryFault::none: return;
        case ZipDirectoryFault::missing: reject ("Missing ZIP directory.");
        case ZipDirectoryFault::truncated: reject ("Truncated ZIP directory.");
        case ZipDirectoryFault::invalid: reject ("Invalid ZIP directory.");
        case ZipDirectoryFault::unsupported: break;
    }

    reject ("Unsupported, oversized or split ZIP directory.");
}

std::vector<std::uint8_t> readCentralDirectory (juce::InputStream& input, juce::int64 directoryOffset,
                                                juce::int64 directorySize)
{
    // The size is bounded before it is used, which keeps the allocation at 8 MiB or less and the
    // casts to int below lossless.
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
    // All three come from unsigned 32-bit fields. Held as juce::int64 the size and offset cannot
    // be negative, and adding them up cannot overflow.
    std::uint32_t crc = 0;
    juce::int64 compressedSize = 0;
    juce::int64 localHeaderOffset = 0;
};

/** Bytes of the directory from `position` on; zero once the position is at
    or past the end, so a hostile length can never make it wrap. */
size_t bytesLeftFrom (const std::vector<std::uint8_t>& directory, size_t position)
{
    // Both operands are unsigned, so subtracting without the comparison would turn a position past
    // the end into a huge remainder.
    return position < directory.size() ? directory.size() - position : 0;
}

/** True when the raw name is well-formed UTF-8 without a NUL. The
    framework reads every name as UTF-8 and its string functions step past
    the end of a malformed one, so the bytes are checked before it sees them. */
bool wellFormedName (const std::uint8_t* bytes, size_t length)
{
    // The copy ends in a NUL of its own. A multi-byte sequence cut short at the end of the name
    // meets that NUL instead of the directory bytes that follow the name.
    const std::string name (reinterpret_cast<const char*> (bytes), length);

    // The loop below stops at the first NUL, so one inside the name would leave the rest of it
    // unchecked.
    if (name.find ('\0') != std::string::npos)
        return false;

    for (auto* p = reinterpret_cast<const unsigned char*> (name.c_str()); *p != 0;)
    {
        // ASCII bytes advance by one; for others a length of zero means malformed, and must be
        // caught before the step is added or the loop would stand still.
        const auto step = *p < 0x80 ? 1 : text::wellFormedUtf8SequenceLength (p);

        if (step == 0)
            return false;

        p += step;
    }

    return true;
}

/** Walks the raw directory records in directory order. Every record must end
    inside the directory before any of its fields past the fixed part is
    trusted. */
std::vector<DirectoryRecord> walkCentralDirectory (const std::vector<std::uint8_t>& directory, std::uint32_t entries)
{
    std::vector<DirectoryRecord> records;
    // Memory is reserved on the stated count alone, before a record has been seen, so the count
    // should already have passed the end record's limit.
    records.reserve (entries);
    size_t position = 0;

    for (std::uint32_t i = 0; i < entries; ++i)
    {
        // The fixed 46 bytes must be present first, because the signature, flags and lengths below
        // are read out of them.
        if (bytesLeftFrom (directory, position) < static_cast<size_t> (directoryHeaderBytes))
            reject ("Invalid ZIP entry.");

        const auto* header = directory.data() + position;

        // Bit 0 of the general purpose flags marks an encrypted entry.
        if (read32 (header) != directoryHeaderSignature || (read16 (header + 8) & 1u) != 0)
            reject ("Encrypted or malformed ZIP content is unsupported.");

        const auto method = read16 (header + 10);

        // Masking out 8 leaves zero only for method 0 (stored) and 8 (deflated). Method 9, for
        // example, leaves 1 and is refused.
        if ((method & ~8u) != 0)
            reject ("Unsupported ZIP compression.");

        // Name, extra field and comment follow the fixed part, each with a 16-bit length. A 9-byte
        // name with nothing else makes 46 + 9 = 55 bytes, and the sum cannot exceed 46 + 3 *
        // 65535.
        const auto recordBytes = static_cast<size_t> (directoryHeaderBytes) + read16 (header + 28)
                               + read16 (header + 30) + read16 (header + 32);

        if (recordBytes > bytesLeftFrom (directory, position))
            reject ("A ZIP directory record runs past the end of the directory.");

        // This has to come after the bound check above, which guarantees that the name bytes lie
        // inside the directory.
        if (! wellFormedName (header + directoryHeaderBytes, read16 (header + 28)))
            reject ("A ZIP entry name is not valid UTF-8.");

        records.push_back ({ read32 (header + 16), read32 (header + 20), read32 (header + 42) });
        position += recordBytes;
    }

    // Leftover bytes mean the end record's count and the directory disagree, so the records read
    // may not be the whole inventory.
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

        // The constant is taken from the directory offset, so an archive whose directory starts
        // before byte 30 gives a negative bound and refuses each record. The comparison precedes
        // the seek, and the seek precedes the read.
        if (record.localHeaderOffset > directoryOffset - localHeaderBytes
            || ! input.setPosition (record.localHeaderOffset)
            || input.read (local, localHeaderBytes) != localHeaderBytes)
            reject ("A ZIP entry's local header lies outside the archive data.");

        if (read32 (local) != localHeaderSignature)
            reject ("A ZIP entry's local header is missing.");

        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so they are read from here. A header at 0 with a 5-byte name and 100 stored
        // bytes ends at 30 + 5 + 100 = 135, which must not exceed the directory offset.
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

// Adds up the declared sizes of this archive alone, for the free space check and the progress
// total. It leaves the budget untouched; extractEntry charges that entry by entry. A null entry
// counts as 0 here and is refused there.
juce::int64 totalExpandedBytes (juce::ZipFile& zip)
{
    juce::int64 total = 0;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto size = entry != nullptr ? entry->uncompressedSize : 0;

        // Comparing with what remains, rather than adding first, keeps the sum from overflowing on
        // a huge declared size. The total never passes the maximum, so the remainder is not
        // negative.
        if (size < 0 || size > maximumExpandedBytes - total)
            reject ("Expanded content exceeds the cumulative 1 GiB limit.");

        total += size;
    }

    return total;
}

// Checks and charges one entry, then writes it if it is a wanted file. Names and sizes are checked
// before the ancillary test, so skipped entries still count against the budget and still collide
// with others.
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

    // Dropping the slash puts a folder "kit/" and a file "kit" under the same name, so the set
    // below catches that clash too.
    if (isDirectory)
        name = name.dropLastCharacters (1);

    safePath (name);

    // Lower-casing makes "Kit/A.wav" and "kit/a.wav" collide, since on a file system that ignores
    // case the second would land on the first.
    if (! seenNames.insert (name.toLowerCase()).second)
        reject ("The ZIP has duplicate or case-colliding paths.");

    const auto size = entry->uncompressedSize;

    // Unlike the total taken beforehand, this measures against what earlier archives sharing the
    // budget have already used.
    if (size < 0 || size > maximumExpandedBytes - budget.expandedBytes)
        reject ("Expanded content exceeds the cumulative 1 GiB limit.");

    budget.expandedBytes += size;

    if (ancillary (name))
        return;

    if (isDirectory)
    {
        if (size != 0)
            reject ("Invalid ZIP directory payload.");

        // No folder is created for the entry; only file entries go on to the copy.
        return;
    }

    copyZipEntry (zip, index, crc, destination.getChildFile (name), cancelled);
}
} // namespace

ZipDirectoryFault findZipDirectory (juce::InputStream& input, juce::int64 fileSize, juce::int64 entriesAllowed,
                                    ZipDirectory& found)
{
    auto fault = ZipDirectoryFault::none;
    const auto tail = readTail (input, fileSize, fault);

    if (fault != ZipDirectoryFault::none)
        return fault;

    const auto tailSize = static_cast<int> (tail.size());

    // The comment must reach exactly to the end of the file, so bytes appended
    // after an archive, or a signature inside a comment, never pass.
    for (int position = tailSize - endRecordBytes; position >= 0; --position)
    {
        const auto* record = tail.data() + position;

        if (read32 (record) != endRecordSignature
            || static_cast<int> (read16 (record + 20)) != tailSize - position - endRecordBytes)
            continue;

        // Turns the tail index into a file offset: with 200000 bytes, a tail of 65557 and position
        // 65535, the record is at 134443 + 65535 = 199978.
        found.endRecordOffset = fileSize - tailSize + position;
        found.entries = read16 (record + 10);
        found.size = read32 (record + 12);
        found.offset = read32 (record + 16);
        return acceptableEndRecord (record, found, entriesAllowed) ? ZipDirectoryFault::none
                                                                   : ZipDirectoryFault::unsupported;
    }

    return ZipDirectoryFault::invalid;
}

std::vector<std::uint32_t> checkZipRecords (juce::InputStream& input, juce::int64 directoryOffset,
                                            juce::int64 directorySize, std::uint32_t entries)
{
    std::vector<std::uint32_t> crcs;

    for (const auto& record : readCheckedRecords (input, directoryOffset, directorySize, entries))
        crcs.push_back (record.crc);

    return crcs;
}

juce::MemoryBlock readZipEntry (juce::ZipFile& zip, int index, std::uint32_t crc, juce::int64 limit)
{
    const auto* entry = zip.getEntry (index);
    const std::unique_ptr<juce::InputStream> stream (entry != nullptr ? zip.createStreamForEntry (index) : nullptr);

    if (stream == nullptr)
        reject ("Cannot read ZIP resource.");

    juce::MemoryBlock bytes;
    juce::HeapBlock<char> chunk (copyChunkBytes);

    while (static_cast<juce::int64> (bytes.getSize()) <= limit)
    {
        // One byte past the limit is allowed in, so that an oversized entry shows itself. With a
        // limit of 10, an 11-byte entry is read to 11 and refused below, and no more than limit +
        // 1 bytes are held.
        const auto room = limit + 1 - static_cast<juce::int64> (bytes.getSize());
        const auto got = stream->read (chunk.get(), static_cast<int> (juce::jmin<juce::int64> (copyChunkBytes, room)));

        if (got <= 0)
            break;

        bytes.append (chunk.get(), static_cast<size_t> (got));
    }

    if (static_cast<juce::int64> (bytes.getSize()) > limit)
        reject ("A ZIP resource exceeds its size limit.");

    // A read that fails and one that reaches the end both leave the loop alike; comparing with the
    // declared size is what exposes a short result.
    if (static_cast<juce::int64> (bytes.getSize()) != entry->uncompressedSize)
        reject ("A ZIP resource is truncated or longer than declared.");

    Crc32 actual;
    actual.update (bytes.getData(), bytes.getSize());

    if (actual.value() != crc)
        reject ("A ZIP resource failed its CRC checksum.");

    return bytes;
}

void copyZipEntry (juce::ZipFile& zip, int index, std::uint32_t crc, const juce::File& target,
                   const CancelTest& cancelled)
{
    const auto* entry = zip.getEntry (index);
    const std::unique_ptr<juce::InputStream> stream (entry != nullptr ? zip.createStreamForEntry (index) : nullptr);

    if (stream == nullptr)
        reject ("Cannot read ZIP resource.");

    // The declared size and the directory's CRC go along, so the bytes need not be gathered in
    // memory first to be compared.
    copyStream (*stream, target, entry->uncompressedSize, cancelled, crc);
}

void extractZip (const juce::File& archive, const juce::File& destination, Budget& budget,
                 const CancelTest& cancelled)
{
    requireRegularFile (archive);
    auto input = std::make_unique<juce::FileInputStream> (archive);
    // A file that did not open becomes -1, so one test covers it together with the size limit.
    const auto fileSize = input->openedOk() ? input->getTotalLength() : -1;

    if (fileSize < 0 || fileSize > maximumArchiveBytes || archive.isDirectory())
        reject ("Cannot open the content archive.");

    ZipDirectory end;
    // Only what the budget has left is allowed: after 9000 entries from earlier archives, this one
    // may hold 216.
    requireDirectory (findZipDirectory (*input, fileSize, juce::int64 { maximumArchiveEntries } - budget.entryCount, end));
    // Must finish before the ZipFile is built, both because that reader relies on these fields and
    // because the stream is handed over to it.
    const auto records = readCheckedRecords (*input, end.offset, end.size, end.entries);

    // The reader sees the archive only up to the end of the fixed end record,
    // so it finds exactly the record checked above and never the comment.
    auto* rawInput = input.get();
    // Ownership passes down the chain: the ZipFile deletes the subregion, which deletes the file
    // stream. The raw pointer is therefore valid only while zip lives.
    juce::ZipFile zip (new juce::SubregionStream (input.release(), 0, end.archiveEnd(), true), true);

    // The extraction loop indexes records with the reader's entry numbers, so a differing count
    // could read past the vector or pair a file with the wrong CRC.
    if (zip.getNumEntries() != static_cast<int> (end.entries))
        reject ("ZIP entry inventory mismatch.");

    const auto expanded = totalExpandedBytes (zip);
    requireFreeSpace (destination, 2 * expanded);
    ProgressScope::setPhase ("Copying", expanded);

    std::set<juce::String> seenNames;

    for (int i = 0; i < zip.getNumEntries(); ++i)
        extractEntry (zip, i, records[static_cast<size_t> (i)].crc, destination, budget, seenNames, cancelled);

    // Asked once after the loop, while zip still keeps the stream alive, to catch a file error
    // that a reader took for the end of data.
    if (rawInput->getStatus().failed())
        reject ("The content ZIP could not be read completely.");
}
} // namespace vornith::state::content

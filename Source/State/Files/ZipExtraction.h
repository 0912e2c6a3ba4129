#pragma once

#include "State/Files/ContentRefusal.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vornith::state::content
{
/** What the archives of one review may still expand. Nested archives of the
    same review share one budget, so an archive cannot escape the limits by
    packing further archives. */
struct Budget
{
    juce::int64 expandedBytes = 0;
    juce::int32 entryCount = 0;
};

inline constexpr juce::int64 maximumExpandedBytes = juce::int64 { 1 } << 30;
inline constexpr juce::int32 maximumArchiveEntries = 9216;
inline constexpr juce::int64 maximumArchiveBytes = juce::int64 { 1152 } << 20;
inline constexpr juce::int64 maximumCentralDirectoryBytes = juce::int64 { 8 } << 20;

/** Where the archive's central directory lies, as its end record says. */
struct ZipDirectory
{
    juce::int64 offset = 0;
    juce::int64 size = 0;
    juce::int64 endRecordOffset = 0;
    std::uint32_t entries = 0;

    /** Just past the fixed end record: what a reader may see of the file, so
        it finds this record and no second one hidden in the comment. */
    juce::int64 archiveEnd() const { return endRecordOffset + 22; }
};

/** What keeps the end record from being trusted: a file too short to hold
    one, a tail that cannot be read, no record whose comment closes the file,
    or a record that is split, inconsistent or over the limits. */
enum class ZipDirectoryFault
{
    none,
    missing,
    truncated,
    invalid,
    unsupported
};

/** Finds the end record that closes the file and checks it: one disk,
    counts that agree, 1 to `entriesAllowed` entries, and a directory of at
    most 8 MiB lying right before the record. Each reader words the fault for
    its own users. */
ZipDirectoryFault findZipDirectory (juce::InputStream& input, juce::int64 fileSize, juce::int64 entriesAllowed,
                                    ZipDirectory& found);

/** Walks the raw central directory of `entries` records at
    `directoryOffset` and refuses, with the first fault's sentence, any record
    that runs past the directory, any entry whose local header or stored data
    does not lie wholly before it, encryption and methods other than stored
    or deflated. The framework's ZIP reader trusts these fields. Returns
    each entry's CRC-32 in directory order, which is the framework reader's
    entry order: it keeps no CRC itself, so its entries are checked with
    these. */
std::vector<std::uint32_t> checkZipRecords (juce::InputStream& input, juce::int64 directoryOffset,
                                            juce::int64 directorySize, std::uint32_t entries);

/** The bytes of entry `index`, refused when they are more than `limit`,
    differ in length from the entry's declared size or fail the CRC-32 from
    its directory record: a changed entry is damaged, whatever it holds. */
juce::MemoryBlock readZipEntry (juce::ZipFile& zip, int index, std::uint32_t crc, juce::int64 limit);

/** Copies entry `index` into the new file `target` with the same checks as
    readZipEntry, for entries too large to hold in memory. */
void copyZipEntry (juce::ZipFile& zip, int index, std::uint32_t crc, const juce::File& target,
                   const CancelTest& cancelled);

/** Expands the archive into the destination (a staging folder owned by the
    caller) after checking its raw central directory: no encryption, only
    stored or deflated entries, no links, no unsafe or colliding names, every
    byte counted against the budget and every file checked against its CRC. */
void extractZip (const juce::File& archive, const juce::File& destination, Budget& budget,
                 const CancelTest& cancelled);
} // namespace vornith::state::content

/*
 * Copies, writes and hashes content files, and refuses whatever does not arrive whole. A file copy
 * runs from copyFile through copyPlainFile into copyStream, which checks the size, moves the bytes
 * in chunks and tests the result; copyFile then hashes both ends. Text takes its own path and is
 * read back through the same digest. Targets must not exist beforehand, and a refusal midway
 * leaves the partial target in place, so cleaning up falls to the caller.
 */
#include "State/Files/ContentCopy.h"

#include "State/Files/FileStatus.h"

#include "State/Files/ProgressScope.h"

#include "State/Files/Sha256Hex.h"

#include <array>

namespace vornith::state::content
{
namespace
{
// Also the most that is copied between two cancel checks.
constexpr int copyChunkBytes = 65536;
constexpr size_t outputBufferBytes = 32768;

// Each entry is the CRC effect of one byte value, worked out low bit first. For n = 128, seven
// shifts bring c to 1 and the eighth step gives 0xEDB88320.
std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> table {};

    for (std::uint32_t n = 0; n < 256; ++n)
    {
        auto c = n;

        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;

        table[n] = c;
    }

    return table;
}

const std::array<std::uint32_t, 256>& crcTable()
{
    // Built on first use; C++ guarantees that concurrent first callers see one finished table.
    static const auto table = makeCrcTable();
    return table;
}

void createParentOrReject (const juce::File& target)
{
    if (! target.getParentDirectory().createDirectory().wasOk())
        reject ("Cannot create a content staging directory.");
}

void copyChunks (juce::InputStream& input, juce::OutputStream& output, juce::int64 size,
                 const CancelTest& cancelled, std::optional<Crc32>& crc)
{
    juce::HeapBlock<char> buffer (copyChunkBytes);

    // A size of 0 skips the loop and leaves an empty target.
    for (juce::int64 copied = 0; copied < size;)
    {
        throwIfCancelled (cancelled);
        // The minimum is taken in 64 bits before narrowing, so large sizes cannot overflow the
        // int. For 70000 bytes the requests are 65536 and then 4464, if each read is filled.
        const auto wanted = static_cast<int> (juce::jmin<juce::int64> (copyChunkBytes, size - copied));
        const auto got = input.read (buffer.get(), wanted);

        // A read may return less than wanted and the loop goes on; zero or less before `size` is
        // reached means the source ended early or failed.
        if (got <= 0 || ! output.write (buffer.get(), static_cast<size_t> (got)))
            reject ("A content file is truncated or the destination is full.");

        if (crc.has_value())
            crc->update (buffer.get(), static_cast<size_t> (got));

        copied += got;
        ProgressScope::advance (got);
    }
}
} // namespace

// The state carries over between calls, so how the data is split into chunks does not affect the
// result. It is kept uninverted; value() applies the final inversion.
void Crc32::update (const void* data, size_t numBytes) noexcept
{
    const auto& table = crcTable();
    auto* bytes = static_cast<const std::uint8_t*> (data);

    for (size_t i = 0; i < numBytes; ++i)
        state = table[(state ^ bytes[i]) & 0xFFu] ^ (state >> 8);
}

void requireRegularFile (const juce::File& file)
{
    // Missing files and folders keep the refusals of the readers that meet
    // them; only what exists as something else than a file stops here.
    if (file.exists() && ! file.isDirectory() && ! FileStatus::isRegularFile (file))
        reject ("Only ordinary files can be read; this is a pipe, socket or device: " + file.getFileName());
}

juce::String digestFile (const juce::File& file)
{
    const auto failure = "A content file could not be read completely: " + file.getFileName();
    requireRegularFile (file);
    juce::FileInputStream input (file);

    // Folders pass requireRegularFile and are stopped here.
    if (! input.openedOk() || file.isDirectory())
        reject (failure);

    const auto length = input.getTotalLength();
    const auto digest = sha256HexOfStream (input);

    // The hash counts only if reading ended without error exactly at the length seen on opening,
    // and the file still has that length now.
    if (input.getStatus().failed() || input.getPosition() != length || file.getSize() != length)
        reject (failure);

    return digest;
}

juce::String digestBytes (const void* data, size_t numBytes)
{
    return sha256Hex (data, numBytes);
}

void writeText (const juce::File& file, const juce::String& text)
{
    // An existing file is refused because JUCE's output stream would append to it.
    if (! file.getParentDirectory().createDirectory().wasOk() || file.exists())
        reject ("The content staging folder is not writable.");

    const auto* utf8 = text.toRawUTF8();
    const auto numBytes = text.getNumBytesAsUTF8();

    {
        // The inner scope closes the stream before the file is read back below.
        juce::FileOutputStream output (file, outputBufferBytes);

        if (! output.openedOk() || ! output.write (utf8, numBytes))
            reject ("Cannot write staged content.");

        output.flush();

        if (output.getStatus().failed())
            reject ("Cannot flush staged content.");
    }

    if (digestFile (file) != sha256Hex (utf8, numBytes))
        reject ("A staged file failed verification.");
}

void copyStream (juce::InputStream& input, const juce::File& target, juce::int64 size,
                 const CancelTest& cancelled, std::optional<std::uint32_t> expectedCrc)
{
    // Exactly 1 GiB is still allowed.
    if (size < 0 || size > maximumResourceBytes || target.exists())
        reject ("A content resource has invalid size or duplicates another path.");

    createParentOrReject (target);
    juce::FileOutputStream output (target, outputBufferBytes);

    if (! output.openedOk())
        reject ("Cannot write a content resource.");

    std::optional<Crc32> crc;

    // Without an expected value no checksum is computed at all.
    if (expectedCrc.has_value())
        crc.emplace();

    copyChunks (input, output, size, cancelled, crc);

    char extra = 0;

    // The loop stops at `size`, so a longer source would otherwise be cut off unnoticed; one more
    // readable byte reveals it.
    if (input.read (&extra, 1) > 0)
        reject ("A content file exceeds its declared size.");

    if (crc.has_value() && crc->value() != *expectedCrc)
        reject ("A ZIP resource failed its CRC checksum.");

    // The last bytes may still sit in the 32 KiB buffer, so write errors and the final length can
    // be judged only after this.
    output.flush();

    if (output.getStatus().failed())
        reject ("A content file could not be flushed.");

    // The stream takes a short write (a disk that filled mid-chunk) as a
    // success; only the file's length tells.
    if (target.getSize() != size)
        reject ("A content file is truncated or the destination is full.");
}

bool copyPlainFile (const juce::File& source, const juce::File& target, const CancelTest& cancelled)
{
    // A link to an ordinary file counts as an existing file, hence the separate link test.
    if (! source.existsAsFile() || source.isSymbolicLink())
        reject ("A content resource is missing or linked.");

    requireRegularFile (source);

    juce::FileInputStream input (source);

    if (! input.openedOk())
        reject ("Cannot read content source.");

    // The length at opening becomes the declared size: a source that shrinks meanwhile is refused
    // as truncated, one that grows as exceeding its size.
    copyStream (input, target, input.getTotalLength(), cancelled, std::nullopt);
    return ! input.getStatus().failed();
}

juce::String copyFile (const juce::File& source, const juce::File& target, const CancelTest& cancelled)
{
    const bool readWhole = copyPlainFile (source, target, cancelled);
    const auto copied = digestFile (target);

    // The source is hashed again after the copy, which also catches a change that kept its length.
    if (! readWhole || digestFile (source) != copied)
        reject ("A content source changed while copying.");

    return copied;
}

void requireFreeSpace (const juce::File& folder, juce::int64 bytes)
{
    const auto available = freeSpaceProbe() (folder);

    if (available <= 0)
        return;

    // For 100 MiB of content, 164 MiB must be free; exactly that much passes.
    const auto needed = bytes + freeSpaceReserveBytes;

    if (available < needed)
        reject ("Not enough free disk space. This needs about " + juce::File::descriptionOfSizeInBytes (needed)
                + " free; " + juce::File::descriptionOfSizeInBytes (available)
                + " is available. Nothing was installed.");
}

std::function<juce::int64 (const juce::File&)>& freeSpaceProbe()
{
    // A function-local static, so the probe exists before its first use; assigning through the
    // returned reference changes what later requireFreeSpace calls ask.
    static std::function<juce::int64 (const juce::File&)> probe = [] (const juce::File& folder)
    { return folder.getBytesFreeOnVolume(); };
    return probe;
}
} // namespace vornith::state::content

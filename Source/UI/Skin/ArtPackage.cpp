/*
 * Opens an art package and proves it before use, then serves byte ranges from it. One pass hashes
 * the whole stream while copies of its header and index are taken, and the header and index checks
 * work from those copies. In that pass the digest reads through CancellableInput, which reads
 * through HeaderAndIndexCopy, which reads the real stream. A failed check ends in refuse, which
 * throws, so a constructed package has passed them. Later reads move the one shared stream
 * position.
 */
#include "UI/Skin/ArtPackage.h"

#include "State/Files/FileStatus.h"
#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinRefusal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace kembrot::ui::runtime
{
namespace
{
using vornith::state::isSha256Hex;
using vornith::skin::refuse;

constexpr char packageMagic[8] = { 'Q', 'O', 'B', 'L', 'I', 'R', 'N', '\0' };
constexpr std::int32_t checksumAllowance = 1024 * 1024;

// A null result becomes a file size of -1 in the constructor and is refused there.
std::unique_ptr<juce::InputStream> openedIfUsable (const juce::File& file)
{
    if (! vornith::state::FileStatus::isRegularFile (file))
        return nullptr;

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk() || ! file.existsAsFile())
        return nullptr;

    return stream;
}

/** Passes a stream through and keeps copies of the header and of the index
    the header declares, taken as the bytes go by. Where the index starts is
    asked once the header is complete, so only the index is copied, never
    the pictures in front of it. */
class HeaderAndIndexCopy : public juce::InputStream
{
public:
    using IndexStart = std::function<std::int64_t (const juce::MemoryBlock& header)>;

    // The caller sizes headerCopy beforehand, because its size sets both the header region and the
    // point at which the index is placed. The source must already stand at the start, and the
    // referenced blocks and offset must outlive this object.
    HeaderAndIndexCopy (juce::InputStream& sourceToUse, juce::MemoryBlock& headerCopy, juce::MemoryBlock& indexCopy,
                        std::int64_t& indexOffset, IndexStart indexStartToUse)
        : source (sourceToUse), position (source.getPosition()), header { headerCopy, 0 }, index { indexCopy, 0 },
          indexStart (std::move (indexStartToUse)), copiedIndexOffset (indexOffset)
    {
    }

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    // Seeking is refused because the copies rely on the bytes passing once and in order.
    bool setPosition (juce::int64) override { return false; }

    int read (void* destination, int maxBytes) override
    {
        const auto delivered = source.read (destination, maxBytes);
        const auto* bytes = static_cast<const char*> (destination);
        header.keep (bytes, position, delivered);
        position += std::max (delivered, 0);

        if (! indexPlaced && position >= (std::int64_t) header.copy.getSize())
            placeIndex();

        // The read that completes the header may already carry index bytes, so the same buffer is
        // offered again after placing the index. The position has moved on by then, hence the
        // subtraction.
        if (indexPlaced)
            index.keep (bytes, position - std::max (delivered, 0), delivered);

        return delivered;
    }

private:
    struct Region
    {
        juce::MemoryBlock& copy;
        std::int64_t offset;

        // Copies the overlap of a buffer and the region. For a region of 40 bytes at 60, a 64-byte
        // buffer at 0 gives its last 4 bytes; the next 36 bytes, at 64, land at position 4 of the
        // copy. A failed read with a negative count overlaps nothing.
        void keep (const char* bytes, std::int64_t at, int count) const
        {
            const auto size = (std::int64_t) copy.getSize();
            const auto from = std::max (at, offset);
            const auto to = std::min (at + (std::int64_t) std::max (count, 0), offset + size);

            if (from < to)
                copy.copyFrom (bytes + (from - at), (size_t) (from - offset), (size_t) (to - from));
        }
    };

    void placeIndex()
    {
        index.offset = copiedIndexOffset = indexStart (header.copy);
        // An unusable header offset arrives here as the file size, which leaves an empty block;
        // otherwise indexCopyOffset has already limited the length to 16 MiB.
        index.copy.setSize ((size_t) (getTotalLength() - index.offset), true);
        indexPlaced = true;
    }

    juce::InputStream& source;
    std::int64_t position;
    Region header, index;
    IndexStart indexStart;
    std::int64_t& copiedIndexOffset;
    bool indexPlaced = false;
};
} // namespace

//==============================================================================
ArtPackage::CancellableInput::CancellableInput (juce::InputStream& sourceToUse, const std::function<bool()>& cancelToUse)
    : source (sourceToUse), cancel (cancelToUse)
{
}

juce::int64 ArtPackage::CancellableInput::getTotalLength() { return source.getTotalLength(); }
bool ArtPackage::CancellableInput::isExhausted() { return source.isExhausted(); }
juce::int64 ArtPackage::CancellableInput::getPosition() { return source.getPosition(); }
bool ArtPackage::CancellableInput::setPosition (juce::int64 position) { return source.setPosition (position); }

int ArtPackage::CancellableInput::read (void* destination, int maxBytes)
{
    // Starts at zero, so the first read asks. With 64 KiB reads, 16 of them pass between two
    // tests; a read larger than the remainder takes the allowance below zero and the next one asks
    // again.
    if (allowance <= 0)
    {
        if (cancel && cancel())
            refuse ("Art checksum request superseded");

        allowance = checksumAllowance;
    }

    const auto delivered = source.read (destination, maxBytes);
    allowance -= std::max (delivered, 0);
    return delivered;
}

//==============================================================================
ArtPackage::ArtPackage (const juce::File& file, const juce::String& expectedSha256,
                        const std::function<bool()>& cancel, size_t budget)
    : ArtPackage (openedIfUsable (file), expectedSha256, cancel, budget)
{
}

ArtPackage::ArtPackage (std::unique_ptr<juce::InputStream> source, const juce::String& expectedSha256,
                        const std::function<bool()>& cancel, size_t budget)
    : stream (std::move (source))
{
    fileSize = stream != nullptr ? stream->getTotalLength() : -1;

    // The minimum of 33 bytes is the 32-byte header plus one index byte, the least readHeader
    // accepts.
    if (fileSize < smallestFileSize || fileSize > largestFileSize)
        refuse ("Art package size or file is invalid");

    // Checked before hashing, so a malformed digest does not cost a pass over a large file.
    if (! isSha256Hex (expectedSha256))
        refuse ("An exact art package SHA256 is required");

    const auto hashed = verifyWholeFile (expectedSha256, cancel);
    const auto [indexOffset, indexLength] = readHeader (hashed.header);
    readIndex (hashed, indexOffset, indexLength, budget);
}

ArtPackage::HashedRegions ArtPackage::verifyWholeFile (const juce::String& expectedSha256,
                                                       const std::function<bool()>& cancel)
{
    // Nothing in the file is looked at before all of it matches the digest
    // the manifest names: a damaged header is reported as damage, not as a
    // format the reader does not know. The header and the index are then
    // read from copies taken during this one pass, never from the file again.
    HashedRegions hashed;
    hashed.header.setSize ((size_t) headerSize, true);

    // Must come before the copying wrapper is made, since that takes its starting position from
    // the stream.
    if (! stream->setPosition (0))
        refuse ("Cannot seek art package");

    HeaderAndIndexCopy copying (*stream, hashed.header, hashed.tail, hashed.tailOffset,
                                [this] (const juce::MemoryBlock& header) { return indexCopyOffset (header); });
    CancellableInput input (copying, cancel);
    sha256 = artworkSha256 (input);

    if (sha256 != expectedSha256)
        refuse ("Art package SHA256 differs");

    return hashed;
}

std::int64_t ArtPackage::indexCopyOffset (const juce::MemoryBlock& header) const
{
    // The header is not yet proved here: an index range it cannot pass with
    // copies nothing, since the header is then refused anyway.
    juce::MemoryInputStream input (header, false);
    // Passes over the magic (8 bytes), the version and the flags (4 each).
    input.skipNextBytes (16);
    const std::int64_t indexOffset = input.readInt64();
    // Both bounds are tested before the subtraction, so it can neither overflow nor turn negative.
    const auto usable = indexOffset >= headerSize && indexOffset <= fileSize && fileSize - indexOffset <= largestIndexLength;
    return usable ? indexOffset : fileSize;
}

std::pair<std::int64_t, std::int64_t> ArtPackage::readHeader (const juce::MemoryBlock& header) const
{
    juce::MemoryInputStream input (header, false);
    char magic[8] {};

    if (input.read (magic, 8) != 8 || std::memcmp (magic, packageMagic, 8) != 0)
        refuse ("Invalid QOBLIRN header");

    // The integers are little-endian; 8 + 4 + 4 + 8 + 8 bytes fill the 32-byte header.
    const auto version = input.readInt();
    const auto flags = input.readInt();

    if (version != 1 || flags != 0)
        refuse ("Unsupported QOBLIRN version or flags");

    const std::int64_t indexOffset = input.readInt64();
    const std::int64_t indexLength = input.readInt64();

    // The index must run exactly to the end of the file: with 1000 bytes and an offset of 900,
    // only a length of 100 passes. A range accepted here also satisfies indexCopyOffset, so the
    // copied tail starts at this same offset.
    if (indexOffset < headerSize || indexOffset > fileSize || indexLength < 1 || indexLength > largestIndexLength
        || indexLength != fileSize - indexOffset)
        refuse ("Art package index range is invalid");

    return { indexOffset, indexLength };
}

juce::MemoryBlock ArtPackage::read (std::int64_t offset, std::int64_t length)
{
    juce::MemoryBlock bytes;
    readInto (offset, length, bytes);
    return bytes;
}

void ArtPackage::readInto (std::int64_t offset, std::int64_t length, juce::MemoryBlock& bytes)
{
    // Comparing the length with what remains after the offset avoids a sum that could overflow.
    // The payload limit of 300 MiB also keeps the length within the int that the stream's read
    // takes.
    if (offset < 0 || length < 0 || length > largestPayloadLength || offset > fileSize || length > fileSize - offset)
        refuse ("Art package read range is invalid");

    if (! stream->setPosition (offset))
        refuse ("Art package seek failed");

    // The new bytes are left uncleared because the read below overwrites them all or refuses.
    bytes.setSize ((size_t) length, false);

    if (length > 0 && stream->read (bytes.getData(), (int) length) != (int) length)
        refuse ("Art package read was truncated");
}
} // namespace kembrot::ui::runtime

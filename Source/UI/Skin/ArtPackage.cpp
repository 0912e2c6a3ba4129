#include "UI/Skin/ArtPackage.h"

#include "State/Files/Sha256Hex.h"
#include "UI/Skin/ArtworkDigest.h"
#include "UI/Skin/SkinRefusal.h"

#include <cstring>

namespace kembrot::ui::runtime
{
namespace
{
using vornith::state::isSha256Hex;
using vornith::skin::refuse;

constexpr char packageMagic[8] = { 'Q', 'O', 'B', 'L', 'I', 'R', 'N', '\0' };
constexpr std::int32_t checksumAllowance = 1024 * 1024;

std::int64_t fileSizeIfUsable (const juce::File& file, const juce::FileInputStream& stream)
{
    if (! stream.openedOk() || ! file.existsAsFile())
        return -1;

    return file.getSize();
}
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
    : stream (std::make_unique<juce::FileInputStream> (file))
{
    fileSize = fileSizeIfUsable (file, *stream);

    if (fileSize < smallestFileSize || fileSize > largestFileSize)
        refuse ("Art package size or file is invalid");

    if (! isSha256Hex (expectedSha256))
        refuse ("An exact art package SHA256 is required");

    verifyWholeFile (expectedSha256, cancel);
    const auto [indexOffset, indexLength] = readHeader();
    readIndex (indexOffset, indexLength, budget);
}

void ArtPackage::verifyWholeFile (const juce::String& expectedSha256, const std::function<bool()>& cancel)
{
    // Nothing in the file is looked at before all of it matches the digest
    // the manifest names: a damaged header is reported as damage, not as a
    // format the reader does not know.
    CancellableInput input (*stream, cancel);
    sha256 = artworkSha256 (input);

    if (sha256 != expectedSha256)
        refuse ("Art package SHA256 differs");
}

std::pair<std::int64_t, std::int64_t> ArtPackage::readHeader()
{
    if (! stream->setPosition (0))
        refuse ("Cannot seek art package");

    char magic[8] {};

    if (stream->read (magic, 8) != 8 || std::memcmp (magic, packageMagic, 8) != 0)
        refuse ("Invalid QOBLIRN header");

    const auto version = stream->readInt();
    const auto flags = stream->readInt();

    if (version != 1 || flags != 0)
        refuse ("Unsupported QOBLIRN version or flags");

    const std::int64_t indexOffset = stream->readInt64();
    const std::int64_t indexLength = stream->readInt64();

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
    if (offset < 0 || length < 0 || length > largestPayloadLength || offset > fileSize || length > fileSize - offset)
        refuse ("Art package read range is invalid");

    if (! stream->setPosition (offset))
        refuse ("Art package seek failed");

    bytes.setSize ((size_t) length, false);

    if (length > 0 && stream->read (bytes.getData(), (int) length) != (int) length)
        refuse ("Art package read was truncated");
}
} // namespace kembrot::ui::runtime

#pragma once

#include "State/Files/ContentRefusal.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace vornith::state::content
{
/** Largest single resource a package may bring. */
inline constexpr juce::int64 maximumResourceBytes = juce::int64 { 1 } << 30;

/** Space kept free beyond what an installation needs. */
inline constexpr juce::int64 freeSpaceReserveBytes = juce::int64 { 64 } << 20;

/** The standard ZIP CRC-32, fed chunk by chunk. */
class Crc32
{
public:
    void update (const void* data, size_t numBytes) noexcept;
    std::uint32_t value() const noexcept { return ~state; }

private:
    std::uint32_t state = 0xFFFFFFFFu;
};

/** Refuses, without opening it, a path that exists as neither a regular
    file nor a folder (a pipe, socket or device): its open() could block
    beyond any cancel, or its reads never end. */
void requireRegularFile (const juce::File& file);

/** Lower-case SHA-256 hex of the file; refuses a file it cannot open or that
    changes length while read. */
juce::String digestFile (const juce::File& file);

/** Lower-case SHA-256 hex of bytes already in memory: for content that is
    read once, then both hashed and decoded, so the digest vouches for the
    very bytes that are used. */
juce::String digestBytes (const void* data, size_t numBytes);

/** Writes a new text file, then proves that the bytes on disk are the
    text's. The file must not exist yet. */
void writeText (const juce::File& file, const juce::String& text);

/** Copies exactly `size` bytes of the stream into a new file, checking the
    CRC-32 when one is expected. */
void copyStream (juce::InputStream& input, const juce::File& target, juce::int64 size,
                 const CancelTest& cancelled, std::optional<std::uint32_t> expectedCrc);

/** Copies a plain file (never a link) whole into `target`; false when the
    source could not be read to its end. Refuses a missing or linked source. */
bool copyPlainFile (const juce::File& source, const juce::File& target, const CancelTest& cancelled);

/** Copies one plain file (never a link) and proves the copy identical;
    returns the digest both have. */
juce::String copyFile (const juce::File& source, const juce::File& target, const CancelTest& cancelled);

/** Refuses when the folder's volume has fewer than bytes + 64 MiB free. An
    unknown amount of free space (probe answer 0 or less) passes. */
void requireFreeSpace (const juce::File& folder, juce::int64 bytes);

/** The process-wide free-space probe; replaceable through the reference. */
std::function<juce::int64 (const juce::File&)>& freeSpaceProbe();
} // namespace vornith::state::content

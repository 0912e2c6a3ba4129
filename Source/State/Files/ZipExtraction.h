#pragma once

#include "State/Files/ContentRefusal.h"

#include <juce_core/juce_core.h>

#include <cstdint>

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

/** Walks the raw central directory of `entries` records at
    `directoryOffset` and refuses, with the first fault's sentence, any record
    that runs past the directory, any entry whose local header or stored data
    does not lie wholly before it, encryption and methods other than stored
    or deflated. The framework's ZIP reader trusts these fields. */
void checkZipRecords (juce::InputStream& input, juce::int64 directoryOffset, juce::int64 directorySize,
                      std::uint32_t entries);

/** Expands the archive into the destination (a staging folder owned by the
    caller) after checking its raw central directory: no encryption, only
    stored or deflated entries, no links, no unsafe or colliding names, every
    byte counted against the budget and every file checked against its CRC. */
void extractZip (const juce::File& archive, const juce::File& destination, Budget& budget,
                 const CancelTest& cancelled);
} // namespace vornith::state::content

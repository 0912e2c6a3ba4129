// The voice recognises an unchanged record by comparing its bytes, so a
// record's bytes must follow from its fields alone: the same record built
// twice holds the same bytes, whatever the memory it was built in held before.

#include "VoiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>

using namespace quarmelo::test::voice;

namespace
{
using RecordBytes = std::array<unsigned char, sizeof (ZedudeZ1Parameters)>;
using Build = std::function<ZedudeZ1Parameters* (void* storage)>;

/** The bytes of the record `build` makes in storage that held `fill` in every
    byte. The fill is written through volatile so that the compiler cannot drop
    it as overwritten by the record's construction: what construction leaves
    unwritten must keep showing it. */
RecordBytes bytesOfRecordBuiltOver (unsigned char fill, const Build& build)
{
    alignas (ZedudeZ1Parameters) unsigned char storage[sizeof (ZedudeZ1Parameters)];
    volatile unsigned char* const dirty = storage;
    for (std::size_t i = 0; i < sizeof (storage); ++i)
        dirty[i] = fill;

    const auto* record = build (storage);
    RecordBytes bytes;
    std::memcpy (bytes.data(), record, bytes.size());
    return bytes;
}

ZedudeZ1Parameters variedRecord()
{
    auto p = sawThroughLadder (850.0, 0.4);
    p.rows[1].copies = 5;
    p.glideMode = true;
    p.filter2Vintage = true;
    p.oscillatorFilterC = { true, false, true };
    p.filter3EnvelopeInUse = true;
    p.aux2EnvelopeInUse = true;
    return p;
}
} // namespace

TEST (VoiceRecordBytes, EqualRecordsHoldEqualBytesWhateverTheMemoryHeldBefore)
{
    static const ZedudeZ1Parameters source = variedRecord();
    struct Case
    {
        const char* how;
        Build build;
    };
    const Case cases[] = {
        { "constructed with the defaults", [] (void* at) { return ::new (at) ZedudeZ1Parameters; } },
        { "copy-constructed", [] (void* at) { return ::new (at) ZedudeZ1Parameters (source); } },
        { "copy-assigned over a default record",
          [] (void* at)
          {
              auto* record = ::new (at) ZedudeZ1Parameters;
              *record = source;
              return record;
          } },
    };

    for (const auto& c : cases)
    {
        const auto builtOverAA = bytesOfRecordBuiltOver (0xAA, c.build);
        const auto builtOver55 = bytesOfRecordBuiltOver (0x55, c.build);
        const auto differing = std::mismatch (builtOverAA.begin(), builtOverAA.end(), builtOver55.begin()).first;
        EXPECT_TRUE (differing == builtOverAA.end())
            << c.how << ": byte " << (differing - builtOverAA.begin()) << " keeps what the memory held";
    }
}

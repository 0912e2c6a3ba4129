#pragma once

#include <cstdint>

namespace vornith::model
{
/** The MONO ledger's record of one key of one channel. A key is held while it
    is down or its channel's pedal keeps it; `serial` and `velocity` stay after
    release until the ledger is cleared. */
struct KeyRecord
{
    std::uint32_t keyDownCount = 0; // note-ons not yet matched by note-offs
    std::uint64_t serial = 0;       // serial of the latest note-on of the key
    float velocity = 0.0f;          // 0..1, of that note-on
    bool sustained = false;         // key up, held by the pedal

    bool isHeld() const noexcept { return keyDownCount > 0 || sustained; }
};

/** A copy of one ledger record with the key it belongs to; all zero for no key. */
struct RecordSnapshot
{
    std::uint32_t keyDownCount = 0;
    std::uint64_t serial = 0;
    float velocity = 0.0f;
    std::uint8_t channel = 0;
    std::uint8_t note = 0;
    bool sustained = false;
};
} // namespace vornith::model

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace vornith::engine
{
/** Appends one message at the end of a buffer in constant time when it is not
    earlier than `lastPosition` (the position of the last event appended);
    otherwise it is inserted in time order. Uses the reserved storage, so it
    does not allocate while the reserve lasts. */
inline void appendInTimeOrder (juce::MidiBuffer& buffer, const juce::uint8* bytes, int size, int position,
                               int& lastPosition) noexcept
{
    if (buffer.getNumEvents() > 0 && position < lastPosition)
    {
        buffer.addEvent (bytes, size, position);
        return;
    }

    const auto count = (juce::uint16) size;
    juce::uint8 header[sizeof (std::int32_t) + sizeof (juce::uint16)];
    std::memcpy (header, &position, sizeof (std::int32_t));
    std::memcpy (header + sizeof (std::int32_t), &count, sizeof (juce::uint16));
    buffer.data.addArray (static_cast<const juce::uint8*> (header), (int) sizeof (header));
    buffer.data.addArray (bytes, size);
    lastPosition = position;
}

/** Makes `destination` an exact copy of `source` without giving up its storage. */
inline void copyEvents (juce::MidiBuffer& destination, const juce::MidiBuffer& source) noexcept
{
    destination.data.clearQuick();
    destination.data.addArray (source.data);
}
} // namespace vornith::engine

#include "Midi/AppendOrderedEvent.h"

#include <algorithm>
#include <cstring>

namespace vornith::midi
{
namespace
{
/** True for a note, pressure, controller, program or pitch-wheel message whose
    length is exactly what its status byte announces. */
bool isCompleteChannelMessage (const juce::uint8* bytes, int numBytes) noexcept
{
    if (numBytes != 2 && numBytes != 3)
        return false;

    const auto status = bytes[0];
    return status >= 0x80 && status <= 0xEF
        && juce::MidiMessage::getMessageLengthFromFirstByte (status) == numBytes;
}

// The buffer's own event record: sample position, byte count, then the bytes.
constexpr int recordHeaderBytes = (int) (sizeof (juce::int32) + sizeof (juce::uint16));
} // namespace

void appendOrderedEvent (juce::MidiBuffer& buffer, const juce::MidiMessage& message,
                         int sample, int& lastSample)
{
    appendOrderedEvent (buffer, message.getRawData(), message.getRawDataSize(), sample, lastSample);
}

void appendOrderedEvent (juce::MidiBuffer& buffer, const juce::uint8* bytes, int numBytes,
                         int sample, int& lastSample)
{
    if (bytes == nullptr || numBytes <= 0)
        return;

    if (sample >= lastSample && isCompleteChannelMessage (bytes, numBytes))
    {
        juce::uint8 record[recordHeaderBytes + 3];
        juce::writeUnaligned<juce::int32> (record, (juce::int32) sample);
        juce::writeUnaligned<juce::uint16> (record + sizeof (juce::int32), (juce::uint16) numBytes);
        std::memcpy (record + recordHeaderBytes, bytes, (size_t) numBytes);

        // Array growth is ((n + n/2) & ~7) + 8 for n bytes needed, so a buffer
        // reserved in advance never reallocates here.
        buffer.data.addArray (static_cast<const juce::uint8*> (record), recordHeaderBytes + numBytes);
    }
    else
    {
        buffer.addEvent (bytes, numBytes, sample);
    }

    lastSample = std::max (lastSample, sample);
}
} // namespace vornith::midi

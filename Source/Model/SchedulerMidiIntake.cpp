/*
 * Turns raw MIDI bytes into the few message types the schedulers act on, and tells which of them
 * can only end sound. The second test reuses the decoder, so both agree on cases such as a
 * velocity-0 note-on.
 */
#include "SchedulerMidiIntake.h"

namespace vornith::model
{
namespace
{
constexpr int controllerSustain = 64;
constexpr int controllerAllSoundOff = 120;
constexpr int controllerAllNotesOff = 123;

bool isChannelStatus (int status) noexcept
{
    return status >= 0x80 && status <= 0xEF;
}
} // namespace

SchedulerMessage SchedulerMidiIntake::decode (const juce::MidiMessageMetadata& event) noexcept
{
    SchedulerMessage message;

    // Two-byte messages such as program change stop here, which keeps the reads of bytes 1 and 2
    // in bounds.
    if (event.data == nullptr || event.numBytes < 3)
        return message;

    const int status = event.data[0];

    if (! isChannelStatus (status))
        return message;

    // The low nibble is the zero-based channel: status 0x95 gives kind 0x90 and channel 6. Masking
    // the data bytes keeps note and value within 0..127.
    const int kind = status & 0xF0;
    const int data1 = event.data[1] & 0x7F;
    const auto data2 = (std::uint8_t) (event.data[2] & 0x7F);

    message.channel = (status & 0x0F) + 1;
    message.note = data1;
    message.value = data2;

    if (kind == 0x90)
    {
        message.type = data2 != 0 ? SchedulerMessage::Type::noteOn : SchedulerMessage::Type::noteOff;
    }
    else if (kind == 0x80)
    {
        message.type = SchedulerMessage::Type::noteOff;
    }
    else if (kind == 0xB0)
    {
        // Other controllers stay ignored, although channel, note (here the controller number) and
        // value are already filled in.
        if (data1 == controllerSustain)
            message.type = SchedulerMessage::Type::sustain;
        else if (data1 == controllerAllSoundOff)
            message.type = SchedulerMessage::Type::allSoundOff;
        else if (data1 == controllerAllNotesOff)
            message.type = SchedulerMessage::Type::allNotesOff;
    }

    return message;
}

bool SchedulerMidiIntake::endsSound (const juce::MidiMessageMetadata& event) noexcept
{
    const auto message = decode (event);

    switch (message.type)
    {
        case SchedulerMessage::Type::noteOff:
        case SchedulerMessage::Type::allSoundOff:
        case SchedulerMessage::Type::allNotesOff:
            return true;
        case SchedulerMessage::Type::sustain:
            // 63 still counts as pedal up, 64 as pedal down.
            return message.value < 64; // a pedal release
        case SchedulerMessage::Type::noteOn:
        case SchedulerMessage::Type::ignored:
            break;
    }

    return false;
}
} // namespace vornith::model

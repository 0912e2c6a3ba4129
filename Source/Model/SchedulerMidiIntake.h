#pragma once

#include "SchedulerLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vornith::model
{
/** What a scheduler understands of one MIDI message. */
struct SchedulerMessage
{
    enum class Type : std::uint8_t
    {
        ignored,
        noteOn,
        noteOff,
        sustain,
        allSoundOff,
        allNotesOff
    };

    Type type = Type::ignored;
    int channel = 0;        // 1..16
    int note = 0;           // 0..127 for note messages
    std::uint8_t value = 0; // 7-bit velocity or controller value
};

/** The MIDI reading both schedulers share: which messages they act on, and
    which late messages they still honour. */
struct SchedulerMidiIntake
{
    /** Decodes note-on, note-off (a velocity-0 note-on included), sustain,
        all-sound-off and all-notes-off; everything else is ignored. */
    static SchedulerMessage decode (const juce::MidiMessageMetadata& event) noexcept;

    /** True for a message that can only silence: a note-off, a velocity-0
        note-on, all-sound-off, all-notes-off or a pedal release. Such a message
        is never dropped, even when stamped outside the call, so no note can
        be left hanging. */
    static bool endsSound (const juce::MidiMessageMetadata& event) noexcept;

    /** Walks the buffer in its order over a call of numSamples samples.
        Events inside the call and not before the previous one are applied at
        their position; every other event is counted as late, and only kept
        (clamped into the call) when it ends sound. Between events the
        scheduler advances its clock; then the buffer is emptied. */
    template <typename Advance, typename Apply>
    static void run (int numSamples, juce::MidiBuffer& midi, std::uint64_t& lateEventCount,
                     Advance&& advance, Apply&& apply) noexcept
    {
        const int n = numSamples > 0 ? numSamples : 0;
        int last = 0;

        for (const auto event : midi)
        {
            int position = event.samplePosition;

            if (position < 0 || position > n || position < last)
            {
                saturatingIncrement (lateEventCount);

                if (! endsSound (event))
                    continue;

                position = juce::jlimit (last, n, position);
            }

            advance (position - last);
            apply (event);
            last = position;
        }

        advance (n - last);
        midi.clear();
    }
};
} // namespace vornith::model

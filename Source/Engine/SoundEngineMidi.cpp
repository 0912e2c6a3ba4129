#include "Engine/SoundEngine.h"

#include "Engine/MidiAppend.h"

#include <cmath>
#include <limits>

// The block's own MIDI: host events (bounded and cleaned), then the editor's
// notes and wheels on channel 16; every later stage reads only this buffer.

namespace vornith::engine
{
namespace
{
constexpr juce::uint8 editorNoteOn = 0x9F;
constexpr juce::uint8 editorNoteOff = 0x8F;
constexpr juce::uint8 editorController = 0xBF;
constexpr juce::uint8 editorPitchBend = 0xEF;
constexpr int afterEverything = 2147483647;
constexpr int editorStagingEvents = 67; // 63 ring notes, All Sound Off, two wheels, one spare

bool isReleasingMessage (const juce::uint8* data, int size) noexcept
{
    if (size < 3)
        return false;
    const int status = data[0] & 0xF0;
    const int first = data[1] & 0x7F;
    if (status == 0x80)
        return true;
    if (status == 0x90)
        return (data[2] & 0x7F) == 0;
    if (status == 0xB0)
        return first == 120 || first == 123 || (first == 64 && (data[2] & 0x40) == 0);
    return false;
}

/** Length a host message is copied with, or 0 when it is not taken at all:
    system messages, stray data bytes and program changes never enter. */
int acceptedLength (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size <= 0)
        return 0;
    const int status = data[0];
    if (status < 0x80 || status > 0xEF || (status & 0xF0) == 0xC0)
        return 0;
    const int standard = (status & 0xF0) == 0xD0 ? 2 : 3;
    return size >= standard ? standard : 0;
}
} // namespace

void SoundEngine::prepareCombinedMidi (juce::MidiBuffer& hostMidi) noexcept
{
    combinedMidi.clear();
    performanceInput.forgetPitchBendSeen();

    // Host events first, in their own order, at most 4096 of them.
    int copied = 0;
    int lastPosition = std::numeric_limits<int>::min();
    std::uint16_t lostReleases = 0;
    for (const auto event : hostMidi)
    {
        const int length = acceptedLength (event.data, event.numBytes);
        if (length == 0)
            continue;

        if (copied >= maximumHostEvents)
        {
            if (isReleasingMessage (event.data, length))
                lostReleases = (std::uint16_t) (lostReleases | (1u << (event.data[0] & 0x0F)));
            continue;
        }

        appendInTimeOrder (combinedMidi, event.data, length, event.samplePosition, lastPosition);
        ++copied;
        if ((event.data[0] & 0xF0) == 0xE0)
            performanceInput.notePitchBendSeen();
    }
    hostMidi.clear();

    // The editor's notes and wheels, all at sample 0, after the host's events
    // at sample 0 and before every later one.
    std::array<std::array<juce::uint8, 3>, editorStagingEvents> staged {};
    int stagedCount = 0;
    const auto stage = [&staged, &stagedCount] (juce::uint8 a, juce::uint8 b, juce::uint8 c) noexcept
    {
        if (stagedCount < editorStagingEvents)
            staged[(size_t) stagedCount++] = { a, b, c };
    };

    uiNotes.drain ([&stage] (const PendingUiMidiEvent& e) noexcept
    {
        if ((e.flags & 1u) != 0)
            stage (editorNoteOn, (juce::uint8) (e.note & 0x7F), (juce::uint8) (e.velocity & 0x7F));
        else
            stage (editorNoteOff, (juce::uint8) (e.note & 0x7F), 0);
    });
    if (uiNotes.takeAllSoundOffRequest())
        stage (editorController, 120, 0);
    const auto pitchWord = uiNotes.takePitchWheel();
    const auto modWord = uiNotes.takeModWheel();
    if (pitchWord >= 0)
    {
        stage (editorPitchBend, (juce::uint8) (pitchWord & 0x7F), (juce::uint8) ((pitchWord >> 7) & 0x7F));
        performanceInput.notePitchBendSeen();
    }
    if (modWord >= 0)
        stage (editorController, 1, (juce::uint8) (modWord & 0x7F));

    // A MidiBuffer keeps events of equal time in insertion order, so events
    // added at 0 land after the host's events at 0 or before, and before the
    // first later one.
    for (int i = 0; i < stagedCount; ++i)
        combinedMidi.addEvent (staged[(size_t) i].data(), 3, 0);

    // A channel that lost a note-off, pedal-up or all-off to the cap gets an
    // All Sound Off after everything else, so no note can be left hanging.
    for (int channel = 0; channel < 16; ++channel)
        if ((lostReleases >> channel) & 1u)
        {
            const juce::uint8 allSoundOff[] = { (juce::uint8) (0xB0 | channel), 120, 0 };
            appendInTimeOrder (combinedMidi, allSoundOff, 3, afterEverything, lastPosition);
        }
}

void SoundEngine::scheduleLfoNoteOns (int numSamples) noexcept
{
    lfoEngine.clearScheduledNoteOns();
    for (const auto event : combinedMidi)
    {
        if (event.numBytes < 3 || (event.data[0] & 0xF0) != 0x90 || (event.data[2] & 0x7F) == 0)
            continue;
        if (event.samplePosition >= 0 && event.samplePosition <= numSamples)
            lfoEngine.scheduleNoteOn ((std::size_t) event.samplePosition);
    }
}

void SoundEngine::consumeModulationMidi (int upToSample) noexcept
{
    consumePhraseBends (upToSample);
    const auto end = combinedMidi.cend();
    while (modulationMidiCursor != end)
    {
        const auto event = *modulationMidiCursor;
        if (event.samplePosition > upToSample)
            break;
        ++modulationMidiCursor;
        if (event.samplePosition >= 0 && event.data != nullptr && event.numBytes >= 2)
            performanceInput.applyPerformanceMessage (event);
    }
}

void SoundEngine::setUiPitchWheel (float position) noexcept
{
    performanceInput.setPitchWheelPosition (uiNotes.setPitchWheel (position));
}

void SoundEngine::setUiModWheel (float position) noexcept
{
    performanceInput.setPerformanceModWheel (uiNotes.setModWheel (position));
}
} // namespace vornith::engine

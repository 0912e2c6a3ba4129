/*
 * Compiles the current session into a phrase and writes it out as a standard MIDI file. The phrase
 * is compiled under the lock into a private copy, and everything after that works from the copy.
 * Kind 0 yields a type 1 file with a conductor track and one track per part, while kinds 1 to 4
 * yield a type 0 file whose single track merges tempo, signatures, notes and controllers of all
 * parts or of one. Saved state is exported through a temporary controller.
 */
#include "OneNote/Controller.h"

#include "engine/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vornith::onenote
{
namespace
{
constexpr int ticksPerQuarterNote = 960;

/** Sharps (positive) or flats (negative) of the major key on each tonic, C first. */
constexpr int keySignatureOfMajorTonic[] { 0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5 };

// Gives microseconds per quarter note, truncated: 140 bpm becomes 428571. A tempo that is not
// finite or lies outside 20 to 400 falls back to 500000, which is 120 bpm.
int tempoMicroseconds (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm < 20.0 || bpm > 400.0)
        return 500000;
    return (int) (60000000.0 / bpm);
}

/** What the export needs of the phrase, taken under the controller's lock. */
struct ExportSource
{
    std::unique_ptr<Controller::Prepared> prepared;   // large: never on a worker thread's stack
    int root = 60;
};

void addConductorEvents (juce::MidiMessageSequence& conductor, const Controller::Prepared& p, int root, double bpm)
{
    conductor.addEvent (juce::MidiMessage::tempoMetaEvent (tempoMicroseconds (bpm)));
    conductor.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4));

    // Resolved keys run in pairs per tonic, odd for major and even for minor. Key 20 gives tonic
    // 19 / 2 = 9 (A) and minor; adding 3 reaches its relative major, C, at index 0, so no sharps
    // or flats. A performance phrase takes its tonic from the root instead.
    const int tonic = p.performance ? root % 12 : (p.resolvedKey - 1) / 2;
    const bool minor = (p.resolvedKey % 2) == 0;
    const int sharpsOrFlats = keySignatureOfMajorTonic[(tonic + (minor ? 3 : 0)) % 12];
    conductor.addEvent (juce::MidiMessage::keySignatureMetaEvent (sharpsOrFlats, minor));
}

/** One part's notes and controllers at the export root. Notes the root would push outside
    the MIDI note range are left out. */
void addPartEvents (juce::MidiMessageSequence& sequence, const Controller::Prepared& p, int part, int root)
{
    const int channel = part + 1;
    for (int n = 0; n < std::clamp (p.noteCount, 0, maxPreparedNotes); ++n)
    {
        const auto& note = p.notes[n];
        const int number = root + note.pitch;
        if (note.part != part || number < 0 || number > 127)
            continue;
        // Velocity stays at 1 or more because a note-on with velocity 0 means note-off in MIDI.
        sequence.addEvent (juce::MidiMessage::noteOn (channel, number, (juce::uint8) std::clamp (note.velocity, 1, 127))
                               .withTimeStamp (note.start));
        sequence.addEvent (juce::MidiMessage::noteOff (channel, number).withTimeStamp (note.start + note.length));
    }

    for (int e = 0; e < std::clamp (p.eventCount, 0, maxPreparedEvents); ++e)
    {
        const auto& event = p.events[e];
        // Negative kinds are notes, which the loop above takes from the notes array.
        if (event.part != part || event.kind < 0)
            continue;
        if (event.kind == 128)
            sequence.addEvent (juce::MidiMessage::pitchWheel (channel, std::clamp (event.value, 0, 16383)).withTimeStamp (event.tick));
        else if (event.kind < 128)
            sequence.addEvent (juce::MidiMessage::controllerEvent (channel, event.kind, std::clamp (event.value, 0, 127))
                                   .withTimeStamp (event.tick));
    }
}

/** End-of-Track goes at the loop's end, or later if some event lies beyond it: nothing may
    follow it in a track. */
void addEndOfTrack (juce::MidiMessageSequence& sequence, int loopTicks)
{
    sequence.addEvent (juce::MidiMessage::endOfTrack().withTimeStamp (std::max ((double) loopTicks, sequence.getEndTime())));
}
} // namespace

bool Controller::exportMidi (const juce::File& file, double bpm, bool overwrite, MidiExport kind) const
{
    const int kindNumber = static_cast<int> (kind);
    if (kindNumber < 0 || kindNumber > 4 || (! overwrite && file.exists()))
        return false;

    ExportSource source;
    source.prepared = std::make_unique<Prepared>();
    {
        const std::lock_guard lock (mutex);
        try
        {
            prepareSession (session, *source.prepared, presetConversion);
        }
        catch (const std::exception&)
        {
            return false;
        }
        const auto& p = *source.prepared;
        const int played = playedRoot();
        // Outside performance mode the tonic is placed in the played octave: with tonic 9 and
        // played root 64, 9 + 60 = 69 goes on to fit.
        const int root = p.performance ? played : std::clamp ((p.resolvedKey - 1) / 2 + (played / 12) * 12, 0, 127);
        source.root = fit (p, root);
    }

    const auto& p = *source.prepared;
    juce::MidiMessageSequence conductor;
    addConductorEvents (conductor, p, source.root, bpm);
    if (kindNumber >= 1)
    {
        const juce::String name = kindNumber == 1 ? juce::String ("QUARMELO All Layers")
                                                  : juce::String ("QUARMELO ") + partName (kindNumber - 2);
        conductor.addEvent (juce::MidiMessage::textMetaEvent (3, name));
    }

    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (ticksPerQuarterNote);
    if (kindNumber == 0)
        midiFile.addTrack (conductor);

    const int mood = Catalogue::addressAt (p.index).mood;
    for (int part = 0; part < 3; ++part)
    {
        if (kindNumber >= 2 && part != kindNumber - 2)
            continue;

        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::textMetaEvent (3, juce::String (moodName (mood)) + " " + partName (part)));
        if (! p.mute[part])
            addPartEvents (track, p, part, source.root);

        if (kindNumber == 0)
        {
            addEndOfTrack (track, p.loopTicks);
            midiFile.addTrack (track);
            continue;
        }
        // Starts at 1 to leave out the part's track name, as the merged track already carries its
        // own.
        for (int i = 1; i < track.getNumEvents(); ++i)
        {
            auto message = track.getEventPointer (i)->message;
            // Meta events report channel 0 and are left alone; the rest move to channel 1, so all
            // layers share one channel.
            if (kindNumber == 1 && message.getChannel() > 0)
                message.setChannel (1);
            conductor.addEvent (message);
        }
    }

    if (kindNumber >= 1)
    {
        // Added after the parts are merged, so that the end does not come before their last event.
        addEndOfTrack (conductor, p.loopTicks);
        midiFile.addTrack (conductor);
    }

    // The file is built in memory first, so a failed write here leaves the target file as it was.
    juce::MemoryOutputStream stream;
    if (! midiFile.writeTo (stream, kindNumber == 0 ? 1 : 0))
        return false;
    return file.replaceWithData (stream.getData(), stream.getDataSize());
}

bool Controller::exportStateMidi (const juce::String& state, const juce::File& file, double bpm, bool overwrite,
                                  MidiExport kind)
{
    auto controller = std::make_unique<Controller> (1);
    if (! controller->restoreState (state))
        return false;
    return controller->exportMidi (file, bpm, overwrite, kind);
}
} // namespace vornith::onenote

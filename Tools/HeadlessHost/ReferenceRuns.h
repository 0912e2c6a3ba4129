#pragma once

// The reference patches as the benchmarks and the output identity test play
// them: a patch, what may be added on top of it, the eight held notes and the
// blocks that follow. Kept in one place so that what is measured and what is
// pinned bit for bit are the same runs.

#include "HostSession.h"
#include "PatchSettings.h"

#include <memory>

namespace quarmelo::host
{
/** A reference patch and its additions, written "worst+modulation+age+performance". */
struct ReferenceRun
{
    juce::String patch;       // simple, heavy, worst or default
    bool modulation = false;  // every matrix row in use and three LFOs moving
    bool age = false;         // the master's wear colour
    bool performance = false; // a mod wheel, channel pressure and pitch bend moving every few blocks
};

/** Reads "patch[+modulation][+age][+performance]"; false on an unknown addition
    (the patch name itself is checked when the run is loaded). */
bool parseReferenceRun (const juce::String& text, ReferenceRun& run);

/** Every matrix row in use, sources of every kind, mostly per-voice slow and
    fast targets and a few effect targets; three LFOs of different shapes. */
PatchSettings fullModulation();

/** What the run's additions set on top of its reference patch. */
PatchSettings referenceRunAdditions (const ReferenceRun& run);

/** Applies the reference patch `name` to a loaded instance, then `extra` on
    top, as automation from a DAW would; false with `error` set when the patch
    is unknown or a value is refused. */
bool applyReferencePatch (HostSession& session, const juce::String& name, const PatchSettings& extra,
                          juce::String& error);

/** Loads `bundle` and applies the reference patch `name`, then `extra` on top;
    null with `error` set when the bundle does not load, the patch is unknown
    or a value is refused. */
std::unique_ptr<HostSession> loadWithReferencePatch (const juce::File& bundle, const juce::String& name,
                                                     const PatchSettings& extra, double sampleRate, int blockSize,
                                                     juce::String& error);

/** The performance MIDI of block `index`: a wheel, pressure and bend that move
    every few blocks and settle in between. */
void addPerformanceEvents (juce::MidiBuffer& midi, int index);

/** Plays block `index` after the held notes' start into `buffer` (the
    performance MIDI with it when asked) and moves the transport on. `midi` is
    scratch space, emptied first. */
void playReferenceBlock (HostSession& session, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int index,
                         bool performance);
} // namespace quarmelo::host

/*
 * Sets up a processor for modulation tests and drives it with routes, LFO settings and MIDI. The
 * constructor clears the routing and switches the effects off before it prepares playback, so the
 * first block already starts from that state. Tests then add routes and call play, which renders
 * block by block.
 */
#include "ModulationRig.h"

#include "State/Parameters/ParameterTables.h"

namespace quarmelo::test
{
// With prepare false the caller can still set parameters and must call prepareToPlay itself before
// rendering.
ModulationRig::ModulationRig (bool lightCpu, bool prepare)
{
    p->setLightCpuRequested (lightCpu);
    clearRoutes();
    p.switchEffectsOff();
    if (prepare)
        p->prepareToPlay (48000.0, 512);
}

std::string ModulationRig::slotId (int slot, const char* field)
{
    // Slots count from 0 but ids from 01, always with two digits: slot 0 with ".depth" gives
    // "matrix01.depth", slot 23 gives "matrix24.depth". The field brings its own dot.
    const int n = slot + 1;
    return std::string ("matrix") + (char) ('0' + n / 10) + (char) ('0' + n % 10) + field;
}

void ModulationRig::clearRoutes()
{
    // Source and destination are each spread over several parameters, so clearing only ".source"
    // and ".dest" could leave a choice standing in another layer.
    for (int slot = 0; slot < 24; ++slot)
        for (const auto* field : { ".source", ".source.filterB", ".source.extended046", ".dest", ".dest.extended",
                                   ".dest.filter3", ".dest.semitone", ".dest.modulator", ".dest.aftertouch", ".depth",
                                   ".mode" })
            p.set (slotId (slot, field), 0.0f);
    for (int n = 1; n <= 3; ++n)
    {
        const auto prefix = "lfo" + std::to_string (n);
        p.set (prefix + ".depth", 0.0f);
        p.set (prefix + ".shape.editable", 0.0f);
        p.set (prefix + ".sync", 0.0f);
        p.set (prefix + ".phase.mode", 0.0f);
        p.set (prefix + ".pitch.snap", 0.0f);
        for (const auto* layer : { ".dest", ".dest.extended", ".dest.filter3", ".dest.semitone", ".dest.modulator",
                                   ".dest.aftertouch" })
            p.set (prefix + layer, 0.0f);
    }
}

void ModulationRig::route (int slot, int source, int destination, float depth, bool bipolar)
{
    // Through the editor's model: the host parameters feed the audio thread's cells.
    p->setRouting (slot, { source, destination, depth, bipolar });
}

void ModulationRig::lfo (int n, float rateHz, float depth, int destination, int shape)
{
    // Here n counts from 0, unlike the loop in clearRoutes, so 0 addresses "lfo1".
    const auto prefix = "lfo" + std::to_string (n + 1);
    p.set (prefix + ".rate", rateHz);
    p.set (prefix + ".depth", depth);
    p.set (prefix + ".shape", (float) shape);
    p->writeLfoDestinationSelection ((std::size_t) n, destination);
}

void ModulationRig::play (juce::MidiBuffer first, int blocks)
{
    for (int b = 0; b < blocks; ++b)
    {
        // A fresh buffer for each block keeps the first block's events from sounding again.
        juce::MidiBuffer midi;
        if (b == 0)
            midi = first;
        p.renderBlock (midi, 512);
    }
}

int controlIndexOf (const std::string& id)
{
    for (int c = 0; c < VornithAudioProcessor::numControls; ++c)
        if (vornith::state::parameterIds[(size_t) c] == id)
            return c;
    // Callers must check for -1 before using the result as an index.
    return -1;
}

float plainValue (VornithAudioProcessor& p, const std::string& id)
{
    auto* cell = p.rawValueForId (id);
    return cell != nullptr ? cell->load() : 0.0f;
}
} // namespace quarmelo::test

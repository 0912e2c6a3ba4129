#pragma once

#include "ProcessorHarness.h"

#include <string>

namespace quarmelo::test
{
/** A prepared processor (48 kHz, 512-sample blocks, effects off) with every
    matrix row and LFO depth cleared, so a test sets exactly the routes it
    means. Parameter writes go straight to the value cells the audio thread
    reads. */
struct ModulationRig
{
    ProcessorHarness p;

    explicit ModulationRig (bool lightCpu = false, bool prepare = true);

    static std::string slotId (int slot, const char* field);
    void clearRoutes();
    /** Writes one matrix row through its parameters' value cells. */
    void route (int slot, int source, int destination, float depth, bool bipolar = false);
    void lfo (int lfo, float rateHz, float depth, int destination, int shape = 0);
    /** Renders `blocks` blocks of 512 samples with the MIDI in the first block. */
    void play (juce::MidiBuffer first, int blocks = 1);
    void play (int blocks = 1) { play (juce::MidiBuffer {}, blocks); }
};

/** Plain value of a parameter through its host face (0 when missing). */
float plainValue (VornithAudioProcessor& p, const std::string& id);
int controlIndexOf (const std::string& id);
} // namespace quarmelo::test

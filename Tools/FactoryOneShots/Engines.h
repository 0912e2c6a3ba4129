#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quarmelo::factory
{
/** The synthesis methods the factory sounds are made with. */
enum class Engine
{
    subBass,     // sine body, pitch drop at the attack, a little drive
    analogBass,  // saw or pulse through a resonant low-pass with its envelope
    fm,          // two-operator FM with a decaying index (FM bass, EP, bells)
    plucked,     // Karplus-Strong string
    bell,        // inharmonic partials, each with its own decay
    mallet,      // few inharmonic partials, short decays (marimba, kalimba)
    organ,       // drawbar additive with percussion and chorus
    pad,         // detuned saws, slow attack, low-pass
    strings,     // detuned saws with vibrato and bow noise
    brass,       // saw with opening filter and delayed vibrato
    reed,        // pulse with breath noise and a formant band-pass
    flute,       // near-sine with breath noise and vibrato
    lead,        // saw/pulse lead with detune and vibrato
    stab         // saw and pulse with a fast filter envelope
};

struct Recipe
{
    const char* category;
    const char* name;
    const char* file;
    Engine engine;
    int rootNote;
    double seconds;
    /** Engine parameters, each engine reads what it needs; see Engines.cpp. */
    std::array<double, 6> p;
};

/** Renders a recipe at its root note; the seed makes the noise differ. */
std::vector<double> render (const Recipe& recipe, std::uint64_t seed);
} // namespace quarmelo::factory

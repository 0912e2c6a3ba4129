#pragma once

// The three reference patches the voice engine is measured with. The
// benchmark renders them for speed; the voice tests pin their output bits so
// that speed work cannot change the sound.

#include "DSP/ZedudeZ1Voice.h"

#include <array>

namespace quarmelo::reference
{
using vornith::dsp::ZedudeZ1Parameters;

constexpr double sampleRate = 48000.0;
constexpr std::size_t blockSize = 256;
constexpr std::array<int, 8> heldNotes { 48, 52, 55, 60, 64, 67, 72, 76 };

inline ZedudeZ1Parameters heldEnvelopes (ZedudeZ1Parameters p)
{
    p.ampEnvelope = { 0.01f, 0.3f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f };
    p.filterEnvelope = { 0.01f, 0.4f, 0.5f, 0.3f, 0.0f, 0.0f, 0.0f };
    return p;
}

/** One saw row, one copy, ladder low-pass at 1 kHz with some resonance. */
inline ZedudeZ1Parameters simplePatch()
{
    ZedudeZ1Parameters p;
    p.rows[0].type = 1;
    p.rows[0].level = 0.8;
    p.rows[1].level = 0.0;
    p.rows[2].level = 0.0;
    p.filterFrequency = 1000.0;
    p.filterResonance = 0.4;
    return heldEnvelopes (p);
}

/** Three saw rows of eight unison copies each through one ladder path. */
inline ZedudeZ1Parameters matchedHeavyPatch()
{
    ZedudeZ1Parameters p;
    for (auto& row : p.rows)
    {
        row.type = 1;
        row.copies = 8;
        row.unison = 0.6;
        row.spread = 25.0;
        row.level = 0.6;
    }
    p.rows[1].octave = -1;
    p.filterFrequency = 2000.0;
    p.filterResonance = 0.3;
    return heldEnvelopes (p);
}

/** Three rows of eight copies through all three filter paths: a Polivoks
    low-pass (the voice's 4x internal rate), a resonant ladder, and the utility
    filter; rows panned apart so every pair runs both channels, drift on, the
    filter envelope moving the cutoffs. */
inline ZedudeZ1Parameters worstPatch()
{
    ZedudeZ1Parameters p = matchedHeavyPatch();
    p.rows[0].pan = -0.6;
    p.rows[1].pan = 0.6;
    p.rows[2].pan = 0.2;
    p.rows[2].type = 3;
    p.drift = 0.5;
    p.filterModel = 1;
    p.filterFrequency = 1500.0;
    p.filterResonance = 0.6;
    p.filterDrive = 6.0;
    p.filterEnvAmount = 40.0;
    p.filter2Frequency = 900.0;
    p.filter2Resonance = 0.7;
    p.filter2Drive = 3.0;
    p.filter2EnvAmount = 30.0;
    p.filter3Mode = 5;
    p.filter3Frequency = 300.0;
    p.filter3Resonance = 0.4;
    p.setEnvSources ({ 1, 1, 1 });
    p.oscillatorFilterB = { 0, 1, 0 };
    p.oscillatorFilterC = { false, false, true };
    return heldEnvelopes (p);
}
} // namespace quarmelo::reference

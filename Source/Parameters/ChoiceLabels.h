#pragma once

#include <array>
#include <span>
#include <string_view>

/** The label lists of the choice parameters. The stored value of a choice is the
    index into its list, so the order of every list is fixed for good; the labels
    are what hosts show in automation lanes. */
namespace vornith::parameters::labels
{

using List = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 8> waveform {
    "Triangle", "Saw", "Square 50%", "Wide ~29%", "Narrow ~15%", "White Noise", "Pink Noise", "Sine"
};

inline constexpr std::array<std::string_view, 6> lfoShape { "SINE", "TRI", "SAW", "RAMP", "SQUARE", "S&H" };

inline constexpr std::array<std::string_view, 7> fluxShape { "SINE", "TRI", "SAW", "RAMP", "SQUARE", "S&H", "SMOOTH" };

inline constexpr std::array<std::string_view, 8> tempoDivision { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1" };

// Stored projects hold the index, so the order stays as it is: "1/32" is index 4, not 0.
inline constexpr std::array<std::string_view, 20> delayDivision {
    "1/16", "1/8", "1/4", "1/2", "1/32", "1/1", "2/1", "4/1",
    "1/32T", "1/32D", "1/16T", "1/16D", "1/8T", "1/8D", "1/4T", "1/4D",
    "1/2T", "1/2D", "1/1T", "1/1D"
};

inline constexpr std::array<std::string_view, 22> reverbMode {
    "GRAND HALL", "GLASS HALL", "STEEL PLATE", "STUDIO ROOM", "WOOD CHAMBER", "DRIFT SPACE",
    "ENSEMBLE", "AIR", "REFUGE", "DUST HALL", "RUST PLATE", "SILK PLATE", "VELVET ROOM",
    "SOFT DRIFT", "GATED", "STORM HALL", "SWIRL CHAMBER", "ORBIT", "VAULT", "ATRIUM",
    "RETRO CHAMBER", "RETRO HALL"
};

inline constexpr std::array<std::string_view, 15> modulationSource {
    "NONE", "LFO 1", "LFO 2", "ENV 1", "ENV 2", "ENV 3", "VELOCITY", "KEYTRACK", "MOD WHEEL",
    "AFTERTOUCH", "RANDOM", "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4"
};

// Destinations 0 to 60 of the modulation destination table, in its order.
inline constexpr std::array<std::string_view, 61> modulationDestination {
    "CUTOFF", "RESONANCE", "DRIVE", "PITCH", "PAN", "AMP", "OSC DRIFT",
    "OSC1 LEVEL", "OSC2 LEVEL", "OSC3 LEVEL", "OSC1 FINE", "OSC2 FINE", "OSC3 FINE",
    "ENV AMT", "DELAY TIME", "DELAY FEEDBACK", "DELAY MIX", "DELAY DRIFT",
    "REVERB MIX", "REVERB DECAY", "REVERB DRIFT", "SAT DRIVE", "SAT TONE",
    "LOFI DRIFT", "LOFI MIX", "MOD RATE", "MOD DEPTH", "MOD MIX", "MOD TIME", "MOD FEEDBACK",
    "REVERB SIZE", "REVERB TONE", "REVERB DAMP", "REVERB PREDELAY", "SAT MIX", "SAT OUTPUT",
    "LOFI RATE", "LOFI SPREAD", "LOFI COLOR", "DELAY RATE", "DELAY COLOR", "FLUX DRIVE",
    "MASTER", "OSC1 PAN", "OSC2 PAN", "OSC3 PAN", "OSC1 UNISON", "OSC2 UNISON", "OSC3 UNISON",
    "OSC1 SPREAD", "OSC2 SPREAD", "OSC3 SPREAD", "DRIFT RATE", "GLIDE",
    "OSC1 GLIDE", "OSC2 GLIDE", "OSC3 GLIDE", "F2 CUTOFF", "F2 RES", "F2 DRIVE", "F2 ENV AMT"
};

inline constexpr std::array<std::string_view, 10> wavetable {
    "Sine / Triangle", "Triangle / Saw", "Saw / Square", "Square / Hollow", "Warm Sub",
    "Rounded Saw", "Pulse Width", "Dual Saw", "Acid Sweep", "Soft Square"
};

inline constexpr std::array<std::string_view, 10> utilityFilterMode {
    "LP 6", "LP 12", "LP 24", "HP 6", "HP 12", "HP 24", "BP 2-pole", "BP 4-pole", "Notch 2-pole", "Notch 4-pole"
};

inline constexpr std::array<std::string_view, 6> envelopeSource {
    "OFF", "FILTER ENV 1", "FILTER ENV 2", "FILTER ENV 3", "ENV1", "ENV2"
};

// Index 0 is the link to filter 1 that states from before filter 2 had its own
// envelope meant; the others are the envelope sources one place later.
inline constexpr std::array<std::string_view, 7> filter2EnvelopeSource {
    "LINK FILTER 1 (legacy)", "OFF", "FILTER ENV 1", "FILTER ENV 2", "FILTER ENV 3", "ENV1", "ENV2"
};

inline constexpr std::array<std::string_view, 3> pitchSnap { "Off", "Semitone", "Octave" };
inline constexpr std::array<std::string_view, 2> oscillatorMode { "Analog", "Wavetable" };

// Layers that extend a base destination (or source) beyond its 61 (15) labels;
// index 0 leaves the layer unused.
inline constexpr std::array<std::string_view, 4> wavetablePositionLayer {
    "Legacy route", "OSC1 WT POS", "OSC2 WT POS", "OSC3 WT POS"
};

inline constexpr std::array<std::string_view, 5> filter3Layer {
    "Legacy route", "F3 CUTOFF", "F3 RES", "F3 DRIVE", "F3 ENV AMT"
};

inline constexpr std::array<std::string_view, 4> semitoneLayer {
    "Legacy route", "OSC1 SEMITONE", "OSC2 SEMITONE", "OSC3 SEMITONE"
};

// Destinations 71 to 108 of the modulation destination table, in its order.
inline constexpr std::array<std::string_view, 39> modulatorLayer {
    "Legacy route",
    "LFO 1 RATE", "LFO 1 DEPTH", "LFO 2 RATE", "LFO 2 DEPTH", "LFO 3 RATE", "LFO 3 DEPTH",
    "AMP ENV ATTACK", "AMP ENV DECAY", "AMP ENV SUSTAIN", "AMP ENV RELEASE",
    "FILTER ENV 1 ATTACK", "FILTER ENV 1 DECAY", "FILTER ENV 1 SUSTAIN", "FILTER ENV 1 RELEASE",
    "FILTER ENV 2 ATTACK", "FILTER ENV 2 DECAY", "FILTER ENV 2 SUSTAIN", "FILTER ENV 2 RELEASE",
    "FILTER ENV 3 ATTACK", "FILTER ENV 3 DECAY", "FILTER ENV 3 SUSTAIN", "FILTER ENV 3 RELEASE",
    "ENV1 ATTACK", "ENV1 DECAY", "ENV1 SUSTAIN", "ENV1 RELEASE",
    "ENV2 ATTACK", "ENV2 DECAY", "ENV2 SUSTAIN", "ENV2 RELEASE",
    "ARP FREE RATE", "OSC1 OCTAVE", "OSC2 OCTAVE", "OSC3 OCTAVE",
    "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4"
};

inline constexpr std::array<std::string_view, 4> sourceLayer { "Legacy source", "ENV2", "LFO 3", "FILTER ENV 3" };

// Two-label lists.
inline constexpr std::array<std::string_view, 2> delaySync { "Free", "Sync" };
inline constexpr std::array<std::string_view, 2> freeSync { "FREE", "SYNC" };
inline constexpr std::array<std::string_view, 2> voiceMode { "MONO", "POLY" };
inline constexpr std::array<std::string_view, 2> saturationType { "TAPE", "TUBE" };
inline constexpr std::array<std::string_view, 2> modulationType { "FLUX", "PHASER" };
inline constexpr std::array<std::string_view, 2> fluxRange { "FLANGE", "CHORUS" };
inline constexpr std::array<std::string_view, 2> fluxStereo { "INVERT", "QUAD" };
inline constexpr std::array<std::string_view, 2> matrixMode { "UNI", "BI" };
inline constexpr std::array<std::string_view, 2> glideMode { "LINKED", "INDIVIDUAL" };
inline constexpr std::array<std::string_view, 2> oscillatorFilter { "F1", "F2" };
inline constexpr std::array<std::string_view, 2> phaseMode { "UNLOCKED", "LOCKED" };

} // namespace vornith::parameters::labels

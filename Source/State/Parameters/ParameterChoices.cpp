#include "State/Parameters/ParameterChoices.h"

namespace vornith::state::choices
{

namespace
{
    juce::StringArray legacyRouteThen (const juce::StringArray& labels)
    {
        juce::StringArray layer { "Legacy route" };
        layer.addArray (labels);
        return layer;
    }
} // namespace

juce::StringArray waveform()
{
    return { "Triangle", "Saw", "Square 50%", "Wide ~29%", "Narrow ~15%", "White Noise", "Pink Noise", "Sine" };
}

juce::StringArray lfoShape()
{
    return { "SINE", "TRI", "SAW", "RAMP", "SQUARE", "S&H" };
}

juce::StringArray fluxShape()
{
    auto shapes = lfoShape();
    shapes.add ("SMOOTH");
    return shapes;
}

juce::StringArray tempoDivision()
{
    return { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "4/1" };
}

juce::StringArray delayDivision()
{
    // Stored projects hold the index, so the order stays as it is: "1/32" is index 4, not 0.
    return { "1/16", "1/8", "1/4", "1/2", "1/32", "1/1", "2/1", "4/1",
             "1/32T", "1/32D", "1/16T", "1/16D", "1/8T", "1/8D", "1/4T", "1/4D",
             "1/2T", "1/2D", "1/1T", "1/1D" };
}

juce::StringArray reverbMode()
{
    return { "GRAND HALL", "GLASS HALL", "STEEL PLATE", "STUDIO ROOM", "WOOD CHAMBER", "DRIFT SPACE",
             "ENSEMBLE", "AIR", "REFUGE", "DUST HALL", "RUST PLATE", "SILK PLATE", "VELVET ROOM",
             "SOFT DRIFT", "GATED", "STORM HALL", "SWIRL CHAMBER", "ORBIT", "VAULT", "ATRIUM",
             "RETRO CHAMBER", "RETRO HALL" };
}

juce::StringArray modulationSource()
{
    return { "NONE", "LFO 1", "LFO 2", "ENV 1", "ENV 2", "ENV 3", "VELOCITY", "KEYTRACK", "MOD WHEEL",
             "AFTERTOUCH", "RANDOM", "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" };
}

juce::StringArray modulationDestination()
{
    // Destinations 0 to 60 of the modulation destination table, in its order.
    return { "CUTOFF", "RESONANCE", "DRIVE", "PITCH", "PAN", "AMP", "OSC DRIFT",
             "OSC1 LEVEL", "OSC2 LEVEL", "OSC3 LEVEL", "OSC1 FINE", "OSC2 FINE", "OSC3 FINE",
             "ENV AMT", "DELAY TIME", "DELAY FEEDBACK", "DELAY MIX", "DELAY DRIFT",
             "REVERB MIX", "REVERB DECAY", "REVERB DRIFT", "SAT DRIVE", "SAT TONE",
             "LOFI DRIFT", "LOFI MIX", "MOD RATE", "MOD DEPTH", "MOD MIX", "MOD TIME", "MOD FEEDBACK",
             "REVERB SIZE", "REVERB TONE", "REVERB DAMP", "REVERB PREDELAY", "SAT MIX", "SAT OUTPUT",
             "LOFI RATE", "LOFI SPREAD", "LOFI COLOR", "DELAY RATE", "DELAY COLOR", "FLUX DRIVE",
             "MASTER", "OSC1 PAN", "OSC2 PAN", "OSC3 PAN", "OSC1 UNISON", "OSC2 UNISON", "OSC3 UNISON",
             "OSC1 SPREAD", "OSC2 SPREAD", "OSC3 SPREAD", "DRIFT RATE", "GLIDE",
             "OSC1 GLIDE", "OSC2 GLIDE", "OSC3 GLIDE", "F2 CUTOFF", "F2 RES", "F2 DRIVE", "F2 ENV AMT" };
}

juce::StringArray wavetable()
{
    return { "Sine / Triangle", "Triangle / Saw", "Saw / Square", "Square / Hollow", "Warm Sub",
             "Rounded Saw", "Pulse Width", "Dual Saw", "Acid Sweep", "Soft Square" };
}

juce::StringArray utilityFilterMode()
{
    return { "LP 6", "LP 12", "LP 24", "HP 6", "HP 12", "HP 24",
             "BP 2-pole", "BP 4-pole", "Notch 2-pole", "Notch 4-pole" };
}

juce::StringArray envelopeSource()
{
    return { "OFF", "FILTER ENV 1", "FILTER ENV 2", "FILTER ENV 3", "ENV1", "ENV2" };
}

juce::StringArray filter2EnvelopeSource()
{
    juce::StringArray sources { "LINK FILTER 1 (legacy)" };
    sources.addArray (envelopeSource());
    return sources;
}

juce::StringArray pitchSnap()
{
    return { "Off", "Semitone", "Octave" };
}

juce::StringArray oscillatorMode()
{
    return { "Analog", "Wavetable" };
}

//==============================================================================
juce::StringArray wavetablePositionLayer()
{
    return legacyRouteThen ({ "OSC1 WT POS", "OSC2 WT POS", "OSC3 WT POS" });
}

juce::StringArray filter3Layer()
{
    return legacyRouteThen ({ "F3 CUTOFF", "F3 RES", "F3 DRIVE", "F3 ENV AMT" });
}

juce::StringArray semitoneLayer()
{
    return legacyRouteThen ({ "OSC1 SEMITONE", "OSC2 SEMITONE", "OSC3 SEMITONE" });
}

juce::StringArray modulatorLayer()
{
    // Destinations 71 to 108 of the modulation destination table, in its order.
    return legacyRouteThen ({ "LFO 1 RATE", "LFO 1 DEPTH", "LFO 2 RATE", "LFO 2 DEPTH", "LFO 3 RATE", "LFO 3 DEPTH",
                              "AMP ENV ATTACK", "AMP ENV DECAY", "AMP ENV SUSTAIN", "AMP ENV RELEASE",
                              "FILTER ENV 1 ATTACK", "FILTER ENV 1 DECAY", "FILTER ENV 1 SUSTAIN", "FILTER ENV 1 RELEASE",
                              "FILTER ENV 2 ATTACK", "FILTER ENV 2 DECAY", "FILTER ENV 2 SUSTAIN", "FILTER ENV 2 RELEASE",
                              "FILTER ENV 3 ATTACK", "FILTER ENV 3 DECAY", "FILTER ENV 3 SUSTAIN", "FILTER ENV 3 RELEASE",
                              "ENV1 ATTACK", "ENV1 DECAY", "ENV1 SUSTAIN", "ENV1 RELEASE",
                              "ENV2 ATTACK", "ENV2 DECAY", "ENV2 SUSTAIN", "ENV2 RELEASE",
                              "ARP FREE RATE", "OSC1 OCTAVE", "OSC2 OCTAVE", "OSC3 OCTAVE",
                              "MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4" });
}

juce::StringArray sourceLayer()
{
    return { "Legacy source", "ENV2", "LFO 3", "FILTER ENV 3" };
}

//==============================================================================
juce::StringArray delaySync()        { return { "Free", "Sync" }; }
juce::StringArray freeSync()         { return { "FREE", "SYNC" }; }
juce::StringArray voiceMode()        { return { "MONO", "POLY" }; }
juce::StringArray saturationType()   { return { "TAPE", "TUBE" }; }
juce::StringArray modulationType()   { return { "FLUX", "PHASER" }; }
juce::StringArray fluxRange()        { return { "FLANGE", "CHORUS" }; }
juce::StringArray fluxStereo()       { return { "INVERT", "QUAD" }; }
juce::StringArray matrixMode()       { return { "UNI", "BI" }; }
juce::StringArray glideMode()        { return { "LINKED", "INDIVIDUAL" }; }
juce::StringArray oscillatorFilter() { return { "F1", "F2" }; }
juce::StringArray phaseMode()        { return { "UNLOCKED", "LOCKED" }; }

} // namespace vornith::state::choices

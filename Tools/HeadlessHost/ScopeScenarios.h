#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** The synth page's output scope in one of its three views ("waveform",
    "lissajous", "ribbon") while a C major chord is held; false when the
    scope's area stays blank. */
bool showScopeWithChord (EditorSession& editor, const juce::String& view, juce::String& failure);

/** The synth page's three oscillator previews (a sine, a wavetable half-way
    through its morph, a one-shot lane without a sample) while a chord is held. */
bool showOscillatorPreviews (EditorSession& editor, juce::String& failure);
} // namespace quarmelo::host

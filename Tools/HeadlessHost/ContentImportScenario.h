#pragma once

#include "EditorSession.h"

namespace quarmelo::host
{
/** The folder the content import scenario takes its packages from:
    QUARMELO_SCENARIO_PACKAGES, which the caller fills with a bank
    ("*.quarmelolibrary"), a loose WAV ("*.wav") and a package of one
    expansion skin ("*.quarmeloskin"). */
juce::File scenarioPackagesFolder();

/** The editor's content import as a user drives it, on a user folder of the
    run's own: the bank dropped on the window, reviewed
    (content-import-review) and imported, its presets found in the preset
    browser and one loaded; the loose WAV dropped, the audio kind question
    (content-import-audio-kind) closed; then, under the silver console, the
    skin package dropped and imported, and the synth page waited for until
    it shows the new skin, which is the saved choice (content-import-done). */
bool importContentThroughTheEditor (EditorSession& editor, juce::String& failure);

/** Every file of QUARMELO_SCENARIO_PACKAGES, damaged or hostile, dropped on
    the window of a fresh instance in name order: each is reviewed and
    refused, so the card stays with its refusal, Import installs nothing and
    the user folder stays as it was; Cancel closes the card. That the host
    lives to the end is the point. */
bool refuseCraftedContentThroughTheEditor (EditorSession& editor, juce::String& failure);
} // namespace quarmelo::host

#pragma once

#include "HostSession.h"

#include <string>
#include <utility>
#include <vector>

namespace quarmelo::host
{
/** Parameter values in the instrument's own terms: parameter id and plain value. */
using PatchSettings = std::vector<std::pair<std::string, float>>;

/** Sets each value on the hosted instance, as automation from a DAW would.
    Plain values are turned into the normalised values the host sends through
    the instrument's parameter layout; false names the first unknown id. */
bool applyPatch (HostSession& session, const PatchSettings& settings, juce::String& error);

/** The reference patches the engine is measured with: "simple", "heavy",
    "worst" and "default" (the instrument's default sound). */
PatchSettings referencePatch (const juce::String& name, bool& known);

/** Eight notes the reference patches are played with. */
std::vector<int> referenceHeldNotes();

/** Presses the reference notes and plays `blocks` blocks into `buffer`, so a
    measurement starts with every voice sounding. */
void holdReferenceNotes (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blocks);
} // namespace quarmelo::host

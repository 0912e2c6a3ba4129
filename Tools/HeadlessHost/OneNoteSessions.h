#pragma once

#include "HostSession.h"

#include <vector>

namespace quarmelo::host
{
/** A One Note session the instrument's own controller writes: switched on, in one mood and
    one key (1 C major, 2 C minor, ... 24 B minor), with a fixed random seed so that a render
    is reproducible. */
struct OneNoteChoice
{
    int mood = 0;
    int key = 2;
    std::uint64_t seed = 0x51A7E5EEDull;
};

/** The session text ("oneNoteV13") and the loop length in quarter notes of its phrase. */
struct OneNoteSession
{
    juce::String text;
    double loopQuarterNotes = 0.0;
};

OneNoteSession makeOneNoteSession (const OneNoteChoice& choice);

/** The moods a player can choose, by name ("dark", "emotional", ...); -1 when unknown. */
int oneNoteMoodByName (const juce::String& name);
std::vector<int> choosableOneNoteMoods();
juce::String oneNoteMoodFileName (int mood);

/** Switches One Note on in a loaded instance the way a host does it: through the saved
    state, with the session text under "oneNoteV13". False with a message when the instance
    does not come back with the session switched on. */
bool restoreOneNoteSession (HostSession& session, const juce::String& sessionText, juce::String& error);

/** Holds `key` for `heldSeconds`, then releases it and renders `tailSeconds` more. */
juce::AudioBuffer<float> renderHeldKey (HostSession& session, int key, double heldSeconds, double tailSeconds, int blockSize);
} // namespace quarmelo::host

#pragma once

#include <juce_core/juce_core.h>

namespace vornith::ui
{
/** Makes `folder` (its parent must exist) as a folder only this user can
    enter, or accepts it when it already is one: a real folder, not a
    symbolic link, owned by this user, with no rights for group or others.
    Anything else in that place (another user's folder, a link planted in a
    shared temporary folder) is refused with a nonexistent file, so nothing is
    written where another local user could read or swap it. */
juce::File privateFolder (const juce::File& folder);

/** This user's "QUARMELO-MIDI-<uid>" folder in the system's temporary folder,
    made private as above: where the One Note drags and the MIDI export card
    write their files. A nonexistent file when it cannot be used. */
juce::File privateMidiTempFolder();
} // namespace vornith::ui

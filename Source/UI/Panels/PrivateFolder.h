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
    write their files. Each use first clears out what earlier drags left
    there more than a day ago (`removeMidiFilesOlderThan`). A nonexistent file
    when it cannot be used. */
juce::File privateMidiTempFolder();

/** Deletes the MIDI files in `folder` and its subfolders last written before
    `cutoff`, then the subfolders that were already that old and are now
    empty. A drag hands the receiving program a path to a file it may read
    later, so nothing can tell when a file is done with; a day is long enough
    for any drop to have been read. Symbolic links and other files are never
    followed or touched. */
void removeMidiFilesOlderThan (const juce::File& folder, juce::Time cutoff);
} // namespace vornith::ui

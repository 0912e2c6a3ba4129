#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace vornith::state::banks
{
/** Fingerprint of a bank's skin folder: its descriptor's digest and the
    path, size and modification time of every entry; empty when there is no
    folder. Throws std::runtime_error with one sentence. */
juce::String skinRecoveryFingerprint (const juce::File& folder);

/** The moves of one bank deletion into its recovery folder, in order, and
    their undoing. Nothing is ever replaced: every move is a no-replace
    rename, and a move back never overwrites a file that reappeared. */
class RecoveryMoves
{
public:
    struct Move
    {
        juce::File from, to;
        bool skinFolder = false;
    };

    RecoveryMoves (juce::File userFolder, std::vector<Move> moves);

    /** Performs the moves; false at the first refusal or failed move, with
        the moves done so far recorded for rollBack. */
    bool perform();

    /** Moves back what was moved, last first; false when anything had to
        stay in the recovery folder. */
    bool rollBack();

    /** Removes the folders the moves emptied, up to the user folder. */
    void removeEmptiedFolders() const;

    /** Tests: asked before each move with its position from 0; true makes
        that move fail as a full disk or a vanished folder would. */
    static std::function<bool (int)>& faultBeforeMove();

private:
    bool movable (const Move& move) const;

    juce::File userFolder;
    std::vector<Move> moves;
    size_t moved = 0;
};
} // namespace vornith::state::banks

/*
 * Fingerprints a bank's skin folder and carries out a planned list of no-replace moves that can be
 * undone. The moves share one counter, which perform advances after each success and rollBack
 * counts down, so undoing covers exactly what was done. Emptied source folders are removed in a
 * separate step, which suits only a completed run.
 */
#include "State/Banks/BankRecovery.h"

#include "State/Banks/BankFormat.h"
#include "State/Banks/BankSkin.h"

#include "State/Files/Sha256Hex.h"

#include <stdexcept>

namespace vornith::state::banks
{
namespace
{
constexpr int maximumSkinEntries = 24576;

juce::String sizeAndTime (const juce::File& file)
{
    return juce::String (file.getSize()) + ":" + juce::String (file.getLastModificationTime().toMilliseconds());
}
} // namespace

juce::String skinRecoveryFingerprint (const juce::File& folder)
{
    if (! folder.exists() && ! folder.isSymbolicLink())
        return {};

    if (folder.isSymbolicLink() || folder.getParentDirectory().isSymbolicLink() || ! folder.isDirectory())
        throw std::runtime_error ("The bank skin directory is linked or invalid.");

    // The read throws for a skin it refuses, so a fingerprint exists only for a folder the
    // installed checks accept.
    juce::StringArray lines { BankSkinChecks::current()->read (folder).descriptorSha256 };
    int entries = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();

        // Counting comes first, so entry 24577 is the one that throws. Links are refused because
        // their targets could change without altering anything recorded here.
        if (++entries > maximumSkinEntries || file.isSymbolicLink())
            throw std::runtime_error ("The bank skin directory cannot be recovered safely.");

        lines.add (file.getRelativePathFrom (folder) + "\n" + sizeAndTime (file));
    }

    // Directory iteration has no fixed order; without sorting, the same folder could give
    // different fingerprints.
    lines.sort (false);
    return sha256HexOfText (lines.joinIntoString ("\n\n"));
}

RecoveryMoves::RecoveryMoves (juce::File user, std::vector<Move> planned)
    : userFolder (std::move (user)), moves (std::move (planned))
{
}

std::function<bool (int)>& RecoveryMoves::faultBeforeMove()
{
    static std::function<bool (int)> fault;
    return fault;
}

bool RecoveryMoves::movable (const Move& move) const
{
    const auto source = move.skinFolder ? move.from.isDirectory() && ! move.from.isSymbolicLink()
                                        : containedRegularFile (move.from, userFolder);
    return source && ! move.to.exists() && ! move.to.isSymbolicLink();
}

bool RecoveryMoves::perform()
{
    // The counter stays put on failure: if the move at index 2 fails, it remains 2 and rollBack
    // undoes index 1, then 0.
    for (; moved < moves.size(); ++moved)
    {
        const auto& move = moves[moved];
        const auto& fault = faultBeforeMove();

        if (! movable (move) || ! move.to.getParentDirectory().createDirectory().wasOk()
            || (fault && fault ((int) moved)) || ! moveWithoutReplacing (move.from, move.to, false))
            return false;
    }

    flushFolder (userFolder);
    return true;
}

bool RecoveryMoves::rollBack()
{
    bool complete = true;

    while (moved > 0)
    {
        const auto& move = moves[--moved];

        // A failed move back is only noted and the loop goes on, so one blocked file does not keep
        // the others in the recovery folder.
        if (move.from.exists() || move.from.isSymbolicLink() || ! move.from.getParentDirectory().createDirectory().wasOk()
            || ! moveWithoutReplacing (move.to, move.from, false))
            complete = false;
    }

    flushFolder (userFolder);
    return complete;
}

void RecoveryMoves::removeEmptiedFolders() const
{
    // Climbs from each source's parent and stops below the user folder, which is not a child of
    // itself.
    for (const auto& move : moves)
        for (auto folder = move.from.getParentDirectory(); folder.isAChildOf (userFolder);
             folder = folder.getParentDirectory())
        {
            // A folder holding anything, hidden entries included, stays.
            if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0 || ! folder.deleteFile())
                break;
        }
}
} // namespace vornith::state::banks

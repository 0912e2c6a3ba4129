#pragma once

#include "UI/Skin/MatrixMacroArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vornith::skin::native
{
/** Where the matrix page's macro artwork comes from. Handed in, so a host
    without an installed skin, and every test, decides both. */
struct MatrixArtworkSources
{
    /** The installed skin root, or the empty File when there is none. */
    std::function<juce::File()> skinRoot;
    /** False when the skin root lies in a shared artwork store whose
        metadata no longer matches this build. */
    std::function<bool (const juce::File&)> sharedArtworkMatches;

    /** `resolveNativeSkinRoot` and `verifySharedArtworkMetadata`. */
    static MatrixArtworkSources installed();
};

/** The manifest a page loads: QUARMELO_MATRIX_MACRO_MANIFEST when it is set
    (nothing at all when it is not an absolute path), else "matrix/macros.json"
    below the skin root; nothing without a root. An empty variable counts as
    unset, as QUARMELO_SKIN_ROOT does. */
std::optional<juce::File> matrixMacroManifestToLoad (const std::function<juce::File()>& skinRoot);

/** The artwork a page is handed: null after a failure. */
using MatrixMacroArtworkPointer = std::shared_ptr<const MatrixMacroArtwork>;

/** The component property of the page that tells how its load went:
    "loading" while the job runs, then "ready" or the failure's sentence.
    Nothing in the editor displays it. */
inline constexpr const char* matrixArtworkStatusProperty = "matrix.artwork.status";

/** Starts loading the macro artwork of a matrix page in the background.
    Message thread.

    Chooses the manifest (`matrixMacroManifestToLoad`); without one nothing
    happens and false is returned (no status). Otherwise the page's status
    becomes "loading" and one job is queued on the process-wide artwork
    thread (one thread for every editor, so loads run one after another).
    The job checks the shared artwork metadata of the folder two levels above
    the manifest (the skin root), reads the artwork and posts the result to
    the message thread. There, only while the page still exists and its
    cancel flag is not set, `finished` is called with the artwork (null after
    a failure) and then the status is set to "ready" or the failure's
    sentence. The page sets the flag when it goes, so a job still running
    stops at its next check or finishes without posting.

    The job shares only the cancel flag with the page, and `finished`
    travels with it: let it hold nothing but pointers into the page, which
    it may use because it runs only while the page exists. */
bool startMatrixMacroArtworkLoad (juce::Component& page, std::shared_ptr<const std::atomic<bool>> cancelFlag,
                                  std::function<void (MatrixMacroArtworkPointer)> finished,
                                  const MatrixArtworkSources& sources = MatrixArtworkSources::installed());

/** The picture a macro knob shows at a position (see
    `MatrixMacroArtwork::frameFor`), for a look that draws the knobs: it
    keeps the artwork alive and answers null for an index outside 0..3;
    empty without artwork. */
std::function<const juce::Image* (int index, float position)> matrixMacroFramePicker (MatrixMacroArtworkPointer artwork);
} // namespace vornith::skin::native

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

/** Loads the macro artwork of one matrix page in the background.

    The page owns one as a member, so the loader ends with it. `start` queues
    one job on the process-wide artwork thread (one thread for every editor,
    so loads run one after another); the job checks the shared artwork
    metadata of the skin root the manifest lies in, reads the artwork and
    posts the result to the message thread. There it is handed to the page
    only while this loader exists, has not been cancelled and the load is
    still its newest one. The page's component property "matrix.artwork.status"
    reads "loading" while the job runs, then "ready" or the sentence of the
    failure; nothing in the editor displays it.

    Only the cancel flag and the load's number are shared with the job. */
class MatrixMacroArtworkLoader
{
public:
    using Artwork = std::shared_ptr<const MatrixMacroArtwork>;
    /** Called on the message thread with the artwork, or null after a failure. */
    using Finished = std::function<void (Artwork)>;

    static constexpr const char* statusProperty = "matrix.artwork.status";

    explicit MatrixMacroArtworkLoader (juce::Component& page,
                                       MatrixArtworkSources sources = MatrixArtworkSources::installed());
    /** Cancels, so a job still running posts nothing. */
    ~MatrixMacroArtworkLoader();

    MatrixMacroArtworkLoader (const MatrixMacroArtworkLoader&) = delete;
    MatrixMacroArtworkLoader& operator= (const MatrixMacroArtworkLoader&) = delete;

    /** Message thread. Chooses the manifest (`matrixMacroManifestToLoad`);
        without one nothing happens and false is returned (no status). Else
        sets the status to "loading", queues the job and returns true; a load
        this loader started before is superseded and never applied. When the
        job's result is applied, `finished` runs first, then the status is set. */
    bool start (Finished finished);

    /** Message thread. Sets the cancel flag: the job stops at its next check
        or finishes without posting, and nothing is applied any more. */
    void cancel();

private:
    struct Request;
    void complete (std::uint64_t generation, Artwork artwork, const juce::String& error);

    juce::Component::SafePointer<juce::Component> page;
    MatrixArtworkSources sources;
    std::shared_ptr<Request> request;
    Finished finished;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MatrixMacroArtworkLoader)
};
} // namespace vornith::skin::native

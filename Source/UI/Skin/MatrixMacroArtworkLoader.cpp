// The matrix page's macro artwork load: choosing the manifest, the one
// process-wide thread it is read on, and the hand-over to the page.

#include "UI/Skin/MatrixMacroArtworkLoader.h"

#include "State/ProcessWorkerPools.h"
#include "State/JobFailure.h"
#include "UI/Skin/DeferredDestruction.h"
#include "UI/Skin/SharedArtworkStore.h"
#include "UI/Skin/SkinLocation.h"

namespace vornith::skin::native
{
namespace
{
/** Never destroyed, so artwork released during static teardown still
    finds it (see DestructionGate). */
constinit DestructionGate artworkDestructionGate;

/** The thread loads run on and the thread artwork is freed on. Members go
    in reverse: the loader stops first (a running job is told to stop and
    waited for), so artwork its last job lets go of still reaches the
    destroyer. Both threads normally end earlier, with the last plug-in
    instance. */
struct ArtworkPools
{
    DeferredDestructionPool destroyer { artworkDestructionGate };
    state::ProcessWorkerPool loads { 1 };
};

ArtworkPools& pools()
{
    static ArtworkPools& created = []() -> ArtworkPools&
    {
        state::createThreadRegistryBeforePool();
        static ArtworkPools instance;
        return instance;
    }();
    return created;
}

/** Up to 64 MiB of pictures are freed on the destroyer thread, so closing a
    page never waits for it. */
MatrixMacroArtworkPointer handedOver (std::shared_ptr<const MatrixMacroArtwork> loaded)
{
    if (loaded == nullptr)
        return {};

    const auto* pictures = loaded.get();
    return { pictures, [keep = std::move (loaded)] (const MatrixMacroArtwork*) mutable
             {
                 try
                 {
                     artworkDestructionGate.destroy (new std::shared_ptr<const MatrixMacroArtwork> (std::move (keep)));
                 }
                 catch (const std::bad_alloc&)
                 {
                     keep.reset();
                 }
             } };
}
} // namespace

MatrixArtworkSources MatrixArtworkSources::installed()
{
    return { [] { return resolveNativeSkinRoot(); },
             [] (const juce::File& root) { return verifySharedArtworkMetadata (root); } };
}

std::optional<juce::File> matrixMacroManifestToLoad (const std::function<juce::File()>& skinRoot)
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("QUARMELO_MATRIX_MACRO_MANIFEST", {});

    if (chosen.isNotEmpty())
    {
        if (! juce::File::isAbsolutePath (chosen))
            return std::nullopt;

        return juce::File (chosen);
    }

    const auto root = skinRoot ? skinRoot() : juce::File();

    if (root == juce::File())
        return std::nullopt;

    return root.getChildFile ("matrix/macros.json");
}

namespace
{
/** Reads one page's artwork on the artwork thread and posts the result,
    unless the page's cancel flag is set by then. */
class ArtworkJob final : public juce::ThreadPoolJob
{
public:
    using Post = std::function<void (MatrixMacroArtworkPointer, juce::String)>;

    ArtworkJob (std::shared_ptr<const std::atomic<bool>> flag, juce::File manifestToRead, bool proofAllowed,
                std::function<bool (const juce::File&)> metadataMatches, Post poster)
        : juce::ThreadPoolJob ("matrix macro artwork"),
          cancelFlag (std::move (flag)),
          manifest (std::move (manifestToRead)),
          allowProof (proofAllowed),
          sharedArtworkMatches (std::move (metadataMatches)),
          post (std::move (poster))
    {
    }

    JobStatus runJob() override
    {
        std::shared_ptr<const MatrixMacroArtwork> artwork;
        juce::String error;

        if (const auto failure = state::failureOf ("matrix macro artwork", [&]
            {
                const auto root = manifest.getParentDirectory().getParentDirectory();

                if (sharedArtworkMatches && ! sharedArtworkMatches (root))
                    error = "Installed shared artwork metadata differs from this build";
                else
                    artwork = MatrixMacroArtwork::load (manifest, allowProof, [this] { return cancelled(); });
            }))
        {
            artwork.reset();
            error = *failure;
        }

        if (! cancelled())
            juce::ignoreUnused (state::failureOf ("matrix macro artwork post",
                                                  [&] { post (handedOver (std::move (artwork)), error); }));

        return jobHasFinished;
    }

private:
    bool cancelled() { return cancelFlag->load() || shouldExit() || state::ProcessWorkers::stopping(); }

    std::shared_ptr<const std::atomic<bool>> cancelFlag;
    juce::File manifest;
    bool allowProof;
    std::function<bool (const juce::File&)> sharedArtworkMatches;
    Post post;
};
} // namespace

bool startMatrixMacroArtworkLoad (juce::Component& page, std::shared_ptr<const std::atomic<bool>> cancelFlag,
                                  std::function<void (MatrixMacroArtworkPointer)> finished,
                                  const MatrixArtworkSources& sources)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (cancelFlag != nullptr);

    const auto manifest = matrixMacroManifestToLoad (sources.skinRoot);

    if (! manifest || cancelFlag == nullptr || cancelFlag->load())
        return false;

    page.getProperties().set (matrixArtworkStatusProperty, "loading");

    auto post = [weakPage = juce::Component::SafePointer<juce::Component> (&page), cancelFlag,
                 finished = std::move (finished)] (MatrixMacroArtworkPointer artwork, juce::String error)
    {
        juce::MessageManager::callAsync (
            [weakPage, cancelFlag, finished, artwork = std::move (artwork), error = std::move (error)]
            {
                if (weakPage == nullptr || cancelFlag->load())
                    return;

                if (finished)
                    finished (artwork);

                if (auto* target = weakPage.getComponent())
                    target->getProperties().set (matrixArtworkStatusProperty,
                                                 artwork != nullptr ? juce::String ("ready") : error);
            });
    };

    pools().loads.threads().addJob (new ArtworkJob (std::move (cancelFlag), *manifest, expansionProofPermitted(),
                                          sources.sharedArtworkMatches, std::move (post)),
                          true);
    return true;
}

std::function<const juce::Image* (int, float)> matrixMacroFramePicker (MatrixMacroArtworkPointer artwork)
{
    if (artwork == nullptr)
        return {};

    return [artwork] (int index, float position) -> const juce::Image*
    {
        const auto* frame = artwork->frameFor (index, position);
        return frame != nullptr ? &frame->image : nullptr;
    };
}
} // namespace vornith::skin::native

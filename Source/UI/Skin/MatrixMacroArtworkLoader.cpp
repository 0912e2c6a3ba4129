// The matrix page's macro artwork load: choosing the manifest, the one
// process-wide thread it is read on, and the hand-over to the page.

#include "UI/Skin/MatrixMacroArtworkLoader.h"

#include "State/ProcessWorkerPools.h"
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
    in reverse: the loader stops first (a running job is asked to stop and
    waited for), so artwork its last job lets go of still reaches the
    destroyer. */
struct ArtworkPools
{
    DeferredDestructionPool destroyer { artworkDestructionGate };
    juce::ThreadPool loads { 1 };

    ~ArtworkPools() { loads.removeAllJobs (true, -1); }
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
MatrixMacroArtworkLoader::Artwork handedOver (std::shared_ptr<const MatrixMacroArtwork> loaded)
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

/** What the loader and its jobs share: the cancel flag and the number of
    the newest load. */
struct MatrixMacroArtworkLoader::Request
{
    std::atomic<bool> cancelled { false };
    std::atomic<std::uint64_t> generation { 0 };

    bool current (std::uint64_t load) const
    {
        return ! cancelled.load() && generation.load() == load;
    }
};

namespace
{
class ArtworkJob final : public juce::ThreadPoolJob
{
public:
    ArtworkJob (std::function<bool()> staleTest, juce::File manifestToRead, bool proofAllowed,
                std::function<bool (const juce::File&)> metadataMatches,
                std::function<void (MatrixMacroArtworkLoader::Artwork, juce::String)> poster)
        : juce::ThreadPoolJob ("matrix macro artwork"),
          stale (std::move (staleTest)),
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

        try
        {
            const auto root = manifest.getParentDirectory().getParentDirectory();

            if (sharedArtworkMatches && ! sharedArtworkMatches (root))
                error = "Installed shared artwork metadata differs from this build";
            else
                artwork = MatrixMacroArtwork::load (manifest, allowProof, [this] { return shouldExit() || stale(); });
        }
        catch (const std::exception& failure)
        {
            error = failure.what();
        }

        if (! stale() && ! shouldExit())
            post (handedOver (std::move (artwork)), error);

        return jobHasFinished;
    }

private:
    std::function<bool()> stale;
    juce::File manifest;
    bool allowProof;
    std::function<bool (const juce::File&)> sharedArtworkMatches;
    std::function<void (MatrixMacroArtworkLoader::Artwork, juce::String)> post;
};
} // namespace

MatrixMacroArtworkLoader::MatrixMacroArtworkLoader (juce::Component& pageToReport, MatrixArtworkSources sourcesToUse)
    : page (&pageToReport), sources (std::move (sourcesToUse)), request (std::make_shared<Request>())
{
}

MatrixMacroArtworkLoader::~MatrixMacroArtworkLoader()
{
    cancel();
}

bool MatrixMacroArtworkLoader::start (Finished whenFinished)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto manifest = matrixMacroManifestToLoad (sources.skinRoot);

    if (! manifest || request->cancelled.load())
        return false;

    finished = std::move (whenFinished);
    const auto load = request->generation.fetch_add (1) + 1;

    if (page != nullptr)
        page->getProperties().set (statusProperty, "loading");

    auto stale = [shared = std::shared_ptr<const Request> (request), load] { return ! shared->current (load); };
    auto post = [owner = juce::WeakReference<MatrixMacroArtworkLoader> (this), load] (Artwork artwork, juce::String error)
    {
        juce::MessageManager::callAsync (
            [owner, load, artwork = std::move (artwork), error = std::move (error)]() mutable
            {
                if (auto* loader = owner.get())
                    loader->complete (load, std::move (artwork), error);
            });
    };

    pools().loads.addJob (new ArtworkJob (std::move (stale), *manifest, expansionProofPermitted(),
                                          sources.sharedArtworkMatches, std::move (post)),
                          true);
    return true;
}

void MatrixMacroArtworkLoader::cancel()
{
    request->cancelled.store (true);
}

void MatrixMacroArtworkLoader::complete (std::uint64_t load, Artwork artwork, const juce::String& error)
{
    if (! request->current (load))
        return;

    if (finished)
        finished (artwork);

    if (page != nullptr)
        page->getProperties().set (statusProperty, artwork != nullptr ? juce::String ("ready") : error);
}
} // namespace vornith::skin::native

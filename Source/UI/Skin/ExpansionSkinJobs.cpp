/*
 * Runs the listing and the removal of expansion skins on worker threads and brings their results
 * back to the message thread. Each start copies its arguments into a queued job that calls the
 * matching run, and run does the file work, turns exceptions into a result through failureOf, and
 * posts that result with callAsync. The target is a weak reference that is looked up only inside
 * the posted callback, so an editor destroyed meanwhile is never called.
 */
#include "UI/Skin/ExpansionSkinJobs.h"

#include "State/Content/ContentLibrary.h"
#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"
#include "UI/Skin/ExpansionSkinPreviews.h"

#include <exception>

namespace vornith::skin
{
ExpansionSkinJobTarget::~ExpansionSkinJobTarget() = default;

//==============================================================================
void ExpansionSkinListJob::start (ExpansionSkinJobTargetReference target, const juce::File& userFolder,
                                  bool proofAllowed, std::function<void()> completion)
{
    // Discovery reads the content catalogue; its caches must exist before a
    // worker could be the first to create them.
    state::ContentLibrary::initialiseWorkerCaches();

    // The folder is captured by value because start returns before the job runs; mutable lets the
    // job move its captures on into run.
    pool().addJob ([target = std::move (target), userFolder, proofAllowed,
                    completion = std::move (completion)]() mutable
    {
        run (std::move (target), userFolder, proofAllowed, std::move (completion));
    });
}

void ExpansionSkinListJob::run (ExpansionSkinJobTargetReference target, const juce::File& userFolder,
                                bool proofAllowed, std::function<void()> completion)
{
    std::vector<native::ExpansionSkinPackage> packages;
    std::map<juce::String, juce::Image> previews;

    // A list that could not be read leaves the editor's list as it was; the
    // completion still runs, so the editor is not left waiting.
    if (state::failureOf ("expansion skin list", [&]
        {
            // Both steps share one failure scope, so an exception while making the previews
            // discards the packages found as well.
            packages = native::ExpansionSkinPackage::discover (userFolder, proofAllowed);
            previews = expansionSkinPreviews (packages);
        }))
    {
        juce::MessageManager::callAsync ([target = std::move (target), completion = std::move (completion)]
        {
            if (target.get() != nullptr && completion)
                completion();
        });
        return;
    }

    // Mutable so that the packages and images can be moved out of the closure into the editor
    // instead of being copied.
    juce::MessageManager::callAsync ([target = std::move (target), packages = std::move (packages),
                                      previews = std::move (previews), completion = std::move (completion)]() mutable
    {
        auto* editor = target.get();

        if (editor == nullptr)
            return;

        editor->expansionSkinsListed (std::move (packages), std::move (previews));

        if (completion)
            completion();
    });
}

juce::ThreadPool& ExpansionSkinListJob::pool()
{
    // Made after the caches its jobs read (and the thread registry), so they
    // outlive it.
    state::ContentLibrary::initialiseWorkerCaches();
    static state::ProcessWorkerPool pool (1);
    return pool.threads();
}

//==============================================================================
ExpansionSkinRemovalJob::Steps ExpansionSkinRemovalJob::Steps::library()
{
    // Filled in member order: remove first, then refresh.
    return { [] (const juce::File& userFolder, const juce::String& id)
             { state::ContentLibrary::removeSkin (userFolder, id, {}); },
             [] (const juce::File& userFolder) { state::ContentLibrary::refreshCatalog (userFolder); } };
}

void ExpansionSkinRemovalJob::start (ExpansionSkinJobTargetReference target, const juce::File& userFolder,
                                     const juce::String& id, std::function<void (const juce::String&)> completion,
                                     Steps steps)
{
    state::ContentLibrary::initialiseWorkerCaches();

    state::ContentLibrary::workers().addJob ([target = std::move (target), userFolder, id,
                                              completion = std::move (completion), steps = std::move (steps)]() mutable
    {
        run (std::move (target), userFolder, id, std::move (completion), steps);
    });
}

void ExpansionSkinRemovalJob::run (ExpansionSkinJobTargetReference target, const juce::File& userFolder,
                                   const juce::String& id, std::function<void (const juce::String&)> completion,
                                   const Steps& steps)
{
    // The library's sentence is what the user reads; a failure without one
    // still must not read as a removal.
    const auto error = state::failureOf ("expansion skin removal", [&]
    {
        // An exception from the removal skips the refresh, and one from the refresh is reported as
        // an error in the same way. With no failure the optional is empty and becomes the empty
        // string that means success.
        steps.remove (userFolder, id);
        steps.refresh (userFolder);
    }).value_or (juce::String());

    // The id is copied into the closure, since the caller's reference may be gone when the message
    // is delivered.
    juce::MessageManager::callAsync ([target = std::move (target), id, error,
                                      completion = std::move (completion)]
    {
        if (auto* editor = target.get())
            editor->expansionSkinRemoved (id, error);

        // Outside the test for the editor, unlike in the list job, so whoever waits for the
        // removal learns its outcome even after the window has closed.
        if (completion)
            completion (error);
    });
}
} // namespace vornith::skin

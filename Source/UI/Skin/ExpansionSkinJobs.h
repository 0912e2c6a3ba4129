#pragma once

#include "UI/Skin/ExpansionSkinPackage.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <vector>

namespace vornith::skin
{
/** The editor's side of the expansion skin list and removal: what it does on
    the message thread with a job's result. Jobs hold it only weakly, so a
    window closed while its job runs is simply skipped. */
class ExpansionSkinJobTarget
{
public:
    virtual ~ExpansionSkinJobTarget();

    /** A new list of installed skins and their menu pictures. */
    virtual void expansionSkinsListed (std::vector<native::ExpansionSkinPackage> packages,
                                       std::map<juce::String, juce::Image> previews) = 0;

    /** A removal ended; `error` is empty when the skin was removed. */
    virtual void expansionSkinRemoved (const juce::String& id, const juce::String& error) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ExpansionSkinJobTarget)
};

using ExpansionSkinJobTargetReference = juce::WeakReference<ExpansionSkinJobTarget>;

/** Lists the installed expansion skins with their menu pictures in the
    background, one job after another for every editor of the process. */
struct ExpansionSkinListJob
{
    /** Queues the job on the list pool. Message thread. */
    static void start (ExpansionSkinJobTargetReference target, const juce::File& userFolder, bool proofAllowed,
                       std::function<void()> completion);

    /** The job's body on the calling thread: discovers, shrinks the previews,
        and posts both to the message thread, where the target receives them
        and then the completion runs; with the target gone neither happens. */
    static void run (ExpansionSkinJobTargetReference target, const juce::File& userFolder, bool proofAllowed,
                     std::function<void()> completion);

    /** The process-wide pool of one thread the list jobs run on. */
    static juce::ThreadPool& pool();
};

/** Removes an installed expansion skin on the content workers. */
struct ExpansionSkinRemovalJob
{
    /** What a removal does to the library; tests put failing steps here. */
    struct Steps
    {
        std::function<void (const juce::File& userFolder, const juce::String& id)> remove;
        std::function<void (const juce::File& userFolder)> refresh;

        /** Removal through the content library, then a catalogue refresh. */
        static Steps library();
    };

    /** Queues the job on the content library's workers. Message thread. */
    static void start (ExpansionSkinJobTargetReference target, const juce::File& userFolder, const juce::String& id,
                       std::function<void (const juce::String&)> completion, Steps steps = Steps::library());

    /** The job's body on the calling thread: removes the skin, refreshes the
        catalogue (not after a failed removal), and posts the id and the
        error text (empty on success) to the message thread. There the target,
        when it still exists, receives them; the completion always runs. */
    static void run (ExpansionSkinJobTargetReference target, const juce::File& userFolder, const juce::String& id,
                     std::function<void (const juce::String&)> completion, const Steps& steps);
};
} // namespace vornith::skin

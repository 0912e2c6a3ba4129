#pragma once

// A scripted content library and the plans it offers, for the content
// import card's tests and benchmarks.

#include "MessagePump.h"

#include "UI/ContentImport/ContentImportPanel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace content_import_test
{
using vornith::ui::ContentImportPanel;
using Plan = ContentImportPanel::Plan;
using Result = ContentImportPanel::Result;
using Item = vornith::state::content::Item;

/** Runs the message queue until `done` holds, then what is still waiting;
    false when it did not hold within the bound for background work. */
inline bool pumpUntil (const std::function<bool()>& done)
{
    if (! quarmelo::test::dispatchMessagesUntil (done, quarmelo::test::backgroundWorkBoundMs))
        return false;
    quarmelo::test::dispatchPendingMessages();
    return true;
}

/** A gate a scripted library call waits at until the test opens it. */
struct Gate
{
    juce::WaitableEvent reached, opened;

    /** Called by the job: says it has arrived, then waits to be let through. */
    void pass()
    {
        reached.signal();
        opened.wait (quarmelo::test::backgroundWorkBoundMs);
    }
};

/** One sound dependency of a preset, as a package lists it. */
inline juce::var dependency (const juce::String& kind, const juce::String& id, const juce::String& sha)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("kind", kind);
    object->setProperty ("id", id);
    object->setProperty ("sha256", sha);
    return juce::var (object);
}

inline Item item (int kind, const juce::String& id, const juce::String& name, const juce::String& bank = {},
                  juce::Array<juce::var> dependencies = {})
{
    Item made;
    made.kind = kind;
    made.id = id;
    made.name = name;
    made.sha256 = id + "-sha";
    made.bank = bank;
    if (! dependencies.isEmpty())
        made.dependencies = juce::var (dependencies);
    return made;
}

/** "Drums": three presets in bank "Drums" that need the package's three
    one-shots between them, and one skin. */
inline std::shared_ptr<Plan> drumBank()
{
    auto plan = std::make_shared<Plan>();
    plan->name = "Drums";
    plan->packageVersion = "2";
    plan->totalBytes = 1536;
    plan->items = {
        item (1, "p1", "Beat", "Drums", { dependency ("oneShots", "kick", "kick-sha") }),
        item (1, "p2", "Roll", "Drums",
              { dependency ("oneShots", "snare", "snare-sha"), dependency ("oneShots", "kick", "kick-sha") }),
        item (1, "p3", "Tick", "Drums", { dependency ("oneShots", "hat", "hat-sha") }),
        item (2, "night", "Night"),
        item (4, "kick", "Kick"),
        item (4, "snare", "Snare"),
        item (4, "hat", "Hat"),
    };
    return plan;
}

/** A scripted content library. Every call is recorded; `inspectScript` and
    `publishScript` say what each call does and may block, report progress
    or throw. Shared with the jobs, so everything in it is thread safe. */
struct FakeLibrary
{
    struct Calls
    {
        std::mutex lock;
        std::vector<unsigned int> inspectHints;
        std::vector<unsigned int> publishKinds;
        std::vector<const Plan*> publishedPlans;
        std::atomic<int> refreshes { 0 };
        std::atomic<int> publishesFinished { 0 };
        std::atomic<int> callsRunning { 0 };
    };

    using InspectScript = std::function<std::shared_ptr<Plan> (unsigned int hint, const ContentImportPanel::CancelTest&,
                                                               const ContentImportPanel::Progress&)>;
    using PublishScript = std::function<Result (const Plan&, unsigned int kinds, const ContentImportPanel::CancelTest&,
                                                const ContentImportPanel::Progress&)>;

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    InspectScript inspectScript = [] (unsigned int, auto&, auto&) { return drumBank(); };
    PublishScript publishScript = [] (const Plan&, unsigned int, auto&, auto&)
    {
        Result result;
        result.message = "Installed 3 presets.";
        return result;
    };

    ContentImportPanel::Library library() const
    {
        ContentImportPanel::Library fake = ContentImportPanel::Library::contentLibrary();
        fake.inspect = [calls = calls, script = inspectScript] (const juce::File&, const juce::File&, unsigned int hint,
                                                                const auto& cancel, const auto& progress)
        {
            const Running running (*calls);
            {
                const std::lock_guard<std::mutex> hold (calls->lock);
                calls->inspectHints.push_back (hint);
            }
            return script (hint, cancel, progress);
        };
        fake.publish = [calls = calls, script = publishScript] (const Plan& plan, unsigned int kinds, const juce::File&,
                                                                const auto& cancel, const auto& progress)
        {
            const Running running (*calls);
            {
                const std::lock_guard<std::mutex> hold (calls->lock);
                calls->publishKinds.push_back (kinds);
                calls->publishedPlans.push_back (&plan);
            }
            auto result = script (plan, kinds, cancel, progress);
            ++calls->publishesFinished;
            return result;
        };
        fake.refreshCatalog = [calls = calls] (const juce::File&) { ++calls->refreshes; };
        return fake;
    }

    std::vector<unsigned int> inspectHints() const
    {
        const std::lock_guard<std::mutex> hold (calls->lock);
        return calls->inspectHints;
    }

    std::vector<unsigned int> publishKinds() const
    {
        const std::lock_guard<std::mutex> hold (calls->lock);
        return calls->publishKinds;
    }

    std::vector<const Plan*> publishedPlans() const
    {
        const std::lock_guard<std::mutex> hold (calls->lock);
        return calls->publishedPlans;
    }

    bool idle() const { return calls->callsRunning.load() == 0; }

private:
    struct Running
    {
        explicit Running (Calls& c) : calls (c) { ++calls.callsRunning; }
        ~Running() { --calls.callsRunning; }
        Calls& calls;
    };
};

} // namespace content_import_test

#pragma once

// Stand-ins for what the editor's skin state reaches outside itself: sessions
// that record their loads and report whatever a test tells them, a reload
// that keeps each request and its completion until the test answers it, and
// packages that note the thread that frees them.

#include "Plugin/Editor/Skins/EditorSkinServices.h"
#include "UI/Skin/EffectsSkinPackage.h"
#include "UI/Skin/Package.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace quarmelo::test
{
/** How many fake sessions were made and lived at once. */
struct SessionCensus
{
    int made = 0;
    int alive = 0;
    int mostAlive = 0;
};

template <typename PackageType>
class FakeSkinSession final : public vornith::plugin::SkinSessionPort<PackageType>
{
public:
    using Port = vornith::plugin::SkinSessionPort<PackageType>;
    using Load = typename Port::Load;

    explicit FakeSkinSession (SessionCensus& sessionCensus) : census (sessionCensus)
    {
        ++census.made;
        census.mostAlive = std::max (census.mostAlive, ++census.alive);
        view.setComponentID ("fake.skin-session");
    }

    ~FakeSkinSession() override { --census.alive; }

    juce::Component& component() override { return view; }
    void setStatusCallback (std::function<void()> callback) override { onStatus = std::move (callback); }

    void loadAsync (const Load& load) override
    {
        loads.push_back (load);
        shownReport.loading = true;
    }

    vornith::plugin::SkinSessionReport report() override { return shownReport; }
    std::shared_ptr<const PackageType> package() override { return shown; }

    juce::Rectangle<int> projectedScreenBoundsFor (juce::Component&) override { return anchor; }

    /** The latest load ends with `package` on screen and the input layer laid. */
    void finish (std::shared_ptr<const PackageType> package)
    {
        shown = std::move (package);
        shownReport = { false, true, {}, true };
        tell();
    }

    /** The latest load ends with the session's own error; art shown before stays. */
    void fail (const juce::String& error)
    {
        shownReport.loading = false;
        shownReport.error = error;
        tell();
    }

    void tell()
    {
        if (onStatus != nullptr)
            onStatus();
    }

    std::vector<Load> loads;
    vornith::plugin::SkinSessionReport shownReport;
    juce::Rectangle<int> anchor;

private:
    SessionCensus& census;
    juce::Component view;
    std::shared_ptr<const PackageType> shown;
    std::function<void()> onStatus;
};

using FakeMainSession = FakeSkinSession<vornith::skin::native::Package>;
using FakeEffectsSession = FakeSkinSession<vornith::skin::native::EffectsSkinPackage>;

/** A reload request held until the test answers it. */
struct HeldReload
{
    vornith::skin::SkinReloadRequest request;
    vornith::skin::SkinReloadJob::Completion completion;

    /** What a job of this request would post after resolving `resolved`
        successfully; the test edits the rest. */
    vornith::skin::SkinReloadResult success (const juce::String& resolved) const
    {
        vornith::skin::SkinReloadResult result;
        result.editor = request.editor;
        result.generation = request.generation;
        result.selectedSkinId = request.selectedSkinId;
        result.resolvedSkinId = resolved;
        result.builtInComplete = { true, true, false };
        result.effectsPage = request.effectsPage;
        result.manifest = "/skins/" + resolved + (request.effectsPage ? "/effects/effects.json" : "/skin.json");
        result.manifestSha256 = "0123abcd";
        if (! request.effectsPage)
            result.projection = juce::JSON::parse (R"({"controls":[]})");
        return result;
    }

    void answer (vornith::skin::SkinReloadResult result) const { completion (result); }
};

/** The fakes a test puts in the editor's skin state, and what they saw. */
struct FakeSkinServices
{
    SessionCensus census;
    std::vector<HeldReload> reloads;
    std::vector<vornith::skin::SkinArtDisposal::Batch> disposed;
    juce::File skinRoot { "/skins" };

    vornith::plugin::EditorSkinServices services()
    {
        vornith::plugin::EditorSkinServices made;
        made.startReload = [this] (vornith::skin::SkinReloadRequest request, vornith::skin::SkinReloadJob::Completion done)
        { reloads.push_back ({ std::move (request), std::move (done) }); };
        made.makeMainSession = [this] (vornith::ui::r73::MainPage&) { return std::make_unique<FakeMainSession> (census); };
        made.makeEffectsSession = [this] (vornith::ui::r73::EffectsPage&)
        { return std::make_unique<FakeEffectsSession> (census); };
        made.dispose = [this] (vornith::skin::SkinArtDisposal::Batch batch) { disposed.push_back (std::move (batch)); };
        made.skinRoot = [this] { return skinRoot; };
        made.userFolder = [] { return juce::File(); };
        return made;
    }
};

/** Where a package was freed: the thread, once it has been. */
struct FreedOn
{
    std::atomic<bool> freed { false };
    std::thread::id thread;
};

/** A package that notes the thread freeing it in `freedOn`, which must outlive it. */
template <typename PackageType>
std::shared_ptr<const PackageType> trackedPackage (FreedOn& freedOn)
{
    return std::shared_ptr<const PackageType> (new PackageType(), [&freedOn] (const PackageType* package)
    {
        freedOn.thread = std::this_thread::get_id();
        freedOn.freed = true;
        delete package;
    });
}
} // namespace quarmelo::test

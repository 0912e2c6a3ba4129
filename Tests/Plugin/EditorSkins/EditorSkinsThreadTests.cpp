// The editor's skins against the reload and disposal pools: the real reload
// job runs for every page switch and quick reload while the message thread
// moves the generation on, closes pages and shows new families, whose
// predecessors' art the disposal pool frees. Run under ThreadSanitizer too.

#include "FakeSkinServices.h"
#include "GeneratedSkinRoot.h"
#include "MessagePump.h"
#include "TestFolders.h"

#include "Plugin/Editor/PluginEditor.h"
#include "Plugin/PluginProcessor.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"
#include "UI/Skin/RetainedSkinArt.h"
#include "UI/Skin/SkinArtDisposal.h"
#include "UI/Skin/SkinLocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quarmelo::test
{
namespace
{
    /** Counts the packages freed on the message thread and elsewhere. */
    struct FreeingThreads
    {
        std::thread::id messageThread = std::this_thread::get_id();
        std::atomic<int> onMessageThread { 0 };
        std::atomic<int> elsewhere { 0 };

        template <typename PackageType>
        std::shared_ptr<const PackageType> package()
        {
            return std::shared_ptr<const PackageType> (new PackageType(), [this] (const PackageType* freed)
            {
                ++(std::this_thread::get_id() == messageThread ? onMessageThread : elsewhere);
                delete freed;
            });
        }
    };
} // namespace

TEST (EditorSkinThreads, ReloadJobsAndDisposalRunWhilePagesSwitchAndFamiliesChange)
{
    ScratchFolder scratch;
    const GeneratedSkinRoot root { scratch.child ("skins") };
    const ScopedEnvironment skinRoot { "QUARMELO_SKIN_ROOT", root.root.getFullPathName().toRawUTF8() };
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
    vornith::skin::RetainedSkinArt::clear();

    VornithAudioProcessor processor;
    FakeSkinServices fakes;
    FreeingThreads freeing;
    constexpr int rounds = 24;
    const juce::StringArray families { "silver-console", "ember-walnut", "black-console" };
    int round = 0;

    // The real job on its pool; the family it resolved is renamed per round,
    // as if the user chose another skin every time.
    auto services = fakes.services();
    services.skinRoot = vornith::skin::native::resolveNativeSkinRoot;
    services.dispose = vornith::skin::SkinArtDisposal::release;
    services.startReload = [&] (vornith::skin::SkinReloadRequest request, vornith::skin::SkinReloadJob::Completion done)
    {
        vornith::skin::SkinReloadJob::start (std::move (request), [done, family = families[round % 3]] (auto& result)
        {
            if (result.errorText.isEmpty())
                result.resolvedSkinId = family;
            done (result);
        });
    };

    auto editor = std::make_unique<VornithAudioProcessorEditor> (processor);
    editor->getSkins().useServices (services);
    editor->setPreviewUiModel (&processor);
    auto& skins = editor->getSkins();

    for (round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE (round);
        const bool effects = round % 2 == 1;
        effects ? editor->openProductionEffects() : editor->openProductionPanel();
        editor->reloadNativeSkin();
        editor->reloadNativeSkin();

        auto loads = [&]
        {
            if (effects)
                return dynamic_cast<FakeEffectsSession&> (*skins.effectsSession()).loads.size();
            return dynamic_cast<FakeMainSession&> (*skins.mainSession()).loads.size();
        };
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return loads() > 0; }, quarmelo::test::backgroundWorkBoundMs));
        EXPECT_EQ (skins.state().pending.family, families[round % 3]);

        if (effects)
            dynamic_cast<FakeEffectsSession&> (*skins.effectsSession())
                .finish (freeing.package<vornith::skin::native::EffectsSkinPackage>());
        else
            dynamic_cast<FakeMainSession&> (*skins.mainSession()).finish (freeing.package<vornith::skin::native::Package>());
    }

    vornith::skin::SkinArtDisposal::waitUntilIdle();
    EXPECT_EQ (freeing.onMessageThread.load(), 0);
    EXPECT_EQ (freeing.elsewhere.load(), rounds - 1) << "every family but the last one shown";

    editor.reset();
    vornith::skin::RetainedSkinArt::clear();
}
} // namespace quarmelo::test

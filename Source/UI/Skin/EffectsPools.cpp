// The process-wide parts of effects skin loading: the shared cache of
// packages per descriptor, digest and pedal order, the thread packages are
// freed on, and the workers loads run on.

#include "UI/Skin/EffectsPools.h"

#include "State/ProcessWorkerPools.h"
#include "UI/Skin/DeferredDestruction.h"
#include "UI/Skin/SharedPackageCache.h"


namespace vornith::skin::native
{
namespace
{
/** Never destroyed (constant-initialised, trivially destructible), so a
    package released during static teardown still finds it and, once the
    destroyer has closed, is freed on the releasing thread. */
constinit DestructionGate effectsDestructionGate;

/** Members are destroyed in reverse: the workers stop first (jobs are told
    to stop and waited for), so packages their last jobs release still reach
    the destroyer, which then frees what is queued and detaches from the
    gate; later releases free inline. The threads of both normally end
    earlier, with the last plug-in instance. */
struct EffectsPools
{
    SharedEntryCache<EffectsSkinPackage> entries;
    DeferredDestructionPool destroyer { effectsDestructionGate };
    state::ProcessWorkerPool workers { 2 };
};

EffectsPools& pools()
{
    // The artwork caches come first, so they are torn down after the pools
    // whose jobs may still release Packages into them.
    static EffectsPools& created = []() -> EffectsPools&
    {
        initialiseArtworkCaches();
        static EffectsPools instance;
        return instance;
    }();
    return created;
}

} // namespace

juce::ThreadPool& effectsWorkerPool()
{
    return pools().workers.threads();
}

std::shared_ptr<EffectsSkinPackage> effects::makeSnapshot (const EffectsSkinPackage* source)
{
    juce::ignoreUnused (pools());
    auto* package = source != nullptr ? new EffectsSkinPackage (*source) : new EffectsSkinPackage();
    return std::shared_ptr<EffectsSkinPackage> (package, [] (EffectsSkinPackage* released)
                                                { effectsDestructionGate.destroy (released); });
}

juce::String effects::sharedEffectsKey (const juce::File& descriptor, const juce::String& sha256,
                                       const EffectsPositions& positions)
{
    auto key = descriptor.getFullPathName() + "|" + sha256.toLowerCase();

    for (const auto position : positions)
        key << "|" << position;

    return key;
}

std::shared_ptr<effects::SharedEffectsEntry> effects::sharedEffectsEntry (const juce::String& key)
{
    return pools().entries.entryFor (key);
}

size_t effects::sharedEffectsEntryCount()
{
    return pools().entries.size();
}
} // namespace vornith::skin::native

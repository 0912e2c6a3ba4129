/*
 * Loads a plug-in bundle, creates and initialises its audio component, and passes state to and
 * from it through memory streams. load builds the rig step by step and hands it out only when
 * every step has succeeded. The component gets a raw pointer to the rig's host, so the destructor
 * terminates and releases it while host and module still exist.
 */
#include "BundleComponent.h"

#include <cstring>

using namespace Steinberg;

namespace quarmelo::test
{
// A host application that only tells its name: the component needs nothing
// more to restore and write state.
struct BundleComponent::Host final : public Vst::IHostApplication
{
    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        // The macro returns from the method on a match, so the refusal below is reached only by
        // other ids.
        QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, Vst::IHostApplication)
        QUERY_INTERFACE (interfaceId, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
        *obj = nullptr;
        return kNoInterface;
    }
    // Lives as long as the rig; the plug-in's references are not counted.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "quarmelo-test-host";
        // sizeof counts the closing zero, so 19 units are written for the 18 letters and the name
        // ends properly.
        for (std::size_t i = 0; i < sizeof (text); ++i)
            name[i] = (Vst::TChar) text[i];
        return kResultOk;
    }
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        // No message objects come from this host, so component and controller have to find each
        // other through their connection points.
        return kResultFalse;
    }
};

std::unique_ptr<BundleComponent> BundleComponent::load (const std::string& bundle, std::string& error)
{
    std::unique_ptr<BundleComponent> rig (new BundleComponent());
    rig->host = std::make_unique<Host>();
    rig->pluginModule = lifecycle::PluginModule::load (bundle, error);
    if (rig->pluginModule == nullptr)
        return nullptr;

    TUID audioClass {};
    if (! rig->pluginModule->findClass (kVstAudioEffectClass, audioClass))
    {
        error = "the bundle offers no audio component";
        return nullptr;
    }
    // The tests run left to right, so initialize is called only on a pointer that was really made.
    if (rig->pluginModule->factory().createInstance (audioClass, Vst::IComponent::iid,
                                                      reinterpret_cast<void**> (&rig->audioComponent))
            != kResultOk
        || rig->audioComponent == nullptr || rig->audioComponent->initialize (rig->host.get()) != kResultOk)
    {
        error = "the audio component could not be made";
        return nullptr;
    }
    return rig;
}

BundleComponent::~BundleComponent()
{
    // A load that gives up halfway also ends here, so either pointer may still be null.
    if (audioComponent != nullptr)
    {
        audioComponent->terminate();
        audioComponent->release();
    }
    if (pluginModule != nullptr)
        pluginModule->unload();
}

FUnknown* BundleComponent::hostContext() { return host.get(); }

tresult BundleComponent::restore (const std::vector<char>& bytes)
{
    auto stream = owned (new MemoryStream());
    int32 written = 0;
    // Empty input skips the write, and the component is handed an empty stream to judge.
    if (! bytes.empty() && stream->write (const_cast<char*> (bytes.data()), (int32) bytes.size(), &written) != kResultOk)
        return kInternalError;
    return audioComponent->setState (stream);
}

std::vector<char> BundleComponent::save()
{
    auto stream = owned (new MemoryStream());
    if (audioComponent->getState (stream) != kResultOk)
        return {};
    const auto* data = stream->getData();
    // Copies the bytes out before the stream that holds them is released on return.
    return { data, data + stream->getSize() };
}
} // namespace quarmelo::test

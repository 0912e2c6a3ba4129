/*
 * Exports the entry point a host looks up and returns a factory standing in front of JUCE's. Class
 * listings pass straight through, while createInstance lets JUCE build the object and handOver
 * decides whether the host gets it bare or behind a relay. Reference counts must balance along
 * that path, since ownership moves from JUCE's factory to the relay or the host.
 */
#include "PluginFactoryRelay.h"

#include "ComponentRelay.h"
#include "EditControllerRelay.h"

#include "Vst3Interfaces.h"

using namespace Steinberg;

// JUCE's own entry point, renamed at compile time for this module (see the
// plug-in's CMakeLists) so that the one the host finds is the one below.
extern "C" IPluginFactory* PLUGIN_API quarmeloJuceGetPluginFactory();

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    using namespace vornith::plugin::hostentry;
    // Before JUCE can open its own connection and look the atoms up.
    auto atoms = std::make_unique<WindowManagerAtoms>();
    auto* juceFactory = quarmeloJuceGetPluginFactory();
    // Without a JUCE factory the host gets null, and the atoms made above are destroyed on return.
    return juceFactory != nullptr ? new PluginFactoryRelay (juceFactory, std::move (atoms)) : nullptr;
}

namespace vornith::plugin::hostentry
{
// factory is declared after atoms and so is released first: the atoms outlast this reference to
// JUCE's factory.
PluginFactoryRelay::PluginFactoryRelay (IPluginFactory* juceFactory, std::unique_ptr<WindowManagerAtoms> atomsIn)
    : atoms (std::move (atomsIn)), factory (owned (juceFactory))
{
    FUNKNOWN_CTOR
}

QUARMELO_IMPLEMENT_REFCOUNT (PluginFactoryRelay)

tresult PLUGIN_API PluginFactoryRelay::queryInterface (const TUID interfaceId, void** obj)
{
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE (interfaceId, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API PluginFactoryRelay::createInstance (FIDString cid, FIDString interfaceId, void** obj)
{
    void* made = nullptr;
    const auto result = factory->createInstance (cid, interfaceId, &made);
    if (result != kResultOk || made == nullptr)
    {
        *obj = nullptr;
        return result;
    }
    // Whatever interface was asked for, the pointer is an FUnknown.
    return handOver (static_cast<FUnknown*> (made), interfaceId, obj);
}

tresult PluginFactoryRelay::handOver (FUnknown* made, FIDString interfaceId, void** obj)
{
    FUnknown* relay = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IComponent* component = nullptr;
    if (EditControllerRelay::canStandIn (*made)
        && made->queryInterface (Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk
        && controller != nullptr)
        relay = static_cast<Vst::IEditController*> (new EditControllerRelay (controller));
    else if (ComponentRelay::canStandIn (*made)
             && made->queryInterface (Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk
             && component != nullptr)
        relay = static_cast<Vst::IComponent*> (new ComponentRelay (component));

    // Neither full set of interfaces was found, so JUCE's pointer, already the interface asked
    // for, goes to the host together with its reference.
    if (relay == nullptr)
    {
        *obj = made;
        return kResultOk;
    }
    // For a component, made arrives with one reference and the query above added another, which
    // the relay adopted; this release drops the first. The relay starts at one, its queryInterface
    // adds the host's, and the release below leaves just that. If the query fails, that same
    // release destroys the relay.
    made->release();
    const auto result = relay->queryInterface (interfaceId, obj);
    relay->release();
    return result;
}

tresult PLUGIN_API PluginFactoryRelay::getFactoryInfo (PFactoryInfo* info) { return factory->getFactoryInfo (info); }
int32 PLUGIN_API PluginFactoryRelay::countClasses() { return factory->countClasses(); }

tresult PLUGIN_API PluginFactoryRelay::getClassInfo (int32 index, PClassInfo* info)
{
    return factory->getClassInfo (index, info);
}

// The relay offers IPluginFactory2 and IPluginFactory3 whatever JUCE's factory supports, so
// support is checked on each call and a missing interface shows as kNotImplemented.
tresult PLUGIN_API PluginFactoryRelay::getClassInfo2 (int32 index, PClassInfo2* info)
{
    FUnknownPtr<IPluginFactory2> second (factory);
    return second != nullptr ? second->getClassInfo2 (index, info) : kNotImplemented;
}

tresult PLUGIN_API PluginFactoryRelay::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    FUnknownPtr<IPluginFactory3> third (factory);
    return third != nullptr ? third->getClassInfoUnicode (index, info) : kNotImplemented;
}

tresult PLUGIN_API PluginFactoryRelay::setHostContext (FUnknown* context)
{
    FUnknownPtr<IPluginFactory3> third (factory);
    return third != nullptr ? third->setHostContext (context) : kNotImplemented;
}
} // namespace vornith::plugin::hostentry

/*
 * Stands between the host and JUCE's VST3 component, answering for its interfaces and passing the
 * calls on. A host that queries a listed interface gets the relay itself, so its later calls come
 * through here too. State restoring is the one call in the methods below that takes a detour,
 * through restoreCheckedState; the others go to the wrapped object with arguments and result
 * unchanged. canStandIn tells beforehand whether an object offers the interfaces the constructor
 * asks for.
 */
#include "ComponentRelay.h"

#include "ComponentStateGate.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vornith::plugin::hostentry
{
namespace
{
    // The id JUCE's edit controller asks a connection point for to reach the
    // processor behind it (JUCE's VST3 wrapper, JuceAudioProcessor). The
    // object it names offers no other interface.
    const TUID processorLinkIid = INLINE_UID (0x0101ABAB, 0xABCDEF01, JucePlugin_ManufacturerCode,
                                              JucePlugin_PluginCode);
} // namespace

// The pointer is dereferenced in the first base initialiser, so it must not be null. owned takes
// over the caller's reference without adding one, so the caller must not release it afterwards.
// The other interfaces are queried from the same object.
ComponentRelay::ComponentRelay (IComponent* juceComponent)
    : UnitInfoRelay (queried<IUnitInfo> (*juceComponent)),
      ConnectionPointRelay (queried<IConnectionPoint> (*juceComponent)),
      component (owned (juceComponent)),
      processor (queried<IAudioProcessor> (*juceComponent)),
      contextRequirements (queried<IProcessContextRequirements> (*juceComponent))
{
    // Sets the reference count to 1, the reference that belongs to whoever created the relay.
    FUNKNOWN_CTOR
}

// The forwarding methods use processor and contextRequirements without a null check, so an object
// lacking one of these interfaces must not be wrapped.
bool ComponentRelay::canStandIn (FUnknown& made)
{
    return queried<IComponent> (made) != nullptr && queried<IAudioProcessor> (made) != nullptr
        && queried<IUnitInfo> (made) != nullptr && queried<IConnectionPoint> (made) != nullptr
        && queried<IProcessContextRequirements> (made) != nullptr;
}

QUARMELO_IMPLEMENT_REFCOUNT (ComponentRelay)

tresult PLUGIN_API ComponentRelay::queryInterface (const TUID interfaceId, void** obj)
{
    // Each macro line compares the id and, on a match, adds a reference, stores this cast to the
    // named interface and returns. FUnknown and IPluginBase go through IComponent because several
    // bases derive from FUnknown and a direct cast would be ambiguous. It also gives the same
    // FUnknown pointer each time, which COM-style identity comparison relies on.
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IComponent)
    QUERY_INTERFACE (interfaceId, obj, IPluginBase::iid, IComponent)
    QUERY_INTERFACE (interfaceId, obj, IComponent::iid, IComponent)
    QUERY_INTERFACE (interfaceId, obj, IAudioProcessor::iid, IAudioProcessor)
    QUERY_INTERFACE (interfaceId, obj, IUnitInfo::iid, IUnitInfo)
    QUERY_INTERFACE (interfaceId, obj, IConnectionPoint::iid, IConnectionPoint)
    QUERY_INTERFACE (interfaceId, obj, IProcessContextRequirements::iid, IProcessContextRequirements)
    QUERY_INTERFACE (interfaceId, obj, IJuceConnectionHolder::iid, IJuceConnectionHolder)
    if (FUnknownPrivate::iidEqual (interfaceId, processorLinkIid))
        return component->queryInterface (interfaceId, obj);
    *obj = nullptr;
    // Reached for ids that are neither listed nor the processor link. The link id is answered by
    // the wrapped component, so the pointer it gives out is not the relay's.
    return kNoInterface;
}

// Loading goes through the gate with the wrapped component as its target, while saving reads the
// component directly.
tresult PLUGIN_API ComponentRelay::setState (IBStream* state) { return restoreCheckedState (*component, state); }
tresult PLUGIN_API ComponentRelay::getState (IBStream* state) { return component->getState (state); }

tresult PLUGIN_API ComponentRelay::initialize (FUnknown* context) { return component->initialize (context); }
tresult PLUGIN_API ComponentRelay::terminate() { return component->terminate(); }
tresult PLUGIN_API ComponentRelay::getControllerClassId (TUID classId) { return component->getControllerClassId (classId); }
tresult PLUGIN_API ComponentRelay::setIoMode (IoMode mode) { return component->setIoMode (mode); }
int32 PLUGIN_API ComponentRelay::getBusCount (MediaType type, BusDirection dir) { return component->getBusCount (type, dir); }

tresult PLUGIN_API ComponentRelay::getBusInfo (MediaType type, BusDirection dir, int32 index, BusInfo& bus)
{
    return component->getBusInfo (type, dir, index, bus);
}

tresult PLUGIN_API ComponentRelay::getRoutingInfo (RoutingInfo& inInfo, RoutingInfo& outInfo)
{
    return component->getRoutingInfo (inInfo, outInfo);
}

tresult PLUGIN_API ComponentRelay::activateBus (MediaType type, BusDirection dir, int32 index, TBool state)
{
    return component->activateBus (type, dir, index, state);
}

tresult PLUGIN_API ComponentRelay::setActive (TBool state) { return component->setActive (state); }

tresult PLUGIN_API ComponentRelay::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                       SpeakerArrangement* outputs, int32 numOuts)
{
    // From here to getTailSamples calls go to the IAudioProcessor side of the same wrapped object,
    // so the order of setup, activation and processing stays the host's to keep.
    return processor->setBusArrangements (inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API ComponentRelay::getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arr)
{
    return processor->getBusArrangement (dir, index, arr);
}

tresult PLUGIN_API ComponentRelay::canProcessSampleSize (int32 symbolicSampleSize)
{
    return processor->canProcessSampleSize (symbolicSampleSize);
}

uint32 PLUGIN_API ComponentRelay::getLatencySamples() { return processor->getLatencySamples(); }
tresult PLUGIN_API ComponentRelay::setupProcessing (ProcessSetup& setup) { return processor->setupProcessing (setup); }
tresult PLUGIN_API ComponentRelay::setProcessing (TBool state) { return processor->setProcessing (state); }
// Runs on the thread the host processes on; the relay adds no lock, allocation or copy of the data
// to the call.
tresult PLUGIN_API ComponentRelay::process (ProcessData& data) { return processor->process (data); }
uint32 PLUGIN_API ComponentRelay::getTailSamples() { return processor->getTailSamples(); }

uint32 PLUGIN_API ComponentRelay::getProcessContextRequirements()
{
    return contextRequirements->getProcessContextRequirements();
}
} // namespace vornith::plugin::hostentry

/*
 * Answers a host's edit controller calls by passing them to one JUCE object, with a separate
 * reference for each interface. PluginFactoryRelay asks canStandIn before it constructs the relay,
 * because the forwarding methods use those references without a null check. From then on
 * queryInterface hands out pointers to the relay itself. Results come back as JUCE gave them,
 * except in createView, which wraps the view.
 */
#include "EditControllerRelay.h"

#include "PlugViewRelay.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vornith::plugin::hostentry
{
// owned adopts the caller's reference without adding one, so the caller must not release
// juceController afterwards. The two bases are initialised before controller, so their queries run
// while the caller's reference still keeps the object alive.
EditControllerRelay::EditControllerRelay (IEditController* juceController)
    : UnitInfoRelay (queried<IUnitInfo> (*juceController)),
      ConnectionPointRelay (queried<IConnectionPoint> (*juceController)),
      controller (owned (juceController)),
      controller2 (queried<IEditController2> (*juceController)),
      midiMapping (queried<IMidiMapping> (*juceController)),
      channelContext (queried<ChannelContext::IInfoListener> (*juceController))
{
    // The count starts at one for the creator: PluginFactoryRelay::handOver drops that reference
    // after queryInterface has taken another for the host.
    FUNKNOWN_CTOR
}

bool EditControllerRelay::canStandIn (FUnknown& made)
{
    // Has to cover the interfaces the constructor queries: one added there but not here could
    // leave a null member for a forwarding method to call through.
    return queried<IEditController> (made) != nullptr && queried<IEditController2> (made) != nullptr
        && queried<IMidiMapping> (made) != nullptr && queried<ChannelContext::IInfoListener> (made) != nullptr
        && queried<IUnitInfo> (made) != nullptr && queried<IConnectionPoint> (made) != nullptr;
}

QUARMELO_IMPLEMENT_REFCOUNT (EditControllerRelay)

// JUCE's controller also answers its own class id, and its processor's private
// one, with objects of its own: JUCE's component asks for the first to find
// the controller, which the connection point relays arrange instead.
tresult PLUGIN_API EditControllerRelay::queryInterface (const TUID interfaceId, void** obj)
{
    // The class inherits several FUnknown bases, so the cast must pick one. Picking the same one
    // each time lets a host compare FUnknown pointers to tell whether two interfaces belong to one
    // object.
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IEditController)
    QUERY_INTERFACE (interfaceId, obj, IPluginBase::iid, IEditController)
    QUERY_INTERFACE (interfaceId, obj, IEditController::iid, IEditController)
    QUERY_INTERFACE (interfaceId, obj, IEditController2::iid, IEditController2)
    QUERY_INTERFACE (interfaceId, obj, IMidiMapping::iid, IMidiMapping)
    QUERY_INTERFACE (interfaceId, obj, ChannelContext::IInfoListener::iid, ChannelContext::IInfoListener)
    QUERY_INTERFACE (interfaceId, obj, IUnitInfo::iid, IUnitInfo)
    QUERY_INTERFACE (interfaceId, obj, IConnectionPoint::iid, IConnectionPoint)
    QUERY_INTERFACE (interfaceId, obj, IJuceConnectionHolder::iid, IJuceConnectionHolder)
    *obj = nullptr;
    return kNoInterface;
}

IPlugView* PLUGIN_API EditControllerRelay::createView (FIDString name)
{
    auto* view = controller->createView (name);
    // The reference that came with JUCE's view moves into the PlugViewRelay, whose own count
    // starts at one for the host, so nothing is released here. Null stays null, since
    // PlugViewRelay calls its view unconditionally.
    return view != nullptr ? new PlugViewRelay (view) : nullptr;
}

tresult PLUGIN_API EditControllerRelay::initialize (FUnknown* context) { return controller->initialize (context); }
tresult PLUGIN_API EditControllerRelay::terminate() { return controller->terminate(); }
tresult PLUGIN_API EditControllerRelay::setComponentState (IBStream* state) { return controller->setComponentState (state); }
tresult PLUGIN_API EditControllerRelay::setState (IBStream* state) { return controller->setState (state); }
tresult PLUGIN_API EditControllerRelay::getState (IBStream* state) { return controller->getState (state); }
int32 PLUGIN_API EditControllerRelay::getParameterCount() { return controller->getParameterCount(); }

tresult PLUGIN_API EditControllerRelay::getParameterInfo (int32 paramIndex, ParameterInfo& info)
{
    return controller->getParameterInfo (paramIndex, info);
}

tresult PLUGIN_API EditControllerRelay::getParamStringByValue (ParamID id, ParamValue valueNormalized, String128 string)
{
    return controller->getParamStringByValue (id, valueNormalized, string);
}

tresult PLUGIN_API EditControllerRelay::getParamValueByString (ParamID id, TChar* string, ParamValue& valueNormalized)
{
    return controller->getParamValueByString (id, string, valueNormalized);
}

ParamValue PLUGIN_API EditControllerRelay::normalizedParamToPlain (ParamID id, ParamValue valueNormalized)
{
    return controller->normalizedParamToPlain (id, valueNormalized);
}

ParamValue PLUGIN_API EditControllerRelay::plainParamToNormalized (ParamID id, ParamValue plainValue)
{
    return controller->plainParamToNormalized (id, plainValue);
}

ParamValue PLUGIN_API EditControllerRelay::getParamNormalized (ParamID id) { return controller->getParamNormalized (id); }

tresult PLUGIN_API EditControllerRelay::setParamNormalized (ParamID id, ParamValue value)
{
    return controller->setParamNormalized (id, value);
}

// JUCE's controller gets the host's handler itself, so what it reports there reaches the host
// without passing the relay.
tresult PLUGIN_API EditControllerRelay::setComponentHandler (IComponentHandler* handler)
{
    return controller->setComponentHandler (handler);
}

tresult PLUGIN_API EditControllerRelay::setKnobMode (KnobMode mode) { return controller2->setKnobMode (mode); }
tresult PLUGIN_API EditControllerRelay::openHelp (TBool onlyCheck) { return controller2->openHelp (onlyCheck); }
tresult PLUGIN_API EditControllerRelay::openAboutBox (TBool onlyCheck) { return controller2->openAboutBox (onlyCheck); }

// JUCE writes straight into the host's id; the result tells whether an assignment was found.
tresult PLUGIN_API EditControllerRelay::getMidiControllerAssignment (int32 busIndex, int16 channel,
                                                                     CtrlNumber midiControllerNumber, ParamID& id)
{
    return midiMapping->getMidiControllerAssignment (busIndex, channel, midiControllerNumber, id);
}

tresult PLUGIN_API EditControllerRelay::setChannelContextInfos (IAttributeList* list)
{
    return channelContext->setChannelContextInfos (list);
}
} // namespace vornith::plugin::hostentry

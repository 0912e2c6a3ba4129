#include "EditControllerRelay.h"

#include "PlugViewRelay.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vornith::plugin::hostentry
{
EditControllerRelay::EditControllerRelay (IEditController* juceController) : controller (owned (juceController))
{
    FUNKNOWN_CTOR
}

QUARMELO_IMPLEMENT_REFCOUNT (EditControllerRelay)

tresult PLUGIN_API EditControllerRelay::queryInterface (const TUID interfaceId, void** obj)
{
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IEditController)
    QUERY_INTERFACE (interfaceId, obj, IPluginBase::iid, IEditController)
    QUERY_INTERFACE (interfaceId, obj, IEditController::iid, IEditController)
    return controller->queryInterface (interfaceId, obj);
}

IPlugView* PLUGIN_API EditControllerRelay::createView (FIDString name)
{
    auto* view = controller->createView (name);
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

tresult PLUGIN_API EditControllerRelay::setComponentHandler (IComponentHandler* handler)
{
    return controller->setComponentHandler (handler);
}
} // namespace vornith::plugin::hostentry

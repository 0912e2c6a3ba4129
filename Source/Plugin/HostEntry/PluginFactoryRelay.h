#pragma once

// The factory the plug-in's module exports. It passes every call on to JUCE's
// factory and wraps the edit controllers it makes (EditControllerRelay), so
// that the editor views they make close safely in either order a host uses,
// and the audio components it makes (ComponentRelay), so that a state a host
// restores is checked before JUCE's wrapper reads it.
// While it lives it also keeps the X window manager's atoms in existence
// (WindowManagerAtoms).

#include "WindowManagerAtoms.h"

#include "Vst3Interfaces.h"

#include <memory>

namespace vornith::plugin::hostentry
{
class PluginFactoryRelay final : public Steinberg::IPluginFactory3
{
public:
    // Takes over the caller's reference to the factory.
    PluginFactoryRelay (Steinberg::IPluginFactory* juceFactory, std::unique_ptr<WindowManagerAtoms> atoms);

    DECLARE_FUNKNOWN_METHODS

    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString interfaceId,
                                                  void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    ~PluginFactoryRelay() = default;

    // The instance itself, or a relay standing in for it when it is an edit
    // controller or an audio component, as the interface the host asked for.
    static Steinberg::tresult handOver (Steinberg::FUnknown* made, Steinberg::FIDString interfaceId, void** obj);

    std::unique_ptr<WindowManagerAtoms> atoms;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory;
};
} // namespace vornith::plugin::hostentry

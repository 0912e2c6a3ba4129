#pragma once

// The bundle's audio component as a host makes it: the module loaded with
// dlopen, GetPluginFactory, the audio class created through the factory and
// initialised with a host context that offers nothing beyond its name. State
// goes in and out through the component's IBStream calls.

#include "PluginModule.h"

#include <memory>
#include <string>
#include <vector>

namespace quarmelo::test
{
class BundleComponent
{
public:
    // Nothing, with the reason in `error`, when the bundle cannot be loaded or
    // offers no audio component.
    static std::unique_ptr<BundleComponent> load (const std::string& bundle, std::string& error);
    ~BundleComponent();

    BundleComponent (const BundleComponent&) = delete;
    BundleComponent& operator= (const BundleComponent&) = delete;

    // setState over a stream of exactly these bytes, as the host's answer.
    Steinberg::tresult restore (const std::vector<char>& bytes);
    // What getState writes; empty when it fails.
    std::vector<char> save();

    Steinberg::Vst::IComponent& component() { return *audioComponent; }
    lifecycle::PluginModule& module() { return *pluginModule; }
    Steinberg::FUnknown* hostContext();

private:
    BundleComponent() = default;

    struct Host;
    std::unique_ptr<Host> host;
    std::unique_ptr<lifecycle::PluginModule> pluginModule;
    Steinberg::Vst::IComponent* audioComponent = nullptr;
};
} // namespace quarmelo::test

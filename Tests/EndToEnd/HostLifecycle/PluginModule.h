#pragma once

// A VST3 module loaded as a host loads one: dlopen of the bundle's shared
// object, ModuleEntry, GetPluginFactory; and unloaded in reverse.

#include "Vst3Sdk.h"

#include <memory>
#include <string>

namespace quarmelo::lifecycle
{
class PluginModule
{
public:
    static std::unique_ptr<PluginModule> load (const std::string& bundle, std::string& error);
    ~PluginModule();

    PluginModule (const PluginModule&) = delete;
    PluginModule& operator= (const PluginModule&) = delete;

    Steinberg::IPluginFactory& factory() { return *pluginFactory; }

    // The class id of the first class of the given category.
    bool findClass (const char* category, Steinberg::TUID classId);

    // Releases the factory, calls ModuleExit and closes the library.
    void unload();

private:
    PluginModule (void* library, Steinberg::IPluginFactory* factory);

    void* library = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};
} // namespace quarmelo::lifecycle

/*
 * Turns a bundle path into a loaded module with a factory, or into a null pointer and a reason in
 * the caller's error string. A failing load undoes the steps it had completed, so a PluginModule
 * exists only once it has both library and factory. From then on unload(), called directly or by
 * the destructor, lets both go.
 */
#include "PluginModule.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

using namespace Steinberg;

namespace quarmelo::lifecycle
{
namespace
{
    std::string sharedObjectIn (const std::string& bundle)
    {
        const auto folder = std::filesystem::path (bundle) / "Contents" / "x86_64-linux";
        // With the error code, a missing folder gives an empty loop and so an empty path, instead
        // of an exception.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator (folder, ignored))
            if (entry.path().extension() == ".so")
                return entry.path().string();
        return {};
    }

    template <typename Function>
    Function symbol (void* library, const char* name)
    {
        return reinterpret_cast<Function> (dlsym (library, name));
    }
} // namespace

std::unique_ptr<PluginModule> PluginModule::load (const std::string& bundle, std::string& error)
{
    const auto path = sharedObjectIn (bundle);
    if (path.empty())
    {
        error = "no shared object in " + bundle + "/Contents/x86_64-linux";
        return nullptr;
    }
    auto* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        error = std::string ("dlopen failed: ") + dlerror();
        return nullptr;
    }
    // A module without ModuleEntry is accepted; only an entry that returns false fails the load,
    // and ModuleExit is then not called.
    if (auto entry = symbol<bool (*) (void*)> (library, "ModuleEntry"); entry != nullptr && ! entry (library))
    {
        dlclose (library);
        error = "ModuleEntry failed";
        return nullptr;
    }
    auto getFactory = symbol<IPluginFactory* (PLUGIN_API*) ()> (library, "GetPluginFactory");
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        if (auto exit = symbol<bool (*)()> (library, "ModuleExit"))
            exit();
        dlclose (library);
        error = "the module offers no factory";
        return nullptr;
    }
    return std::unique_ptr<PluginModule> (new PluginModule (library, factory));
}

PluginModule::PluginModule (void* libraryIn, IPluginFactory* factory) : library (libraryIn), pluginFactory (factory) {}

PluginModule::~PluginModule() { unload(); }

bool PluginModule::findClass (const char* category, TUID classId)
{
    for (int32 i = 0; i < pluginFactory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (pluginFactory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
        {
            std::memcpy (classId, info.cid, sizeof (TUID));
            return true;
        }
    }
    return false;
}

void PluginModule::unload()
{
    // A second call, such as the destructor's after an explicit unload(), ends here.
    if (library == nullptr)
        return;
    // The factory's code lives in the library, so it is released before dlclose; factory() and
    // findClass() must not be called afterwards.
    pluginFactory->release();
    pluginFactory = nullptr;
    if (auto exit = symbol<bool (*)()> (library, "ModuleExit"))
        exit();
    dlclose (library);
    library = nullptr;
}
} // namespace quarmelo::lifecycle

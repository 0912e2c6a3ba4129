/*
 * Redirects the process's home lookups into a throwaway tree with setenv, so the object must exist
 * before those paths are read and outlive their use.
 */
#include "IsolatedHome.h"

#include "State/Files/LocationVariables.h"

#include <cstdlib>

namespace quarmelo::tools
{
namespace
{
bool pointAt (const char* variable, const juce::File& folder)
{
    return folder.createDirectory().wasOk() && ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1) == 0;
}
} // namespace

IsolatedHome::IsolatedHome()
    : root (juce::File::createTempFile ("quarmelo-tour-pictures"))
{
    const auto home = root.getChildFile ("home");
    // createTempFile only picks an unused name, so the root is created here. The chain stops at
    // the first failure and leaves ready false for the caller to check.
    ready = root.createDirectory().wasOk()
         && pointAt ("HOME", home)
         && pointAt ("XDG_CONFIG_HOME", home.getChildFile (".config"))
         && pointAt ("XDG_DATA_HOME", home.getChildFile (".local/share"))
         && pointAt ("XDG_CACHE_HOME", home.getChildFile (".cache"))
         && pointAt ("XDG_STATE_HOME", home.getChildFile (".local/state"))
         && workFolder().createDirectory().wasOk();
    for (const auto* variable : vornith::state::locationVariables)
        ::unsetenv (variable);
}

IsolatedHome::~IsolatedHome()
{
    root.deleteRecursively();
}
} // namespace quarmelo::tools

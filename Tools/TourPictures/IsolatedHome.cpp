#include "IsolatedHome.h"

#include <cstdlib>

namespace quarmelo::tools
{
namespace
{
/** The instrument's variables that name where it finds or keeps files. */
constexpr const char* locationVariables[] = {
    "QUARMELO_PRESET_USER_FOLDER",
    "QUARMELO_PRESET_FACTORY_FOLDER",
    "QUARMELO_PRESET_LEGACY_USER_FOLDER",
    "QUARMELO_ONESHOT_LIBRARY",
    "QUARMELO_DEFAULT_STATE_FILE",
    "QUARMELO_VST3_BUNDLE",
    "QUARMELO_SKIN_ROOT",
    "QUARMELO_MATRIX_MACRO_MANIFEST",
};

bool pointAt (const char* variable, const juce::File& folder)
{
    return folder.createDirectory().wasOk() && ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1) == 0;
}
} // namespace

IsolatedHome::IsolatedHome()
    : root (juce::File::createTempFile ("quarmelo-tour-pictures"))
{
    const auto home = root.getChildFile ("home");
    ready = root.createDirectory().wasOk()
         && pointAt ("HOME", home)
         && pointAt ("XDG_CONFIG_HOME", home.getChildFile (".config"))
         && pointAt ("XDG_DATA_HOME", home.getChildFile (".local/share"))
         && pointAt ("XDG_CACHE_HOME", home.getChildFile (".cache"))
         && pointAt ("XDG_STATE_HOME", home.getChildFile (".local/state"))
         && workFolder().createDirectory().wasOk();
    for (const auto* variable : locationVariables)
        ::unsetenv (variable);
}

IsolatedHome::~IsolatedHome()
{
    root.deleteRecursively();
}
} // namespace quarmelo::tools

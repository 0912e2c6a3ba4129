#include "UI/Skin/SkinLocation.h"

#include <dlfcn.h>

namespace vornith::skin::native
{
namespace
{
/** The file of the loaded image (the plug-in's shared object, or the
    program) that holds this code. */
juce::File ownImageFile()
{
    Dl_info info {};

    if (::dladdr (reinterpret_cast<const void*> (&ownImageFile), &info) == 0 || info.dli_fname == nullptr
        || *info.dli_fname == 0)
        return {};

    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (info.dli_fname));
}
} // namespace

juce::File resolveNativeSkinRoot()
{
    try
    {
        const auto configured = juce::SystemStats::getEnvironmentVariable ("QUARMELO_SKIN_ROOT", {});

        if (configured.isNotEmpty())
            return juce::File::isAbsolutePath (configured) ? juce::File (configured) : juce::File();

        const auto image = ownImageFile();

        if (image == juce::File())
            return {};

        // Contents/<architecture>/QUARMELO.so -> Contents/Resources/QUARMELO/skins
        const auto skins = image.getParentDirectory().getParentDirectory().getChildFile ("Resources/QUARMELO/skins");
        return skins.isDirectory() ? skins : juce::File();
    }
    catch (...)
    {
        return {};
    }
}

bool expansionProofPermitted()
{
    return juce::SystemStats::getEnvironmentVariable ("QUARMELO_ALLOW_SKIN_PROOF", {}) == "1";
}
} // namespace vornith::skin::native

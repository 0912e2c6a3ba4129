#include "UI/Panels/PrivateFolder.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vornith::ui
{
juce::File privateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    if (::mkdir (path.toRawUTF8(), S_IRWXU) != 0 && errno != EEXIST)
        return {};

    struct stat status {};
    const bool usable = ::lstat (path.toRawUTF8(), &status) == 0 && S_ISDIR (status.st_mode)
                        && status.st_uid == ::getuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    return usable ? folder : juce::File {};
}

juce::File privateMidiTempFolder()
{
    const auto name = "QUARMELO-MIDI-" + juce::String ((juce::int64) ::getuid());
    return privateFolder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name));
}
} // namespace vornith::ui

// Feeds arbitrary bytes to the bank importer as the file a user dropped. The
// first byte picks what the file claims to be (bank archive, ZIP or preset);
// the rest is the file. Any crash, hang, sanitizer report or unbounded
// allocation is a finding, and so is a refusal that leaves anything behind in
// the user folder or comes without a sentence.

#include "State/Presets/PresetManager.h"

#include "../ScratchFolder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const auto& work = quarmelo::fuzz::scratchFolder();
    const auto user = work.getChildFile ("User");
    user.deleteRecursively (false);

    const char* extensions[] { ".quarmelobank", ".zip", ".quarmelopreset" };
    const auto source = work.getChildFile (juce::String ("Input") + extensions[data[0] % 3]);
    source.replaceWithData (data + 1, size - 1);

    std::vector<vornith::state::PresetManager::Source> imported;
    juce::String error;

    if (! vornith::state::PresetManager::importBankFiles (source, user, {}, {}, imported, error))
    {
        if (error.isEmpty() || user.getNumberOfChildFiles (juce::File::findFilesAndDirectories) != 0
            || ! imported.empty())
            __builtin_trap();
    }

    return 0;
}

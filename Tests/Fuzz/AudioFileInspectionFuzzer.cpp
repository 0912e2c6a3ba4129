// Feeds arbitrary bytes to audio-file inspection. The first byte picks the
// extension (and so the decoder) and the road: a file of this process, as a
// dropped file is read, or the bytes in memory, as a package's audio is
// (its streams seek differently past the end). A sample that comes back
// must keep every one-shot limit.

#include "State/Samples/OneShotAudioImport.h"
#include "State/Samples/OneShotState.h"

#include "ScratchFolder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

using quarmelo::fuzz::scratchFolder;
using vornith::state::OneShotAudioImport;
using vornith::state::OneShotState;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    const auto name = juce::String ("input") + extensions[data[0] % 4];
    const bool inMemory = (data[0] & 4) != 0;

    juce::String error;
    std::shared_ptr<const vornith::dsp::oneshot::Sample> sample;

    if (inMemory)
    {
        sample = OneShotAudioImport::inspectBytes (juce::MemoryBlock (data + 1, size - 1), name, 60, error);
    }
    else
    {
        const auto file = scratchFolder().getChildFile (name);
        file.replaceWithData (data + 1, size - 1);
        sample = OneShotState::inspectFile (file, 60, error);
    }

    if ((sample == nullptr) == error.isEmpty())
        std::abort();

    if (sample != nullptr)
    {
        if (! sample->valid())
            std::abort();
        for (const auto* channel : { &sample->audio->left, &sample->audio->right })
            for (const float v : *channel)
                if (! std::isfinite (v) || std::abs (v) > 64.0f)
                    std::abort();
    }
    return 0;
}

// Feeds arbitrary bytes to audio-file inspection. The first byte picks the
// extension (and so the decoder); the rest is written to a file of this
// process. A sample that comes back must keep every one-shot limit.

#include "State/Samples/OneShotState.h"

#include "ScratchFolder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using quarmelo::fuzz::scratchFolder;
using vornith::state::OneShotState;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".ogg" };
    const auto file = scratchFolder().getChildFile (juce::String ("input") + extensions[data[0] % 4]);
    file.replaceWithData (data + 1, size - 1);

    juce::String error;
    const auto sample = OneShotState::inspectFile (file, 60, error);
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

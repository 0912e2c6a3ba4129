// Feeds arbitrary text to the one-shot and wavetable payload readers. Beyond
// not crashing, every payload that reads must write back to a text that reads
// to the same set and writes to the same text again.

#include "State/Samples/OneShotState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using vornith::state::OneShotState;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    juce::String error;
    const auto bundle = OneShotState::decode (text, error);
    if ((bundle == nullptr) == error.isEmpty())
        std::abort(); // a failure always carries its sentence, a success none

    if (bundle != nullptr)
    {
        const auto written = OneShotState::encode (bundle);
        const auto reread = OneShotState::decode (written, error);
        if (reread == nullptr || reread->identity != bundle->identity || OneShotState::encode (reread) != written)
            std::abort();
    }

    const auto wavetables = OneShotState::decodeWavetables (text, error);
    if (wavetables != nullptr)
        for (const auto& asset : wavetables->assets)
            if (asset.sample != nullptr && asset.wavetable == nullptr)
                std::abort();
    return 0;
}

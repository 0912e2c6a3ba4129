// Feeds arbitrary bytes to the strict JSON reader that art package indexes
// go through. A crash, hang, sanitizer report or unbounded allocation is a
// finding, and so is any failure other than an "invalid JSON: " refusal.

#include "UI/Skin/StrictJson.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock document (data, size);

    try
    {
        kembrot::ui::parseStrictJson (document);
    }
    catch (const std::runtime_error& refusal)
    {
        if (juce::String (refusal.what()).startsWith ("invalid JSON: ") == false)
            __builtin_trap();
    }

    return 0;
}

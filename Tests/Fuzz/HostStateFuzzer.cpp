// libFuzzer target for the host state reader: whatever a project hands the
// processor, it must not crash, hang or allocate without bound, and a blob it
// accepts must leave a state that writes, reads and writes again to the same
// bytes.

#include "Plugin/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct Instance
{
    Instance()
    {
        // No user default sound: every run starts from the same instance.
        ::setenv ("QUARMELO_DEFAULT_STATE_FILE", "/nonexistent/quarmelo-fuzz/default-state.bin", 1);
        processor = std::make_unique<VornithAudioProcessor>();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<VornithAudioProcessor> processor;
};

Instance& instance()
{
    static Instance shared;
    return shared;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = *instance().processor;

    juce::MemoryBlock before;
    processor.getStateInformation (before);
    processor.setStateInformation (data, (int) size);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    if (after != before)
    {
        // Accepted: the state it left must be a fixed point of write and read.
        processor.setStateInformation (after.getData(), (int) after.getSize());
        juce::MemoryBlock again;
        processor.getStateInformation (again);
        if (again != after)
            std::abort();
    }
    return 0;
}

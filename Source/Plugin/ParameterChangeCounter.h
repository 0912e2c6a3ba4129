#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <string_view>

namespace vornith::plugin
{
/** Counts every change of the instrument's host parameters, so the audio
    thread can tell at a block start whether any value it read before may have
    moved. The tree's raw value of a parameter only ever changes right before
    the tree tells its listeners, on whatever thread made the change; this
    listener then raises the count. A reader that takes the count before it
    reads the values and reads again whenever the count moved never keeps a
    stale value. */
class ParameterChangeCounter : private juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterChangeCounter() = default;
    ~ParameterChangeCounter() override;

    /** Message thread, at construction: listens to the parameter `id`. */
    void listenTo (juce::AudioProcessorValueTreeState& tree, std::string_view id);

    /** Any thread: a change made straight in a parameter's raw value, which
        the tree does not see, counts too. */
    void noteChange() noexcept { changes.fetch_add (1, std::memory_order_acq_rel); }

    /** Any thread: the number of changes so far. */
    std::uint64_t count() const noexcept { return changes.load (std::memory_order_acquire); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState* listenedTree = nullptr;
    juce::StringArray listenedIds;
    std::atomic<std::uint64_t> changes { 0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterChangeCounter)
};

/** What a reader on the audio thread keeps to know whether its values are
    still those of the parameters: the count it read them at. */
struct ParameterReadStamp
{
    std::uint64_t count = 0;
    bool valid = false;

    bool isCurrent (std::uint64_t now) const noexcept { return valid && count == now; }
    void mark (std::uint64_t now) noexcept { count = now, valid = true; }
    void forget() noexcept { valid = false; }
};
} // namespace vornith::plugin

namespace vornith::plugin
{
/** A value the audio thread reads from the parameters, kept until any
    parameter changes: most blocks find every parameter where it was. */
template <typename Value>
struct CachedParameterRead
{
    template <typename Read>
    const Value& readIfMoved (const ParameterChangeCounter& changes, Read&& read) noexcept
    {
        const auto now = changes.count(); // before the read, so a change during it is read again
        if (! stamp.isCurrent (now))
        {
            value = read();
            stamp.mark (now);
        }
        return value;
    }

    Value value {};
    ParameterReadStamp stamp;
};
} // namespace vornith::plugin

#pragma once

// Records what JUCE logs while it lives: a pool thread that JUCE kills by
// force says so there ("!! killing thread by force !!").

#include <juce_core/juce_core.h>

#include <mutex>

namespace quarmelo::test
{
class LogRecorder final : public juce::Logger
{
public:
    LogRecorder() { juce::Logger::setCurrentLogger (this); }
    ~LogRecorder() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lines.add (message);
    }

    juce::String text()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return lines.joinIntoString ("\n");
    }

    LogRecorder (const LogRecorder&) = delete;
    LogRecorder& operator= (const LogRecorder&) = delete;

private:
    std::mutex mutex;
    juce::StringArray lines;
};
} // namespace quarmelo::test

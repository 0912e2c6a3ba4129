/*
 * Turns an exception caught from a job into a sentence to show, and holds one shared hook that can
 * make a named job throw as it starts.
 */
#include "State/JobFailure.h"

#include <atomic>
#include <new>

namespace vornith::state
{
namespace
{
// Made when the library loads, so reporting a failure (perhaps for lack of
// memory) only copies a reference-counted string.
const juce::String outOfMemorySentence ("There was not enough memory to finish this task.");
const juce::String unexpectedSentence ("An unexpected error stopped this task.");

std::atomic<JobFaultInjection> faultInjection { nullptr };
} // namespace

juce::String jobFailureSentence (std::exception_ptr failure) noexcept
{
    try
    {
        std::rethrow_exception (failure);
    }
    catch (const std::bad_alloc&)
    {
        return outOfMemorySentence;
    }
    catch (const std::exception& e)
    {
        // Building the text can itself run out of memory, and an exception leaving this noexcept
        // function would end the process.
        try
        {
            const auto text = juce::String (juce::CharPointer_UTF8 (e.what())).trim();
            return text.isNotEmpty() ? text : unexpectedSentence;
        }
        catch (...)
        {
            return outOfMemorySentence;
        }
    }
    catch (...)
    {
        return unexpectedSentence;
    }
}

void setJobFaultInjection (JobFaultInjection injection) noexcept
{
    faultInjection.store (injection);
}

void injectJobFault (const char* job)
{
    // Loaded once, so the test and the call use the same pointer even if another thread changes
    // it.
    if (const auto injection = faultInjection.load())
        injection (job);
}
} // namespace vornith::state

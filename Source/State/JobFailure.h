#pragma once

#include <juce_core/juce_core.h>

#include <exception>
#include <optional>

namespace vornith::state
{
/** The sentence a caller shows for work that ended by throwing `failure`:
    the exception's own text when it has one, a plain sentence for lack of
    memory or anything else. Never throws. */
juce::String jobFailureSentence (std::exception_ptr failure) noexcept;

/** Lets a test make the named work throw as it starts, to prove that every
    job turns any exception into its caller's sentence. Only tests set it;
    `nullptr` (the default) injects nothing. */
using JobFaultInjection = void (*) (const char* job);
void setJobFaultInjection (JobFaultInjection injection) noexcept;
void injectJobFault (const char* job);

/** Runs `work` so that nothing it throws escapes (an exception leaving a
    pool job ends the host's process): empty when it finished, otherwise the
    sentence for what it threw. `job` names the work for fault injection. */
template <typename Work>
std::optional<juce::String> failureOf (const char* job, Work&& work) noexcept
{
    try
    {
        injectJobFault (job);
        work();
        return std::nullopt;
    }
    catch (...)
    {
        return jobFailureSentence (std::current_exception());
    }
}
} // namespace vornith::state

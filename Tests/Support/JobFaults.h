#pragma once

// Makes one named background job throw as it starts, to show that whatever a
// job throws reaches its caller as a sentence and never ends the process.

#include "State/JobFailure.h"

#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarmelo::test
{
/** One kind of exception a job may meet, and the sentence its caller shows. */
struct JobFaultKind
{
    const char* name;
    std::function<void()> raise;
    juce::String sentence;
};

/** Out of memory, an ordinary error with its own text, and a type that is
    no std::exception at all. */
inline const std::vector<JobFaultKind>& jobFaultKinds()
{
    static const std::vector<JobFaultKind> kinds {
        { "out of memory", [] { throw std::bad_alloc(); }, "There was not enough memory to finish this task." },
        { "a runtime error", [] { throw std::runtime_error ("The disk went away."); }, "The disk went away." },
        { "a foreign type", [] { throw 42; }, "An unexpected error stopped this task." },
    };
    return kinds;
}

/** While it lives, the job named `job` throws `kind` each time it starts. */
class ScopedJobFault
{
public:
    ScopedJobFault (std::string job, const JobFaultKind& kind)
    {
        {
            const std::lock_guard<std::mutex> lock (shared().mutex);
            shared().job = std::move (job);
            shared().raise = kind.raise;
            shared().hits = 0;
        }
        vornith::state::setJobFaultInjection (&inject);
    }

    ~ScopedJobFault()
    {
        vornith::state::setJobFaultInjection (nullptr);
        const std::lock_guard<std::mutex> lock (shared().mutex);
        shared().raise = nullptr;
    }

    /** How often the job started (and threw) so far. */
    static int hits()
    {
        const std::lock_guard<std::mutex> lock (shared().mutex);
        return shared().hits;
    }

    ScopedJobFault (const ScopedJobFault&) = delete;
    ScopedJobFault& operator= (const ScopedJobFault&) = delete;

private:
    struct Shared
    {
        std::mutex mutex;
        std::string job;
        std::function<void()> raise;
        int hits = 0;
    };

    static Shared& shared()
    {
        static Shared state;
        return state;
    }

    static void inject (const char* job)
    {
        std::function<void()> raise;

        {
            const std::lock_guard<std::mutex> lock (shared().mutex);

            if (shared().job != job || ! shared().raise)
                return;

            ++shared().hits;
            raise = shared().raise;
        }

        raise();
    }
};
} // namespace quarmelo::test

#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vornith::state::content
{
/** The progress reporter of one content operation on one thread. The
    operation opens a scope; code anywhere below it reports to the thread's
    current scope without being handed a callback. Reports within a phase are
    throttled to one per 100 ms. */
class ProgressScope
{
public:
    using Callback = std::function<void (const juce::String& phase, juce::int64 done, juce::int64 total)>;

    explicit ProgressScope (Callback callback);
    ~ProgressScope();

    ProgressScope (const ProgressScope&) = delete;
    ProgressScope& operator= (const ProgressScope&) = delete;

    /** The scope of this thread's running operation, or null. */
    static ProgressScope* current();

    /** Starts a phase on the current scope, if any, and reports it at once.
        A total of 0 means the amount of work is unknown. */
    static void setPhase (const juce::String& text, juce::int64 total);

    /** Counts work done on the current scope, if any. */
    static void advance (juce::int64 units);

private:
    void startPhase (const juce::String& text, juce::int64 total);
    void add (juce::int64 units);
    void report();

    Callback callback;
    ProgressScope* previous = nullptr;
    juce::String phase;
    juce::int64 done = 0;
    juce::int64 total = 0;
    double lastReportMs = 0.0;
};
} // namespace vornith::state::content

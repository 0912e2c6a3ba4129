#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** What one run of quarmelo-host gave: its exit code and its output
    (standard output and error together, trimmed). */
struct HostOutcome
{
    int exitCode = -1;
    juce::String output;
};

/** Runs the quarmelo-host binary at `hostPath` with the arguments and waits
    up to a minute for it. */
inline HostOutcome runHost (const juce::String& hostPath, juce::StringArray arguments)
{
    arguments.insert (0, hostPath);
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return {};

    HostOutcome outcome;
    outcome.output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (60000);
    outcome.exitCode = (int) process.getExitCode();
    return outcome;
}
} // namespace quarmelo::test

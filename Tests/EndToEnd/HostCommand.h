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

/** Runs the quarmelo-host binary at `hostPath` with the arguments until it
    ends. Its scenarios bound their own waits, so no time limit is set here
    beyond ctest's own. */
inline HostOutcome runHost (const juce::String& hostPath, juce::StringArray arguments)
{
    arguments.insert (0, hostPath);
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "Could not start " + arguments.joinIntoString (" ") };

    HostOutcome outcome;
    // Reads until the program closes its output, which it does on exit.
    outcome.output = process.readAllProcessOutput().trim();
    // A program still running here kept its output closed without ending;
    // its exit code would read as 0, so it is reported instead.
    constexpr int exitBoundMs = 5 * 60 * 1000;
    if (! process.waitForProcessToFinish (exitBoundMs))
    {
        process.kill();
        return { -1, outcome.output + "\n(" + hostPath + " closed its output but had not exited after 5 min)" };
    }
    outcome.exitCode = (int) process.getExitCode();
    return outcome;
}
} // namespace quarmelo::test

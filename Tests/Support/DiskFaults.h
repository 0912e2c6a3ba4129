#pragma once

// Ways to make a disk fill up under a test without filling the machine's: a
// file-size limit for a child process, and a small tmpfs of its own in a
// private mount namespace.

#include <juce_core/juce_core.h>

#include <csignal>
#include <sys/resource.h>

namespace quarmelo::test
{
/** In a child process: every write past `bytes` fails with EFBIG, as on a
    full disk, instead of killing the process with SIGXFSZ. */
inline void limitFileSize (juce::int64 bytes)
{
    std::signal (SIGXFSZ, SIG_IGN);
    const rlimit limit { static_cast<rlim_t> (bytes), static_cast<rlim_t> (bytes) };
    ::setrlimit (RLIMIT_FSIZE, &limit);
}

/** How a program run to its end finished. */
struct Finished
{
    int exitCode = -1;
    juce::String output;
};

/** Runs the program with its arguments, collecting standard output and
    error, for at most a minute. */
inline Finished runToEnd (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + arguments[0] };

    Finished finished;
    finished.output = process.readAllProcessOutput().trim();
    process.waitForProcessToFinish (60000);
    finished.exitCode = static_cast<int> (process.getExitCode());
    return finished;
}

/** Why this machine cannot give a process a small tmpfs of its own (a user
    and mount namespace, which many CI containers refuse), or empty when it
    can. */
inline juce::String smallTmpfsRefusal (const juce::File& folder)
{
    folder.createDirectory();
    const auto probe = runToEnd ({ "unshare", "-rm", "sh", "-c", "mount -t tmpfs -o size=16k tmpfs \"$0\"",
                                   folder.getFullPathName() });
    return probe.exitCode == 0 ? juce::String()
                               : "no private tmpfs here (exit " + juce::String (probe.exitCode) + "): " + probe.output;
}

/** Runs the script in a namespace of its own with a tmpfs of `size` (as
    mount takes it: "16k") mounted on the folder; the script sees the folder
    as $0 and `program` as $1, and the tmpfs with everything left in it is
    gone when the script ends. Returns what the script printed. */
inline juce::String onSmallTmpfs (const juce::File& folder, const juce::String& script, const juce::String& program,
                                  const juce::String& size = "16k")
{
    return runToEnd ({ "unshare", "-rm", "sh", "-c",
                       "mount -t tmpfs -o size=" + size + " tmpfs \"$0\" && cd \"$0\" && " + script,
                       folder.getFullPathName(), program })
        .output;
}
} // namespace quarmelo::test

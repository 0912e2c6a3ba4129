// A second process for the preset tests: holds a library or curation lock
// until told to let go, hides a preset through the curation file, or writes
// a preset file with an ordinary user's rights.
//
//   hold-library <folder> <ready-file> <release-file>
//   hold-curation <user-folder> <ready-file> <release-file>
//   hide <user-folder> <identity>
//   write-unprivileged <target> <text>
//
// Prints the outcome on standard output and exits 0 when it did its job.

#include "State/Presets/PresetCuration.h"
#include "State/Presets/PresetFileWriter.h"
#include "State/Presets/PresetLibraryMutationLock.h"

#include <juce_core/juce_core.h>

#include <iostream>
#include <unistd.h>

namespace
{
constexpr int releaseTimeoutMs = 30000;

/** Tells the test the lock is held, then waits for its word to let go. */
void signalAndWait (const juce::File& ready, const juce::File& release)
{
    ready.replaceWithText ("held");
    const auto deadline = juce::Time::getMillisecondCounter() + releaseTimeoutMs;

    while (! release.exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);
}

int holdLibrary (const juce::StringArray& args)
{
    vornith::state::PresetLibraryMutationLock lock { juce::File (args[2]) };
    std::cout << (lock.locked ? "locked" : "busy") << std::endl;

    if (! lock.locked)
        return 1;

    signalAndWait (juce::File (args[3]), juce::File (args[4]));
    return 0;
}

int holdCuration (const juce::StringArray& args)
{
    juce::InterProcessLock lock (vornith::state::PresetCuration::lockNameFor (juce::File (args[2])));

    if (! lock.enter (0))
        return 1;

    signalAndWait (juce::File (args[3]), juce::File (args[4]));
    lock.exit();
    return 0;
}

int hide (const juce::StringArray& args)
{
    vornith::state::PresetCuration curation { juce::File (args[2]) };
    juce::String error;
    const bool ok = curation.write (args[3], true, false, error);
    std::cout << (ok ? "hidden" : error) << std::endl;
    return ok ? 0 : 1;
}

int writeUnprivileged (const juce::StringArray& args)
{
    // Root may write anywhere, so the read-only folder only bites once the
    // process has dropped to the "nobody" account.
    if (::geteuid() == 0 && (::setgid (65534) != 0 || ::setuid (65534) != 0))
        return 2;

    const auto result = vornith::state::writeVerifiedFile (juce::File (args[2]), args[3]);
    std::cout << (result.wasOk() ? juce::String ("written") : result.getErrorMessage()) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args (argv, argc);

    if (args[1] == "hold-library" && args.size() == 5)
        return holdLibrary (args);

    if (args[1] == "hold-curation" && args.size() == 5)
        return holdCuration (args);

    if (args[1] == "hide" && args.size() == 4)
        return hide (args);

    if (args[1] == "write-unprivileged" && args.size() == 4)
        return writeUnprivileged (args);

    std::cerr << "unknown request" << std::endl;
    return 3;
}

/*
 * Starts the helper executable as a child process, for one whole request or for an installation
 * held half way. The held one is steered by two files: its ready file is polled here, and writing
 * the release file lets it go on. Waiting comes first, then finishing.
 */
#include "RemovalHelper.h"

namespace quarmelo::test
{
namespace
{
constexpr int helperTimeoutMs = 60000;

juce::StringArray withHelper (const juce::StringArray& arguments)
{
    juce::StringArray command { QUARMELO_CONTENT_REMOVAL_TEST_HELPER };
    command.addArray (arguments);
    return command;
}
} // namespace

juce::String runRemovalHelper (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    if (! process.start (withHelper (arguments)))
        return "could not start the helper";

    // Reading comes before the wait, since a child blocked on a full output pipe would not end.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (helperTimeoutMs);
    return output.trim();
}

HeldInstallProcess::HeldInstallProcess (const juce::File& source, const juce::File& userFolder, unsigned int kinds,
                                        const juce::File& handshakeFolder)
    : ready (handshakeFolder.getChildFile ("ready")), release (handshakeFolder.getChildFile ("release"))
{
    handshakeFolder.createDirectory();
    // Signal files left from an earlier use would count as already given.
    ready.deleteFile();
    release.deleteFile();
    process.start (withHelper ({ "install-held", source.getFullPathName(), userFolder.getFullPathName(),
                                 juce::String (kinds), ready.getFullPathName(), release.getFullPathName() }));
}

HeldInstallProcess::~HeldInstallProcess()
{
    // Frees the child even if a test returned early without calling finish().
    release.replaceWithText ("go");
    process.waitForProcessToFinish (helperTimeoutMs);
}

bool HeldInstallProcess::waitUntilHoldingOrEnded()
{
    // Ends on the file, the child's end or about 12000 sleeps of 5 ms.
    for (int waited = 0; waited < helperTimeoutMs && process.isRunning() && ! ready.exists(); waited += 5)
        juce::Thread::sleep (5);

    return ready.exists();
}

juce::String HeldInstallProcess::finish()
{
    release.replaceWithText ("go");
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (helperTimeoutMs);
    return output.trim();
}
} // namespace quarmelo::test

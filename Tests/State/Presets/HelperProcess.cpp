/*
 * Starts the helper program and talks to it through two files: the helper creates the ready file
 * once it holds the lock, and release() writes the release file to let it go. One-shot requests
 * use run() instead, which collects the printed answer.
 */
#include "HelperProcess.h"

namespace quarmelo::test
{
namespace
{
juce::StringArray withHelper (const juce::StringArray& arguments)
{
    juce::StringArray command { QUARMELO_PRESETS_TEST_HELPER };
    command.addArray (arguments);
    return command;
}
} // namespace

juce::StringArray HelperProcess::holdArguments (const juce::String& request, const juce::File& folder,
                                                const juce::File& handshakeFolder)
{
    // The constructor reads the two file paths back by position, as entries 2 and 3, so this order
    // must be kept.
    return { request, folder.getFullPathName(), handshakeFolder.getChildFile ("ready").getFullPathName(),
             handshakeFolder.getChildFile ("release").getFullPathName() };
}

HelperProcess::HelperProcess (const juce::StringArray& arguments)
{
    readyFile = juce::File (arguments[2]);
    releaseFile = juce::File (arguments[3]);
    // A ready file left by an earlier helper would end the wait below at once and pass for a held
    // lock.
    readyFile.deleteFile();
    releaseFile.deleteFile();

    if (! process.start (withHelper (arguments), 0))
        return;

    // Polls every 5 ms for up to 20 seconds, and stops early if the helper exits, as one refused
    // the lock may do.
    for (int waited = 0; waited < 20000 && process.isRunning() && ! readyFile.exists(); waited += 5)
        juce::Thread::sleep (5);

    holding = readyFile.exists();
}

HelperProcess::~HelperProcess()
{
    release();
}

void HelperProcess::release()
{
    // The destructor calls this again after an explicit release; by then the wait has nothing left
    // to wait for.
    releaseFile.replaceWithText ("go");
    process.waitForProcessToFinish (20000);
    holding = false;
}

juce::String HelperProcess::run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    if (! process.start (withHelper (arguments)))
        return "could not start the helper";

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (20000);
    return output.trim();
}
} // namespace quarmelo::test

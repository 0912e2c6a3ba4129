#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** Runs a request of the removal tests' helper process to its end and
    returns what it printed, trimmed. */
juce::String runRemovalHelper (const juce::StringArray& arguments);

/** An installation in another process that stops once it holds the library
    and has started copying, until it is let go. */
class HeldInstallProcess
{
public:
    HeldInstallProcess (const juce::File& source, const juce::File& userFolder, unsigned int kinds,
                        const juce::File& handshakeFolder);
    ~HeldInstallProcess();

    /** True once it holds the library, false once it has ended without. */
    bool waitUntilHoldingOrEnded();

    /** Lets it go on and returns what it printed (its message or refusal). */
    juce::String finish();

private:
    juce::ChildProcess process;
    juce::File ready, release;
};
} // namespace quarmelo::test

#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** The preset tests' helper process (a second instance, as far as the locks
    and files can tell). */
class HelperProcess
{
public:
    /** Starts the helper with the arguments and, for the "hold-..." requests,
        waits until it reports the lock held. */
    explicit HelperProcess (const juce::StringArray& arguments);

    /** Lets a holding helper go and waits for it to end. */
    ~HelperProcess();

    bool isHolding() const { return holding; }

    /** Runs a helper request to its end and returns what it printed. */
    static juce::String run (const juce::StringArray& arguments);

    /** A holding helper: the request, the folder, and the hand-shake files. */
    static juce::StringArray holdArguments (const juce::String& request, const juce::File& folder,
                                            const juce::File& handshakeFolder);

    void release();

private:
    juce::ChildProcess process;
    juce::File readyFile, releaseFile;
    bool holding = false;
};
} // namespace quarmelo::test

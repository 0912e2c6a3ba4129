// A child process for the installation tests: an installation that kills
// itself at the n-th question of its cancel test (a crash at that point),
// and an installation under a file-size limit (a full disk for every write
// above the limit). The review runs first, unlimited and never cancelled.
//
//   publish-crash <source> <user-folder> <kinds> <n>
//   publish-limited <source> <user-folder> <kinds> <limit-bytes>
//
// Prints "done <calls> <message or sentence>" or "ok"/the sentence.

#include "BankTestSupport.h"
#include "DiskFaults.h"

#include "State/Content/ContentLibrary.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>

namespace
{
using vornith::state::ContentLibrary;
using quarmelo::test::limitFileSize;

std::shared_ptr<ContentLibrary::Plan> review (const juce::StringArray& args)
{
    return ContentLibrary::inspect (juce::File (args[2]), juce::File (args[3]), 0, {}, {});
}

juce::String publish (const ContentLibrary::Plan& plan, const juce::StringArray& args,
                      const ContentLibrary::CancelTest& cancel)
{
    try
    {
        return ContentLibrary::publish (plan, (unsigned int) args[4].getIntValue(), juce::File (args[3]), cancel, {})
            .message;
    }
    catch (const std::exception& failure)
    {
        return juce::String::fromUTF8 (failure.what());
    }
}

int publishCrash (const juce::StringArray& args)
{
    const auto plan = review (args);
    const auto crashAt = args[5].getIntValue();
    int calls = 0;

    const auto outcome = publish (*plan, args, [&]
    {
        if (++calls == crashAt)
            std::raise (SIGKILL);

        return false;
    });

    std::cout << "done " << calls << " " << outcome << std::endl;
    return 0;
}

int publishLimited (const juce::StringArray& args)
{
    const auto plan = review (args);
    limitFileSize (args[5].getLargeIntValue());
    std::cout << publish (*plan, args, {}) << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::StringArray args (argv, argc);
    const juce::ScopedJuceInitialiser_GUI juce;
    const quarmelo::test::ScopedSkinArtwork artwork (quarmelo::test::ScopedSkinArtwork::Mode::accept);
    ContentLibrary::freeSpaceProbe() = [] (const juce::File&) { return juce::int64 { 0 }; };

    try
    {
        if (args[1] == "publish-crash" && args.size() == 6)
            return publishCrash (args);

        if (args[1] == "publish-limited" && args.size() == 6)
            return publishLimited (args);
    }
    catch (const std::exception& failure)
    {
        std::cout << "review failed: " << failure.what() << std::endl;
        return 2;
    }

    std::cerr << "unknown request" << std::endl;
    return 3;
}

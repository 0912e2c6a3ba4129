// A second process for the welcome tour's tests: another host with an editor
// open, as far as the lock and the marker can tell.
//
//   hold <lock-name> <ready-file> <release-file>
//       takes the lock, says so through the ready file and keeps it until
//       the release file appears;
//   check <installer-file> <lock-name> <marker-file>
//       runs the first-run check to its end, as an editor's timer would, and
//       prints "present" when this process would show the tour, else "finish".
//
// Exits 0 when it did its job.

#include "UI/Tour/TourFirstRun.h"

#include <juce_core/juce_core.h>

#include <iostream>

namespace
{
constexpr int releaseTimeoutMs = 30000;

int hold (const juce::StringArray& args)
{
    juce::InterProcessLock lock (args[1]);

    if (! lock.enter (0))
    {
        std::cout << "busy" << std::endl;
        return 1;
    }

    juce::File (args[2]).replaceWithText ("held");
    const auto deadline = juce::Time::getMillisecondCounter() + releaseTimeoutMs;

    while (! juce::File (args[3]).exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    lock.exit();
    return 0;
}

int check (const juce::StringArray& args)
{
    using Next = vornith::ui::tour::TourFirstRun::Next;
    vornith::ui::tour::TourFirstRun firstRun ({ juce::File (args[1]), args[2], juce::File (args[3]) });

    for (;;)
    {
        switch (firstRun.check())
        {
            case Next::present: std::cout << "present" << std::endl; return 0;
            case Next::finish: std::cout << "finish" << std::endl; return 0;
            case Next::retryRead: juce::Thread::sleep (10); break;
            case Next::retryLock: juce::Thread::sleep (10); break;
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args[0] == "hold" && args.size() == 4)
        return hold (args);

    if (args[0] == "check" && args.size() == 4)
        return check (args);

    std::cerr << "usage: hold <lock> <ready> <release> | check <installer> <lock> <marker>" << std::endl;
    return 2;
}

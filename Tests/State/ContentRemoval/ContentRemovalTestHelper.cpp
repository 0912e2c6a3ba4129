// A second process for the removal and installation tests:
//
//   remove-crash <user-folder> <skin-id> <n>
//       removes the skin, killing itself right after its n-th rename (a
//       crash at that point); prints "done <renames> <message>" when the
//       removal ends before.
//   install-held <source> <user-folder> <kinds> <ready-file> <release-file>
//       reviews the source and installs the kinds; once it holds the library
//       and starts copying it writes the ready file and waits for the release
//       file. Prints the message or the refusal.
//
// The factory library is left out (QUARMELO_PRESET_FACTORY_FOLDER is made
// relative): its digests are the parent test's, not this process's.

#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentRetirement.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace
{
using vornith::state::ContentLibrary;
using vornith::state::content::LibraryRenames;

constexpr int releaseTimeoutMs = 30000;

/** Wraps a rename so that the process dies right after the n-th one. */
LibraryRenames::Rename dyingAfter (LibraryRenames::Rename rename, int& renames, int crashAt)
{
    return [rename, &renames, crashAt] (const juce::File& from, const juce::File& to)
    {
        const bool moved = rename (from, to);

        if (moved && ++renames == crashAt)
            std::raise (SIGKILL);

        return moved;
    };
}

juce::String outcomeOf (const std::function<ContentLibrary::Result()>& work)
{
    try
    {
        return work().message;
    }
    catch (const std::exception& failure)
    {
        return juce::String::fromUTF8 (failure.what());
    }
}

int removeCrash (const juce::StringArray& args)
{
    int renames = 0;
    auto& current = LibraryRenames::current();
    current.withoutReplacing = dyingAfter (current.withoutReplacing, renames, args[4].getIntValue());
    current.replacing = dyingAfter (current.replacing, renames, args[4].getIntValue());

    const auto outcome = outcomeOf ([&] { return ContentLibrary::removeSkin (juce::File (args[2]), args[3], {}); });
    std::cout << "done " << renames << " " << outcome << std::endl;
    return 0;
}

int installHeld (const juce::StringArray& args)
{
    const juce::File userFolder (args[3]);
    const juce::File ready (args[5]), release (args[6]);

    const auto progress = [&] (const juce::String& phase, juce::int64, juce::int64)
    {
        if (phase != "Installing" || ready.exists())
            return;

        ready.replaceWithText ("held");
        const auto deadline = juce::Time::getMillisecondCounter() + releaseTimeoutMs;

        while (! release.exists() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);
    };

    const auto outcome = outcomeOf ([&]
    {
        const auto plan = ContentLibrary::inspect (juce::File (args[2]), userFolder, 0, {}, {});
        return ContentLibrary::publish (*plan, (unsigned int) args[4].getIntValue(), userFolder, {}, progress);
    });

    std::cout << outcome << std::endl;

    while (ContentLibrary::workers().getNumJobs() > 0)
        juce::Thread::sleep (5);

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args (argv, argc);
    ::setenv ("QUARMELO_PRESET_FACTORY_FOLDER", "no-factory-library", 1);
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();

    if (args[1] == "remove-crash" && args.size() == 5)
        return removeCrash (args);

    if (args[1] == "install-held" && args.size() == 7)
        return installHeld (args);

    std::cerr << "unknown request" << std::endl;
    return 3;
}

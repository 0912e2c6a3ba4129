#include "ContentCommands.h"

#include "State/Content/ContentLibrary.h"
#include "State/Files/LibraryLocations.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"

#include <iostream>

namespace quarmelo::host
{
namespace
{
using vornith::state::ContentLibrary;

int usage()
{
    std::cerr << "usage: quarmelo-host content inspect SOURCE [--audio=oneshot|wavetable]" << std::endl;
    return 2;
}

const char* kindName (int kind)
{
    switch (kind)
    {
        case 1: return "preset";
        case 2: return "skin";
        case 4: return "oneshot";
        default: return "wavetable";
    }
}

void printPlan (const ContentLibrary::Plan& plan)
{
    std::cout << "id " << plan.id << "\nversion " << plan.packageVersion << "\nname " << plan.name << "\n";

    for (const auto& item : plan.items)
        std::cout << "item\t" << kindName (item.kind) << "\t" << item.id << "\t" << item.name << "\t" << item.sha256
                  << "\t" << item.bank << "\n";

    for (const auto& notice : plan.notices)
        std::cout << "notice " << notice << "\n";

    for (const auto& conflict : plan.presetConflicts)
        std::cout << "preset conflict " << conflict << "\n";

    for (const auto& conflict : plan.skinConflicts)
        std::cout << "skin conflict " << conflict << "\n";

    if (plan.blockingError.isNotEmpty())
        std::cout << "blocking " << plan.blockingError << "\n";

    std::cout << "bytes " << plan.totalBytes << std::endl;
}

/** Runs the review on the content workers, as the dialog does, and waits. */
int inspect (const juce::File& source, unsigned int audioKind)
{
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
    const auto userFolder = vornith::state::LibraryLocations::userPresetFolder();
    std::shared_ptr<ContentLibrary::Plan> plan;
    juce::String refusal;
    juce::WaitableEvent finished;

    ContentLibrary::workers().addJob ([&]
    {
        try
        {
            plan = ContentLibrary::inspect (source, userFolder, audioKind, {}, {});
        }
        catch (const std::exception& failure)
        {
            refusal = juce::String::fromUTF8 (failure.what());
        }

        finished.signal();
    });

    finished.wait();

    if (plan != nullptr)
        printPlan (*plan);
    else
        std::cerr << refusal << std::endl;

    // Letting go of the plan queues the removal of its staging folder; the
    // process must not end before that job ran.
    plan.reset();

    while (ContentLibrary::workers().getNumJobs() > 0)
        juce::Thread::sleep (5);

    return refusal.isEmpty() ? 0 : 1;
}
} // namespace

int runContentCommand (const juce::ArgumentList& args)
{
    if (args.size() < 3 || args[1].text != "inspect")
        return usage();

    unsigned int audioKind = 0;
    const auto audio = args.getValueForOption ("--audio");

    if (audio == "oneshot")
        audioKind = 4;
    else if (audio == "wavetable")
        audioKind = 8;
    else if (audio.isNotEmpty())
        return usage();

    return inspect (juce::File::getCurrentWorkingDirectory().getChildFile (args[2].text), audioKind);
}
} // namespace quarmelo::host

#include "ContentCommands.h"

#include "State/Content/ContentLibrary.h"
#include "State/Content/ContentReceipts.h"
#include "State/Files/LibraryLocations.h"
#include "UI/Skin/ExpansionBankSkinChecks.h"

#include <iostream>
#include <optional>

namespace quarmelo::host
{
namespace
{
using vornith::state::ContentLibrary;

int usage()
{
    std::cerr << "usage: quarmelo-host content inspect SOURCE [--audio=oneshot|wavetable]\n"
                 "       quarmelo-host content install SOURCE --kinds=presets,skins,oneshots,wavetables "
                 "[--audio=oneshot|wavetable]\n"
                 "       quarmelo-host content list\n"
                 "       quarmelo-host skin remove ID"
              << std::endl;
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

/** The kind mask the words name, or nothing when a word is unknown. */
std::optional<unsigned int> kindMask (const juce::String& words)
{
    unsigned int mask = 0;

    for (const auto& word : juce::StringArray::fromTokens (words, ",", {}))
    {
        if (word == "presets")
            mask |= 1;
        else if (word == "skins")
            mask |= 2;
        else if (word == "oneshots")
            mask |= 4;
        else if (word == "wavetables")
            mask |= 8;
        else
            return std::nullopt;
    }

    return mask;
}

/** What unlabelled audio is: 0 not said, 4 one-shot, 8 wavetable; nothing
    when the option holds another word. */
std::optional<unsigned int> audioKind (const juce::ArgumentList& args)
{
    const auto audio = args.getValueForOption ("--audio");

    if (audio.isEmpty())
        return 0u;

    if (audio == "oneshot")
        return 4u;

    if (audio == "wavetable")
        return 8u;

    return std::nullopt;
}

juce::File userFolder()
{
    return vornith::state::LibraryLocations::userPresetFolder();
}

/** Runs the work on the content workers, as the editor and the import
    dialog do, and waits for it; the text of a refusal comes back. */
juce::String onContentWorkers (const std::function<void()>& work)
{
    juce::String refusal;
    juce::WaitableEvent finished;

    ContentLibrary::workers().addJob ([&]
    {
        try
        {
            work();
        }
        catch (const std::exception& failure)
        {
            refusal = juce::String::fromUTF8 (failure.what());
        }

        finished.signal();
    });

    finished.wait();
    return refusal;
}

/** Letting go of a plan queues the removal of its staging folder; the
    process must not end before that job ran. */
void waitForContentWorkers()
{
    while (ContentLibrary::workers().getNumJobs() > 0)
        juce::Thread::sleep (5);
}

int refused (const juce::String& sentence)
{
    std::cerr << sentence << std::endl;
    return 1;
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

int inspect (const juce::File& source, unsigned int kindOfAudio)
{
    std::shared_ptr<ContentLibrary::Plan> plan;
    const auto refusal = onContentWorkers ([&]
    {
        plan = ContentLibrary::inspect (source, userFolder(), kindOfAudio, {}, {});
    });

    if (plan != nullptr)
        printPlan (*plan);

    plan.reset();
    waitForContentWorkers();
    return refusal.isEmpty() ? 0 : refused (refusal);
}

void printProgress (const juce::String& phase, juce::int64 done, juce::int64 total)
{
    std::cout << "progress " << phase << " " << done << "/" << total << std::endl;
}

/** Reviews the source, then installs the chosen kinds of it, on the content
    workers: what the import dialog does when the user confirms. */
int install (const juce::File& source, unsigned int kinds, unsigned int kindOfAudio)
{
    std::optional<ContentLibrary::Result> result;
    const auto refusal = onContentWorkers ([&]
    {
        const auto plan = ContentLibrary::inspect (source, userFolder(), kindOfAudio, {}, {});

        if (plan->blockingError.isNotEmpty())
            throw std::runtime_error (plan->blockingError.toStdString());

        result = ContentLibrary::publish (*plan, kinds, userFolder(), {}, printProgress);
    });

    waitForContentWorkers();

    if (! result.has_value())
        return refused (refusal);

    std::cout << result->message << std::endl;
    return 0;
}

/** The package an installed item came from: the receipt's id of the
    package folder that holds it, "factory" for the factory library. */
juce::String packageOf (const ContentLibrary::Item& item, const std::vector<vornith::state::content::Receipt>& receipts)
{
    for (const auto& [folder, receipt] : receipts)
        if (item.file.isAChildOf (folder))
            return receipt["id"].toString();

    return "factory";
}

/** Every installed item, factory library first, one line each (kind, id,
    name, SHA-256, package), then each damaged package left out, named. */
int list()
{
    const auto content = vornith::state::content::readInstalledContent (userFolder());

    for (const auto& item : content.items)
        std::cout << "item\t" << kindName (item.kind) << "\t" << item.id << "\t" << item.name << "\t" << item.sha256
                  << "\t" << packageOf (item, content.receipts) << "\n";

    for (const auto& notice : content.notices)
        std::cout << "damaged " << notice << "\n";

    std::cout << std::flush;
    return 0;
}

int removeSkin (const juce::String& id)
{
    std::optional<ContentLibrary::Result> result;
    const auto refusal = onContentWorkers ([&] { result = ContentLibrary::removeSkin (userFolder(), id, {}); });

    if (! result.has_value())
        return refused (refusal);

    std::cout << result->message << std::endl;
    return 0;
}

juce::File argumentFile (const juce::ArgumentList& args, int index)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (args[index].text);
}
} // namespace

int runContentCommand (const juce::ArgumentList& args)
{
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
    const auto verb = args.size() > 1 ? args[1].text : juce::String();
    const auto kindOfAudio = audioKind (args);

    if (verb == "list" && args.size() == 2)
        return list();

    if (args.size() < 3 || ! kindOfAudio.has_value())
        return usage();

    if (verb == "inspect")
        return inspect (argumentFile (args, 2), *kindOfAudio);

    const auto kinds = kindMask (args.getValueForOption ("--kinds"));

    if (verb == "install" && kinds.has_value())
        return install (argumentFile (args, 2), *kinds, *kindOfAudio);

    return usage();
}

int runSkinCommand (const juce::ArgumentList& args)
{
    vornith::skin::native::ExpansionBankSkinChecks::installForProcess();

    if (args.size() != 3 || args[1].text != "remove")
        return usage();

    return removeSkin (args[2].text);
}
} // namespace quarmelo::host

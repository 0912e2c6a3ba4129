/*
 * Carries out the tool's commands: install shared artwork, package an expansion, write contact
 * sheets and run the self-check. Install hands callbacks to installSharedArtwork, while expansion
 * and contact-sheet work in a temporary WorkFolder that is removed when the command ends. A
 * refusal inside the helpers travels as text, empty meaning accepted, and makeExpansion turns it
 * into an exception. For install, expansion and contact-sheet, reportingFailures turns exceptions
 * into a message and exit status 1.
 */
#include "PackCommands.h"

#include "ContactSheets.h"
#include "SharedArtworkInstall.h"
#include "SkinSelfCheck.h"

#include "State/Files/LibraryLocations.h"
#include "UI/Skin/SkinLocation.h"

#include <iostream>
#include <stdexcept>

namespace quarmelo::skinart
{
namespace
{
constexpr std::uint64_t largestStoreBytes = std::uint64_t (1024) * 1024 * 1024;

juce::String mebibytes (std::uint64_t bytes)
{
    return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MiB";
}

double secondsSince (double startedMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startedMs) / 1000.0;
}

// Serves as the progress callback of a self-check. A budget of 0 counts as none and is not
// printed; std::endl flushes, so a line shows while the check still runs.
void printLine (const SelfCheckLine& line)
{
    std::cout << "  checked " << line.what << ": " << mebibytes (line.decodedBytes) << (line.onDisk ? " on disk" : " decoded");
    if (line.budget > 0)
        std::cout << " of " << mebibytes (line.budget);
    std::cout << ", " << juce::String (line.seconds, 2) << " s" << std::endl;
}

/** Runs the self-check; the refusal as one text, empty when it passed. */
juce::String selfCheckRefusal (const juce::File& root, const SelfCheckScope& scope)
{
    const auto result = runSelfCheck (root, scope);
    return result.passed() ? juce::String() : result.failure->where + ": " + result.failure->sentence;
}

// Shared by install and the self-check command, so both demand the same three skins. Whatever is
// not set here keeps SelfCheckScope's defaults.
SelfCheckScope fullScope (bool allOrders)
{
    SelfCheckScope scope;
    scope.requiredSkins = { "silver-console", "ember-walnut", "black-console" };
    scope.allOrders = allOrders;
    scope.progress = printLine;
    return scope;
}

juce::File defaultBundle()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/QUARMELO.vst3");
}

/** Folders a Linux host looks in for VST3 bundles. */
juce::Array<juce::File> bundleFolders()
{
    return { juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3"),
             juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3") };
}

/** A temporary folder of this run, removed when it ends. */
struct WorkFolder
{
    // The random name keeps runs at the same time apart. The folder member is initialised before
    // this body runs.
    WorkFolder() { folder.createDirectory(); }
    // Also runs when an exception unwinds the command, so results meant to last must be written
    // elsewhere.
    ~WorkFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quarmelo-skin-artwork-" + juce::Uuid().toString());
};

/** Writes the expansion into `folder`, drawn to the built-in layout below
    `layoutRoot`, and validates it against that layout. */
void makeExpansion (const ArtworkSource& source, const juce::File& layoutRoot, const juce::File& folder, double scale)
{
    // The order matters: the preview is drawn from the finished art, and the descriptor hashes
    // both, so it comes last before the check.
    source.writeExpansionArt (folder.getChildFile ("silver-console"), scale);
    writeExpansionPreview (folder, 384);
    writeExpansionDescriptor (folder, source.expansion);

    // Narrowed to the expansion: the macros and built-in skins are switched off, and layoutRoot
    // only supplies the layout to compare with.
    SelfCheckScope scope;
    scope.matrixMacros = false;
    scope.builtInSkins = false;
    scope.expansions.add (folder);
    scope.progress = printLine;
    const auto refusal = selfCheckRefusal (layoutRoot, scope);
    if (refusal.isNotEmpty())
        throw std::runtime_error (("refused: " + refusal).toStdString());
}

void printWritten (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        std::cout << "wrote " << file.getFullPathName() << std::endl;
}

/** The skin root an installed bundle's reference file leads to. */
juce::File installedSkinRoot (const juce::File& bundle)
{
    const auto root = vornith::skin::native::resolveArtworkResources (
        bundle.getChildFile ("Contents/Resources/QUARMELO"), vornith::state::LibraryLocations::sharedArtworkStoresFolder());
    // Stops here with the bundle's name; writeSkinRootSheets would skip what it does not find and
    // write nothing.
    if (! root.isDirectory())
        throw std::runtime_error ("no installed shared artwork for " + bundle.getFullPathName().toStdString());
    return root;
}

// The command's own return value is its exit status. By the time the message is printed, the
// command's locals, such as a WorkFolder, have been destroyed.
template <typename Command>
int reportingFailures (const char* name, Command&& command)
{
    try
    {
        return command();
    }
    catch (const std::exception& e)
    {
        std::cerr << "quarmelo-skin-artwork " << name << ": " << e.what() << std::endl;
        return 1;
    }
}
} // namespace

CommandOptions::CommandOptions (const juce::StringArray& argumentsToRead) : arguments (argumentsToRead) {}

juce::String CommandOptions::text (const juce::String& name) const
{
    const auto flag = "--" + name;
    // Accepts "--scale 0.5" and "--scale=0.5"; the first match wins. A flag at the very end
    // without a value is passed over and gives the same empty text as an absent option.
    for (int i = 0; i < arguments.size(); ++i)
    {
        if (arguments[i] == flag && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith (flag + "="))
            return arguments[i].fromFirstOccurrenceOf ("=", false, false);
    }
    return {};
}

bool CommandOptions::has (const juce::String& name) const
{
    // The first test finds a bare flag such as --default-order-only; the second adds the
    // "--name=value" form, which an exact search does not match.
    return arguments.contains ("--" + name) || text (name).isNotEmpty();
}

double CommandOptions::scale() const
{
    const auto value = text ("scale");
    if (value.isEmpty())
        return 1.0;
    const auto scale = value.getDoubleValue();
    // getDoubleValue reads only the leading number, so "0.5x" would pass as 0.5 without the
    // character test, which also refuses "5e-1". The range is written as a negation so that a NaN
    // would fail as well.
    if (! (scale > 0.0 && scale <= 1.0) || ! value.containsOnly ("0123456789."))
        throw std::runtime_error ("--scale needs a number above 0 and at most 1");
    return scale;
}

int runInstallCommand (const CommandOptions& options, const ArtworkSource& source)
{
    return reportingFailures ("install", [&]
    {
        // Read first, so a bad scale stops the command before anything is written.
        const auto scale = options.scale();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const auto allOrders = ! options.has ("default-order-only");

        ArtworkInstallRequest request;
        request.storesFolder = vornith::state::LibraryLocations::sharedArtworkStoresFolder();
        // getChildFile returns an absolute path as it is, so relative and absolute paths both
        // work.
        request.bundle = options.has ("bundle") ? juce::File::getCurrentWorkingDirectory().getChildFile (options.text ("bundle"))
                                                : defaultBundle();
        request.bundleFolders = bundleFolders();
        // The scale is part of the text, so runs at 0.5 and 1 name different generators.
        request.generator = source.generator + " scale " + juce::String (scale);
        // Both callbacks hold references to locals of this command, so they must not be called
        // after it has returned.
        request.writeRoot = [&] (const juce::File& root)
        {
            const auto writeStarted = juce::Time::getMillisecondCounterHiRes();
            source.writeRoot (root, scale);
            std::cout << "wrote the skin root in " << juce::String (secondsSince (writeStarted), 1) << " s" << std::endl;
        };
        // An empty text accepts the root. The size is judged only once the self-check has passed,
        // and exactly 1 GiB is still allowed.
        request.checkRoot = [&] (const juce::File& root)
        {
            const auto checkStarted = juce::Time::getMillisecondCounterHiRes();
            auto refusal = selfCheckRefusal (root, fullScope (allOrders));
            const auto size = measureFolder (root);
            if (refusal.isEmpty() && size.bytes > largestStoreBytes)
                refusal = "the store holds " + mebibytes (size.bytes) + ", over 1 GiB";
            std::cout << "self-check " << (refusal.isEmpty() ? "passed" : "refused") << " in "
                      << juce::String (secondsSince (checkStarted), 1) << " s" << std::endl;
            return refusal;
        };

        const auto result = installSharedArtwork (request);
        const auto size = measureFolder (result.store);
        std::cout << (result.reused ? "reused" : "installed") << " store " << result.storeId << ": " << size.files
                  << " files, " << mebibytes (size.bytes) << "\n  at " << result.store.getFullPathName()
                  << "\n  referenced by " << request.bundle.getFullPathName() << std::endl;
        for (const auto& removed : result.removedStores)
            std::cout << "removed unreferenced store " << removed << std::endl;
        std::cout << "install took " << juce::String (secondsSince (started), 1) << " s" << std::endl;
        return 0;
    });
}

int runExpansionCommand (const CommandOptions& options, const ArtworkSource& source)
{
    return reportingFailures ("expansion", [&]
    {
        const auto outText = options.text ("out");
        // An absent --out gives an empty text and fails this test too, before the long work
        // begins.
        if (! outText.endsWithIgnoreCase (".quarmeloskin"))
            throw std::runtime_error ("usage: expansion --out <name>.quarmeloskin [--scale s]");

        const auto scale = options.scale();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const WorkFolder work;
        const auto layoutRoot = work.folder.getChildFile ("root");
        // The expansion is checked against a built-in root, so one is generated here although it
        // is not packed.
        source.writeRoot (layoutRoot, scale);
        const auto folder = work.folder.getChildFile ("expansion");
        makeExpansion (source, layoutRoot, folder, scale);

        // Resolved against the working directory, not the work folder, so the archive outlasts the
        // run's temporary files.
        const auto archive = juce::File::getCurrentWorkingDirectory().getChildFile (outText);
        writeSkinInstallFile (folder, archive);
        const auto size = measureFolder (folder);
        std::cout << "wrote " << archive.getFullPathName() << ": " << size.files << " files, "
                  << mebibytes (size.bytes) << " unpacked, " << mebibytes ((std::uint64_t) archive.getSize())
                  << " packed, in " << juce::String (secondsSince (started), 1) << " s" << std::endl;
        return 0;
    });
}

int runContactSheetCommand (const CommandOptions& options, const ArtworkSource& source)
{
    return reportingFailures ("contact-sheet", [&]
    {
        if (options.text ("out").isEmpty())
            throw std::runtime_error ("usage: contact-sheet --out <folder> [--root <skin root> | --bundle <QUARMELO.vst3>] "
                                      "[--expansion <file>.quarmeloskin] [--scale s]");

        const auto here = juce::File::getCurrentWorkingDirectory();
        const auto scale = options.scale();
        const WorkFolder work;

        // --root wins over --bundle; with neither, a fresh root is generated in the work folder.
        // The same root later serves to check a generated expansion.
        auto root = work.folder.getChildFile ("root");
        if (options.has ("root"))
            root = here.getChildFile (options.text ("root"));
        else if (options.has ("bundle"))
            root = installedSkinRoot (here.getChildFile (options.text ("bundle")));
        else
            source.writeRoot (root, scale);

        const auto out = here.getChildFile (options.text ("out"));
        printWritten (writeSkinRootSheets (root, out));

        // writeExpansionSheets names its files after this folder, hence the expansion's id, also
        // when an archive is opened.
        const auto expansion = work.folder.getChildFile (source.expansion.id);
        if (options.has ("expansion"))
        {
            juce::ZipFile zip (here.getChildFile (options.text ("expansion")));
            // A file that is no ZIP shows as an archive without entries.
            if (zip.getNumEntries() == 0 || ! zip.uncompressTo (expansion).wasOk())
                throw std::runtime_error ("cannot open " + options.text ("expansion").toStdString());
        }
        else
        {
            makeExpansion (source, root, expansion, scale);
        }
        printWritten (writeExpansionSheets (expansion, out));
        return 0;
    });
}

int runSelfCheckCommand (const juce::File& root, bool allOrders, const juce::Array<juce::File>& expansions)
{
    // Returns 0 when passed and 1 when refused. It goes without reportingFailures, so an exception
    // reaches the caller.
    auto scope = fullScope (allOrders);
    scope.expansions = expansions;
    const auto result = runSelfCheck (root, scope);
    if (result.passed())
    {
        std::cout << "self-check passed" << std::endl;
        return 0;
    }
    std::cerr << "refused: " << result.failure->where << ": " << result.failure->sentence << std::endl;
    return 1;
}
} // namespace quarmelo::skinart

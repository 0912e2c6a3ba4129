/*
 * Gives the packing commands the artwork they pack, by handing them an ArtworkSource whose
 * callbacks run the registered skin parts. Each command function parses its arguments, and the
 * install, expansion and contact sheet commands build a fresh source from toolArtworkSource.
 * Failures change form on the way: runParts turns a failed Result into an exception for the
 * callbacks, while writeMatrixMacroPart turns an exception into a Result for the registry. The
 * check command takes no source and only passes folders to the self-check.
 */
#include "ToolArtworkSource.h"

#include "MacroKnobArt.h"

#include "State/Files/Sha256Hex.h"

#include <iostream>
#include <stdexcept>

namespace quarmelo::skinart
{
namespace
{
// Leaves the alpha out, so 0xFF7FD1B9 becomes "#7FD1B9", always with six digits.
juce::String hexColour (juce::Colour colour)
{
    return "#" + colour.toDisplayString (false);
}

void runParts (const SkinRootJob& job, const std::vector<SkinRecipe>& recipes)
{
    if (const auto result = skinRootParts().run (job, recipes); result.failed())
        throw std::runtime_error (result.getErrorMessage().toStdString());
}

/** The expansion's art: every part run with its recipe under the layout's
    folder name, in a scratch root of its own; only that folder is kept. */
void writeExpansionArt (const juce::File& folder, double scale)
{
    auto recipe = sampleExpansionRecipe();
    // The id decides the folder the parts write to and is what they see as the skin, so this draws
    // to silver-console's layout while material, seed and palette stay the expansion's own. The
    // identity in toolArtworkSource uses the unchanged recipe and keeps the real id.
    recipe.id = "silver-console";

    SkinRootJob job;
    // The scratch root sits beside the target, so the final move stays within one parent folder,
    // and the Uuid keeps runs apart.
    job.root = folder.getSiblingFile (".expansion-root-" + juce::Uuid().toString());
    job.scale = scale;
    try
    {
        // The root parts run as well; what they write beside the skin folder goes away with the
        // scratch root.
        runParts (job, { recipe });
        if (! job.skinFolder (recipe).createDirectory() || ! folder.getParentDirectory().createDirectory()
            || ! job.skinFolder (recipe).moveFileTo (folder))
            throw std::runtime_error ("cannot move the expansion art to " + folder.getFullPathName().toStdString());
    }
    catch (...)
    {
        // The scratch root is removed on failure too, before the original exception carries on to
        // the caller.
        job.root.deleteRecursively();
        throw;
    }
    job.root.deleteRecursively();
}

juce::String executableDigest()
{
    // An executable that cannot be opened gives the text "unknown" instead of failing the command.
    juce::FileInputStream stream (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    return stream.openedOk() ? vornith::state::sha256HexOfStream (stream) : juce::String ("unknown");
}
} // namespace

juce::Result writeMatrixMacroPart (const SkinRootJob& job)
{
    MacroKnobStyle style;
    style.seed = (std::uint32_t) builtInSkinRecipes().front().seed;
    try
    {
        writeMatrixMacroArtwork (job.root, style, job.scale);
        return juce::Result::ok();
    }
    catch (const std::exception& e)
    {
        // Registry parts report through their Result, so the message goes back that way and run
        // can put the part's name before it.
        return juce::Result::fail (e.what());
    }
}

ExpansionIdentity expansionIdentityOf (const SkinRecipe& recipe)
{
    const auto& palette = recipe.palette;
    ExpansionIdentity identity;
    identity.id = recipe.id;
    identity.name = recipe.displayName;
    identity.author = "Trelm Audio";
    identity.colours = { { "accent", hexColour (palette.accent) },
                         { "buttonFill", hexColour (palette.buttonFill) },
                         { "buttonOnFill", hexColour (palette.buttonOnFill) },
                         { "ink", hexColour (palette.ink) },
                         { "inkOnPanel", hexColour (palette.inkOnPanel) },
                         { "macroCaption", hexColour (palette.macroCaption) },
                         { "menuAccent", hexColour (palette.menuAccent) },
                         { "navigationInk", hexColour (palette.navigationInk) },
                         { "selection", hexColour (palette.selection) },
                         { "tabInk", hexColour (palette.tabInk) } };
    // The visualizer colour is optional: its key exists only when the palette sets one.
    if (palette.visualizer.has_value())
        identity.colours["visualizer"] = hexColour (*palette.visualizer);
    return identity;
}

ArtworkSource toolArtworkSource()
{
    ArtworkSource source;
    source.writeRoot = [] (const juce::File& root, double scale)
    {
        SkinRootJob job;
        job.root = root;
        job.scale = scale;
        runParts (job, builtInSkinRecipes());
    };
    source.writeExpansionArt = writeExpansionArt;
    source.expansion = expansionIdentityOf (sampleExpansionRecipe());
    source.generator = "quarmelo-skin-artwork " + executableDigest();
    return source;
}

int installCommand (const juce::StringArray& arguments)
{
    return runInstallCommand (CommandOptions (arguments), toolArtworkSource());
}

int expansionCommand (const juce::StringArray& arguments)
{
    return runExpansionCommand (CommandOptions (arguments), toolArtworkSource());
}

int contactSheetCommand (const juce::StringArray& arguments)
{
    return runContactSheetCommand (CommandOptions (arguments), toolArtworkSource());
}

int checkCommand (const juce::StringArray& arguments)
{
    const CommandOptions options (arguments);
    if (options.text ("root").isEmpty())
    {
        std::cerr << "usage: quarmelo-skin-artwork check --root <root> [--default-order-only] [--expansion <folder>]\n";
        return 2;
    }
    // Relative paths count from the working directory; getChildFile takes an absolute path as it
    // is.
    const auto here = juce::File::getCurrentWorkingDirectory();
    juce::Array<juce::File> expansions;
    if (options.has ("expansion"))
        expansions.add (here.getChildFile (options.text ("expansion")));
    // The option narrows the check, so it is passed negated: leaving it out gives true.
    return runSelfCheckCommand (here.getChildFile (options.text ("root")), ! options.has ("default-order-only"),
                                expansions);
}
} // namespace quarmelo::skinart

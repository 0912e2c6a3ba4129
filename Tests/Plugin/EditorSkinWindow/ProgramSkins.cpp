/*
 * Runs the skin generator as a child process and keeps its results for the whole program. The
 * first call to get writes the built-in skins; installExpansion makes the expansion archive once
 * and unpacks it into each folder it is given. Both go through runTool, and a failure leaves its
 * reason in toolOutput.
 */
#include "ProgramSkins.h"

#include "MessagePump.h"
#include "WindowPictures.h"

namespace quarmelo::test
{
ProgramSkins& ProgramSkins::get()
{
    static ProgramSkins skins;
    return skins;
}

ProgramSkins::ProgramSkins()
{
    builtInWritten = runTool ({ "write", "--out", root.getFullPathName() });
}

bool ProgramSkins::runTool (const juce::StringArray& arguments)
{
    juce::StringArray command (QUARMELO_SKIN_ARTWORK);
    command.addArray (arguments);
    command.add ("--scale");
    command.add (juce::String (windowTestSkinScale()));

    juce::ChildProcess tool;
    if (! tool.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        toolOutput = "cannot start " + command.joinIntoString (" ");
        return false;
    }
    // Reads to the end before waiting: a child that fills its output pipe would otherwise block
    // and never finish.
    toolOutput = tool.readAllProcessOutput();
    tool.waitForProcessToFinish (quarmelo::test::backgroundWorkBoundMs);
    return tool.getExitCode() == 0;
}

juce::String ProgramSkins::installExpansion (const juce::File& userFolder)
{
    if (! expansionFile)
    {
        const auto file = scratch.child ("Verdigris.quarmeloskin");
        if (! runTool ({ "expansion", "--out", file.getFullPathName() }))
            return {};
        // Set only after the tool succeeds, so a failed attempt is tried again on the next call.
        expansionFile = file;
    }

    // A bank's own skin folder is one of the places the editor lists
    // installed expansions from.
    const auto skinFolder = userFolder.getChildFile ("Verdigris").getChildFile (".quarmelo-skin");
    juce::ZipFile archive (*expansionFile);
    if (const auto unpacked = archive.uncompressTo (skinFolder); unpacked.failed())
    {
        toolOutput = unpacked.getErrorMessage();
        return {};
    }
    return expansionId;
}
} // namespace quarmelo::test

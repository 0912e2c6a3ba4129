#pragma once

// The skins the editor's real-window tests show: the built-in skins drawn by
// the project's own generator at reduced scale into a skin root of the
// program's own (which QUARMELO_SKIN_ROOT names while the program runs), and
// on request the sample expansion skin, written by the same generator and
// unpacked into a bank folder of a user preset folder, where the editor
// finds installed expansions.

#include "ScopedSkinRoot.h"
#include "TestFolders.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace quarmelo::test
{
class ProgramSkins
{
public:
    /** The one set of the program, written on first use. */
    static ProgramSkins& get();

    /** Whether the built-in skins were written; `output` says why not. */
    bool written() const noexcept { return builtInWritten; }
    const juce::String& output() const noexcept { return toolOutput; }

    /** Writes the sample expansion (once) and unpacks it into a bank folder
        of `userFolder`; its id, or empty with the reason in output(). */
    juce::String installExpansion (const juce::File& userFolder);

    static constexpr const char* expansionId = "expansion.trelm.verdigris";

private:
    ProgramSkins();
    bool runTool (const juce::StringArray& arguments);

    ScratchFolder scratch;
    juce::File root = scratch.child ("skins");
    ScopedSkinRoot variable { root };
    juce::String toolOutput;
    bool builtInWritten = false;
    std::optional<juce::File> expansionFile;
};
} // namespace quarmelo::test

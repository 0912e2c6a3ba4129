#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::host
{
/** Opens the plug-in's editor through the bundle on the X server, at one
    width or at each of the three reference sizes, shows a page or runs a
    named scenario, and writes DIR/<page-or-scenario>-<W>x<H>.png. Exits 1
    with the reason when anything fails, a scenario's check included. */
int runEditorCommand (const juce::ArgumentList& args);
} // namespace quarmelo::host

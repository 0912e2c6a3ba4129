#pragma once

// The built bundle loaded by the headless host as a DAW would, with one of the
// reference patches applied: the common start of the plug-in benchmarks.
// Each including target defines QUARMELO_BENCH_BUNDLE, the bundle's folder.

#include "ReferenceRuns.h"

#include <memory>

namespace quarmelo::bench
{
/** The reference patch `name`, then `extra` on top; null with `error` set
    when the bundle does not load, the patch is unknown or a value is refused. */
inline std::unique_ptr<quarmelo::host::HostSession> loadBundleWithPatch (const juce::String& name,
                                                                        const quarmelo::host::PatchSettings& extra,
                                                                        double sampleRate, int blockSize,
                                                                        juce::String& error)
{
    return quarmelo::host::loadWithReferencePatch (juce::File (QUARMELO_BENCH_BUNDLE), name, extra, sampleRate,
                                                   blockSize, error);
}
} // namespace quarmelo::bench

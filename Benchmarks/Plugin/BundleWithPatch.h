#pragma once

// The built bundle loaded by the headless host as a DAW would, with one of the
// reference patches applied: the common start of the plug-in benchmarks.
// Each including target defines QUARMELO_BENCH_BUNDLE, the bundle's folder.

#include "HostSession.h"
#include "PatchSettings.h"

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
    auto session = quarmelo::host::HostSession::load (juce::File (QUARMELO_BENCH_BUNDLE), sampleRate, blockSize, error);
    if (session == nullptr)
        return nullptr;

    bool known = false;
    auto patch = quarmelo::host::referencePatch (name, known);
    if (! known)
    {
        error = "unknown patch " + name;
        return nullptr;
    }
    patch.insert (patch.end(), extra.begin(), extra.end());
    return quarmelo::host::applyPatch (*session, patch, error) ? std::move (session) : nullptr;
}
} // namespace quarmelo::bench

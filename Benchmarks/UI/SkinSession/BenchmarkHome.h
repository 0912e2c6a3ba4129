#pragma once

// A home folder of the benchmark's own, so an editor under measurement reads
// and writes nothing of the person running it: HOME points into a temporary
// folder, the XDG and QUARMELO_* locations are unset, and the folder goes
// with the object.

#include "State/Files/LocationVariables.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quarmelo::bench
{
struct BenchmarkHome
{
    BenchmarkHome()
    {
        const auto home = folder.getChildFile ("home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        for (const auto* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME" })
            ::unsetenv (variable);
        for (const auto* variable : vornith::state::locationVariables)
            ::unsetenv (variable);
    }
    ~BenchmarkHome() { folder.deleteRecursively(); }

    juce::File folder = juce::File::createTempFile ("quarmelo-session-bench");
};
} // namespace quarmelo::bench

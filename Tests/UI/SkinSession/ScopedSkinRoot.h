#pragma once

// Points QUARMELO_SKIN_ROOT at a test's skin root while the object lives and
// puts back what was there before, so generated skins are found the way the
// editor finds the installed ones.

#include <juce_core/juce_core.h>

#include <optional>

namespace quarmelo::test
{
class ScopedSkinRoot
{
public:
    explicit ScopedSkinRoot (const juce::File& root);
    ~ScopedSkinRoot();

    ScopedSkinRoot (const ScopedSkinRoot&) = delete;
    ScopedSkinRoot& operator= (const ScopedSkinRoot&) = delete;

private:
    std::optional<juce::String> previousRoot;
};
} // namespace quarmelo::test

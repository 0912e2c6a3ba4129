#pragma once

#include <juce_core/juce_core.h>

namespace vornith::plugin
{
/** What the editor knows of the mounted skin's artwork. */
struct NativeSkinReadiness
{
    bool loading = false;
    bool ready = false;
    juce::String error;
};

/** The status of an editor whose installation holds no skin artwork at all:
    the vector pages are the whole interface then, and nothing tells of it. */
inline constexpr const char* noSkinRootText = "No installed artwork resource root";
} // namespace vornith::plugin

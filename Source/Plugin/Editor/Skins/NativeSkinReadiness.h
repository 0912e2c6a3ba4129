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
} // namespace vornith::plugin

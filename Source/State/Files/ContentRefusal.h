#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <stdexcept>

namespace vornith::state::content
{
/** Asked before each unit of content work; an empty test never cancels. */
using CancelTest = std::function<bool()>;

/** Every refusal of the content library is one sentence the user reads
    unchanged, carried by a std::runtime_error. */
[[noreturn]] inline void reject (const juce::String& sentence)
{
    throw std::runtime_error (sentence.toStdString());
}

inline void throwIfCancelled (const CancelTest& cancelled)
{
    if (cancelled && cancelled())
        reject ("Content import cancelled. Nothing was installed.");
}
} // namespace vornith::state::content

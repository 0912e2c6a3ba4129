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

inline constexpr const char* cancelledSentence = "Content import cancelled. Nothing was installed.";

inline void throwIfCancelled (const CancelTest& cancelled)
{
    if (cancelled && cancelled())
        reject (cancelledSentence);
}

/** The refusal is a cancel, which must reach the caller as one. */
inline bool isCancellation (const std::exception& failure)
{
    return juce::String::fromUTF8 (failure.what()) == cancelledSentence;
}
} // namespace vornith::state::content

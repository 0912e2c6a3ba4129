#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <stdexcept>

namespace vornith::skin
{
/** Stops reading a skin file with the fixed sentence the user is shown. */
[[noreturn]] inline void refuse (const char* sentence)
{
    throw std::runtime_error (sentence);
}

/** Stops an order archive's read or rebuild once its request is obsolete. */
inline void refuseIfCancelled (const std::function<bool()>& cancel)
{
    if (cancel && cancel())
        refuse ("Obsolete order archive request");
}
} // namespace vornith::skin

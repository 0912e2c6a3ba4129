#pragma once

// How a component state from the host reaches JUCE's component: read whole,
// as JUCE's wrapper would read it, checked against its real length, and only
// then handed to JUCE as a stream of exactly the checked bytes.

#include "Vst3Interfaces.h"

namespace vornith::plugin::hostentry
{
// kResultFalse, and JUCE's component untouched, when the stream cannot be
// read from its start, holds nothing or more than a state may, or lies about
// a size or count inside; otherwise what JUCE's component answers.
Steinberg::tresult restoreCheckedState (Steinberg::Vst::IComponent& juceComponent, Steinberg::IBStream* state);
} // namespace vornith::plugin::hostentry

// JUCE's wrapper defines the ids of the interfaces it uses; it runs no timers
// through the host, so the id of the timer handler the run loop relay offers
// is defined here, in a file of its own that code bringing its own interface
// ids can leave out.

#include "Vst3Interfaces.h"

namespace Steinberg
{
DEF_CLASS_IID (Linux::ITimerHandler)
} // namespace Steinberg

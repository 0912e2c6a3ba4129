// The pedal lights: ids, frame, the switch each one shows and its module slot.

#include "UI/Pages/Effects/EffectsGeometry.h"

namespace vornith::ui::r73::effectsGeometry
{
const std::array<IndicatorRow, 5> indicators {{
    { "r40-0058c8f9aecdf2f11d441cfb", "LED-011", { 293, 421, 10, 10 }, 60, 2 }, // sat.active
    { "r40-19009fbf8d7f5f1bec90d6af", "LED-012", { 553, 421, 10, 10 }, 66, 3 }, // lofi.active
    { "r40-ea61735d993918b94abe1192", "LED-013", { 813, 421, 10, 10 }, 72, 4 }, // mod.active
    { "r40-4e967ae800fb3609dc1c13ec", "LED-014", { 1073, 421, 10, 10 }, 43, 0 }, // delay.active
    { "r40-cc66ddb45298bfb360858432", "LED-015", { 1333, 421, 10, 10 }, 52, 1 }, // reverb.active
}};
} // namespace vornith::ui::r73::effectsGeometry

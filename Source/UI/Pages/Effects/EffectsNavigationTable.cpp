// The page tabs on the pedal board: ids, frame, text and the screen id each
// one asks for.

#include "UI/Pages/Effects/EffectsGeometry.h"

namespace vornith::ui::r73::effectsGeometry
{
const std::array<NavigationRow, 3> navigation {{
    { "r49-ART-005-157", "BU-312", { 526, 10, 156, 32 }, "SYNTH", "ART-003", -1 },
    { "r49-ART-005-158", "BU-313", { 690, 10, 156, 32 }, "FX", "ART-005", -1 },
    { "r49-ART-005-159", "BU-314", { 854, 10, 156, 32 }, "MOD MATRIX", "ART-008", -1 },
}};
} // namespace vornith::ui::r73::effectsGeometry

// The synth page's navigation buttons: the four glide-settings buttons, the
// envelope and LFO editor buttons and the three page tabs.

#include "UI/Pages/Main/MainPageGeometry.h"

namespace vornith::ui::r73::geometry
{
const std::array<Node, 9> navigation {{
    { "r34-ff061f88247488789d086c61", "BU-029", { 178, 162, 20, 20 }, "☰", "ART-004" }, // 0
    { "r34-53d7470319cdf292335bbd8f", "BU-030", { 308, 162, 20, 20 }, "☰", "ART-004" }, // 1
    { "r34-7061a6dd08be996212564ccb", "BU-031", { 438, 162, 20, 20 }, "☰", "ART-004" }, // 2
    { "r34-492c403522525db828554964", "BU-032", { 558, 162, 20, 20 }, "☰", "ART-004" }, // 3
    { "r34-f023f9588ba62e5575dd778f", "BU-037", { 1156, 198, 20, 20 }, "☰", "ART-006" }, // 4
    { "r61-1-edit-lfo", "BU-433", { 1364, 196, 56, 24 }, "EDIT", "ART-007" }, // 5
    { "r48-ART-003-tab-0", "BU-304", { 526, 10, 156, 32 }, "SYNTH", "ART-003" }, // 6
    { "r48-ART-003-tab-1", "BU-305", { 690, 10, 156, 32 }, "FX", "ART-005" }, // 7
    { "r48-ART-003-tab-2", "BU-306", { 854, 10, 156, 32 }, "MOD MATRIX", "ART-008" }, // 8
}};
} // namespace vornith::ui::r73::geometry

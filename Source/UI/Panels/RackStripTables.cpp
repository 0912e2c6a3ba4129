// The rack row's layout: strips, printed captions and controls, in the
// artboard's 2016 x 1206 design.

#include "UI/Panels/RackStripTables.h"

namespace vornith::ui044
{
// The third value starts each strip at 64 + rackStripOffsets[i]: LOFI is 64 + 308 = 372. With a
// width of 294 that leaves 14 between neighbours. The second value is not the row position (SAT
// holds 2 but stands first), so neither can replace the other.
const std::array<wireframe::StripGeometry, 5> rackStrips {{
    { "SAT", 2, 64, 500, 294, 312, 85, 509, 12, 24, 0 },
    { "LOFI", 3, 372, 500, 294, 312, 392, 509, 12, 24, 0 },
    { "MOD", 4, 680, 500, 294, 312, 701, 509, 12, 24, 0 },
    { "DELAY", 0, 988, 500, 294, 312, 1009, 509, 12, 24, 0 },
    { "REVERB", 1, 1296, 500, 294, 312, 1317, 509, 12, 24, 0 },
}};

// Five titles, five ACTIVE captions and 27 knob captions. Positions belong to the whole artboard,
// not to the strip: DRIVE at x 128 lies 64 inside the SAT strip. ACTIVE is right-aligned, so its
// text ends at x + w, 256 + 44 = 300 for SAT. The array size is fixed in the header; a size larger
// than the list would end in rows with null text.
const std::array<RackLabel, 37> rackLabels {{
    { "SAT", 96, 512, 140, 20, 13.0f, 2.0f, 1.0f, 0, "TXT-303" },
    { "ACTIVE", 256, 514, 44, 16, 8.0f, 1.5f, 0.8f, 2, "TXT-304" },
    { "DRIVE", 128, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-305" },
    { "TONE", 218, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-306" },
    { "MIX", 128, 774, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-307" },
    { "OUT", 218, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-308" },
    { "LOFI", 404, 512, 140, 20, 13.0f, 2.0f, 1.0f, 0, "TXT-309" },
    { "ACTIVE", 564, 514, 44, 16, 8.0f, 1.5f, 0.8f, 2, "TXT-310" },
    { "DRIFT", 394, 644, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-311" },
    { "RATE", 481, 644, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-312" },
    { "COLOR", 568, 644, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-313" },
    { "SPREAD", 432, 758, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-314" },
    { "MIX", 529, 762, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-315" },
    { "MOD", 712, 512, 140, 20, 13.0f, 2.0f, 1.0f, 0, "TXT-316" },
    { "ACTIVE", 872, 514, 44, 16, 8.0f, 1.5f, 0.8f, 2, "TXT-317" },
    { "TIME", 709, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-346" },
    { "RATE", 789, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-318" },
    { "DEPTH", 869, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-319" },
    { "FEEDBACK", 709, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-320" },
    { "DRIVE", 789, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-347" },
    { "MIX", 869, 774, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-321" },
    { "DELAY", 1020, 512, 140, 20, 13.0f, 2.0f, 1.0f, 0, "TXT-322" },
    { "ACTIVE", 1180, 514, 44, 16, 8.0f, 1.5f, 0.8f, 2, "TXT-219" },
    { "TIME", 1017, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-215" },
    { "FEEDBACK", 1097, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-216" },
    { "MIX", 1178, 674, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-218" },
    { "DRIFT", 1017, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-221" },
    { "RATE", 1097, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-222" },
    { "COLOR", 1178, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-223" },
    { "REVERB", 1328, 512, 140, 20, 13.0f, 2.0f, 1.0f, 0, "TXT-323" },
    { "ACTIVE", 1488, 514, 44, 16, 8.0f, 1.5f, 0.8f, 2, "TXT-324" },
    { "MIX", 1325, 674, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-325" },
    { "DECAY", 1405, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-326" },
    { "PREDELAY", 1485, 670, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-327" },
    { "SIZE", 1325, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-328" },
    { "TONE", 1405, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-329" },
    { "DRIFT", 1485, 770, 76, 18, 11.0f, 1.2f, 1.0f, 0, "TXT-330" },
}};

// Each knob shares its centre x with its caption in rackLabels, and the caption starts 10 below
// the knob: sat.drive has its centre at 150 + 16 = 166 and its bottom at 660, its caption 128 + 38
// = 166 and 670. Nothing in the tables links the two, so move both together. The MIX knobs are 40
// wide instead of 32 and start 4 higher, which keeps them centred on their row: 724 + 20 = 728 +
// 16 = 744. Captions repeat between strips, so only the control number tells knobs apart.
const std::array<RackControl, 27> rackRotaryControls {{
    { 62, 150, 628, 32, 32, "DRIVE", "" }, // sat.drive
    { 63, 240, 628, 32, 32, "TONE", "" }, // sat.tone
    { 64, 146, 724, 40, 40, "MIX", "" }, // sat.mix
    { 65, 240, 728, 32, 32, "OUT", "" }, // sat.output
    { 67, 416, 602, 32, 32, "DRIFT", "" }, // lofi.drift
    { 68, 503, 602, 32, 32, "RATE", "" }, // lofi.rate
    { 71, 590, 602, 32, 32, "COLOR", "" }, // lofi.color
    { 70, 454, 716, 32, 32, "SPREAD", "" }, // lofi.spread
    { 69, 547, 712, 40, 40, "MIX", "" }, // lofi.mix
    { 94, 731, 628, 32, 32, "TIME", "" }, // mod.flux.time
    { 74, 811, 628, 32, 32, "RATE", "" }, // mod.rate
    { 75, 891, 628, 32, 32, "DEPTH", "" }, // mod.depth
    { 76, 731, 728, 32, 32, "FEEDBACK", "" }, // mod.feedback
    { 96, 811, 728, 32, 32, "DRIVE", "" }, // mod.flux.drive
    { 77, 887, 724, 40, 40, "MIX", "" }, // mod.mix
    { 39, 1039, 628, 32, 32, "TIME", "" }, // delay.time
    { 40, 1119, 628, 32, 32, "FEEDBACK", "" }, // delay.feedback
    { 42, 1196, 624, 40, 40, "MIX", "" }, // delay.mix
    { 45, 1039, 728, 32, 32, "DRIFT", "" }, // stability.drift
    { 46, 1119, 728, 32, 32, "RATE", "" }, // stability.rate
    { 47, 1200, 728, 32, 32, "COLOR", "" }, // stability.color
    { 54, 1343, 624, 40, 40, "MIX", "" }, // reverb.mix
    { 55, 1427, 628, 32, 32, "DECAY", "" }, // reverb.decay
    { 56, 1507, 628, 32, 32, "PREDELAY", "" }, // reverb.predelay
    { 57, 1347, 728, 32, 32, "SIZE", "" }, // reverb.size
    { 58, 1427, 728, 32, 32, "TONE", "" }, // reverb.tone
    { 59, 1507, 728, 32, 32, "DRIFT", "" }, // reverb.drift
}};

// These captions have no entry in rackLabels. The three MOD boxes are 80 wide at steps of 88, so
// they fill 699 to 955 and leave 19 on both sides of the strip (680 to 974). The reverb box is
// centred on its strip: 1398 + 45 = 1296 + 147 = 1443. The rows do not follow the rack's order, as
// REVERB comes first.
const std::array<RackControl, 4> rackChoiceControls {{
    { 53, 1398, 556, 90, 28, "REVERB MODE", "MENU-017" }, // reverb.mode
    { 73, 699, 556, 80, 28, "MOD TYPE", "TAB-012" }, // mod.type
    { 93, 787, 556, 80, 28, "MOD RANGE", "MENU-024" }, // mod.flux.range
    { 95, 875, 556, 80, 28, "MOD SHAPE", "MENU-025" }, // mod.flux.shape
}};
} // namespace vornith::ui044

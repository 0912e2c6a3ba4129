// The synth page's displays, performance controls, preset and One Note
// buttons, LFO bank buttons and arpeggiator buttons.

#include "UI/Pages/Main/MainPageGeometry.h"

namespace vornith::ui::r73::geometry
{
// Each row gives an id, a code, a frame as x, y, width and height, a starting text and a role
// string, either of which may be empty. The code is what other code looks up: refreshArpeggiator
// finds its buttons by "BU-323" or "MENU-171", so renaming one here cuts it off from its updates.
// Texts such as "OCT 2" last only until a refresh writes the real state. Frames line up by hand:
// AMP, FILTER and MOD start at 948, 1023 and 1098, one pixel apart, and end at 1172, like the
// 224-pixel display below them.
const std::array<Node, 31> special {{
    { "r34-0932a439579449d5f386d413", "DSP-004", { 602, 408, 318, 108 }, "", "r30-particle-visualizer" }, // 0
    { "r34-c8876c0e43be68a37e7a208a", "BU-034", { 948, 227, 74, 27 }, "AMP", "" }, // 1
    { "r34-fc19e7fa2152337e3e5f102e", "BU-035", { 1023, 227, 74, 27 }, "FILTER", "" }, // 2
    { "r34-f2642ddabd63bfe5c0af8d0d", "BU-036", { 1098, 227, 74, 27 }, "MOD", "" }, // 3
    { "r34-ef157be6690ea04ac9dc65cf", "DSP-005", { 948, 261, 224, 110 }, "", "" }, // 4
    { "r34-93882a732bfe22520c5d14e1", "MENU-015", { 1196, 227, 224, 27 }, "SINE", "" }, // 5
    { "r34-d00caf36d58e6d6f73998497", "DSP-006", { 1196, 261, 224, 110 }, "", "" }, // 6
    { "r34-2cff14750b127f36ac7f0192", "MTR-003", { 1276, 107, 126, 16 }, "", "output-meter" }, // 7
    { "r34-da1b8f960b9361fe5659da53", "MTR-004", { 1276, 135, 126, 16 }, "", "output-meter" }, // 8
    { "r34-81745e5c4460ff60765d68d3", "SH-653", { 120, 665, 28, 112 }, "PITCH", "performance-wheel" }, // 9
    { "r34-e5a21aac5b99bebf8df678f0", "SH-654", { 176, 665, 28, 112 }, "MOD", "performance-wheel" }, // 10
    { "r34-83320823fc21b1022d887e57", "VAL-002", { 158, 545, 342, 25 }, "", "preset-display" }, // 11
    { "r34-d8af4bdfa93096f68e3b15d6", "BU-040", { 126, 546, 24, 22 }, "◀", "preset-previous" }, // 12
    { "r34-a5d811894f787b1fa4b68199", "BU-041", { 508, 546, 24, 22 }, "▶", "preset-next" }, // 13
    { "r34-3da365da2de7d42caa327747", "BU-042", { 227, 574, 96, 22 }, "SAVE", "preset-save" }, // 14
    { "r34-372a4b9f5314d67669e6dfc5", "BU-043", { 335, 574, 96, 22 }, "MENU", "plugin-menu" }, // 15
    { "r34-3b99332650d2728fc06a6e3f", "MENU-018", { 976, 570, 190, 24 }, "MOOD — DARK", "r32-one-note-mood" }, // 16
    { "r34-f6dc1867e55856dd98a7b2e3", "MENU-020", { 1234, 570, 96, 24 }, "EXPORT MIDI", "r60-one-note-export" }, // 17
    { "r62-control-35", "BU-436", { 1178, 570, 44, 24 }, "EDIT", "one-note-edit" }, // 18
    { "r34-2fa5a1f77f491a9c084f5f2a", "DSP-037", { 108, 304, 114, 32 }, "", "r34-source-1-preview" }, // 19
    { "r34-e0ef51911f42ffa939ec3da6", "DSP-038", { 238, 304, 114, 32 }, "", "r34-source-2-preview" }, // 20
    { "r34-94bbd02a7e75356982ae5cbd", "DSP-039", { 368, 304, 114, 32 }, "", "r34-source-3-preview" }, // 21
    { "r39-8ca4096059a19e0cc8967b35", "BU-164", { 1264, 196, 24, 24 }, "1", "" }, // 22
    { "r39-0972a259819a5e4fbb6ae9aa", "BU-165", { 1296, 196, 24, 24 }, "2", "" }, // 23
    { "r39-7a9c34f21cfbbdcb5070d168", "BU-166", { 1328, 196, 24, 24 }, "3", "" }, // 24
    { "r41-b8e9ae13851f10b2d2d46c24", "BU-300", { 1368, 552, 40, 40 }, "", "one-note-dice" }, // 25
    { "r50-ART-003-17", "BU-323", { 1076, 80, 28, 20 }, "ON", "arpeggiator" }, // 26
    { "r50-ART-003-18", "MENU-170", { 946, 116, 72, 24 }, "UP", "arpeggiator" }, // 27
    { "r50-ART-003-20", "MENU-171", { 1030, 116, 72, 24 }, "1/16", "arpeggiator" }, // 28
    { "r50-ART-003-22", "MENU-172", { 946, 146, 72, 24 }, "OCT 2", "arpeggiator" }, // 29
    { "r50-ART-003-24", "BU-324", { 1030, 146, 72, 24 }, "LATCH", "arpeggiator" }, // 30
}};
} // namespace vornith::ui::r73::geometry

// The pedal board's bound controls: ids, frame, expected parameter id, control
// number, widget kind, module slot and the flux-only flag.

#include "UI/Pages/Effects/EffectsGeometry.h"

namespace vornith::ui::r73::effectsGeometry
{
// Frames are in page coordinates with each module at its default place, and place() makes them
// module-local. Row 0 has slot 2, which stands first in defaultOrder, so its frame at 182, 212
// becomes 54, 83 inside the module. Control number and expected id must change together:
// buildControls throws when they disagree with the preview tables. Rows 12 and 16 carry the flux
// flag and are also collected in fluxControls. The array size is fixed in the header; with fewer
// rows than that, the rest would be zero-filled, with null ids.
const std::array<ControlRow, 36> controls {{
    { "r40-8f0df27de477b4419f80ed8e", "KN-264", { 182, 212, 40, 40 }, "sat.drive", 62, 0, 2, 0 }, // 0
    { "r40-ccfc9abf8604359b2f312751", "KN-265", { 276, 212, 40, 40 }, "sat.tone", 63, 0, 2, 0 }, // 1
    { "r40-987e4e2f30367961924f3c88", "KN-266", { 182, 286, 40, 40 }, "sat.mix", 64, 0, 2, 0 }, // 2
    { "r40-d13ab9ad7db1ef21193bbfaf", "KN-267", { 276, 286, 40, 40 }, "sat.output", 65, 0, 2, 0 }, // 3
    { "r40-44d10328329043d1885211f5", "TAB-021", { 181, 368, 134, 24 }, "sat.type", 61, 2, 2, 0 }, // 4
    { "r40-5a6fa52f000a7be2c2ae3fec", "SW-022", { 316, 410, 32, 32 }, "sat.active", 60, 3, 2, 0 }, // 5
    { "r40-c0c13790287180c0dfd6992f", "KN-268", { 420, 212, 40, 40 }, "lofi.drift", 67, 0, 3, 0 }, // 6
    { "r40-c9cbf48d6b8dd0c8b4e7cdb7", "KN-269", { 492, 212, 40, 40 }, "lofi.rate", 68, 0, 3, 0 }, // 7
    { "r40-39186e5c279f5d8277b947a9", "KN-270", { 564, 212, 40, 40 }, "lofi.color", 71, 0, 3, 0 }, // 8
    { "r40-95af7031101b30e51c92114b", "KN-271", { 420, 286, 40, 40 }, "lofi.spread", 70, 0, 3, 0 }, // 9
    { "r40-7d29b88e5d988a0ba8282ef5", "KN-272", { 492, 286, 40, 40 }, "lofi.mix", 69, 0, 3, 0 }, // 10
    { "r40-1c42a7a91788c8e01b7d5538", "SW-023", { 576, 410, 32, 32 }, "lofi.active", 66, 3, 3, 0 }, // 11
    { "r40-7acaa39999bb9959d736bfdd", "KN-273", { 678, 212, 40, 40 }, "mod.flux.time", 94, 0, 4, 1 }, // 12
    { "r40-8d6322c7315fe7666587ba55", "KN-274", { 749, 212, 40, 40 }, "mod.rate", 74, 0, 4, 0 }, // 13
    { "r40-9fe10f32bd99f126c2f0d885", "KN-275", { 820, 212, 40, 40 }, "mod.depth", 75, 0, 4, 0 }, // 14
    { "r40-558dc839c0cf27600c5b3a67", "KN-276", { 678, 286, 40, 40 }, "mod.feedback", 76, 0, 4, 0 }, // 15
    { "r40-ee4a16bce7587d7142f28642", "KN-277", { 749, 286, 40, 40 }, "mod.flux.drive", 96, 0, 4, 1 }, // 16
    { "r40-f78183c93dbf365845952b95", "KN-278", { 820, 286, 40, 40 }, "mod.mix", 77, 0, 4, 0 }, // 17
    { "r40-634cb347466d4ecfba64ac3d", "MENU-155", { 701, 368, 134, 24 }, "mod.type", 73, 1, 4, 0 }, // 18
    { "r40-a86cf18da5af4eea409b6c5b", "SW-024", { 836, 410, 32, 32 }, "mod.active", 72, 3, 4, 0 }, // 19
    { "r40-25c058f6964f4e380908f20a", "KN-279", { 937, 212, 40, 40 }, "delay.time", 39, 0, 0, 0 }, // 20
    { "r40-93f56308e1eb9db104b8f65b", "KN-280", { 1008, 212, 40, 40 }, "delay.feedback", 40, 0, 0, 0 }, // 21
    { "r40-256da295c21aa900fe0478d3", "KN-281", { 1079, 212, 40, 40 }, "delay.mix", 42, 0, 0, 0 }, // 22
    { "r40-395bb790f50b151380f3f5b2", "KN-282", { 937, 286, 40, 40 }, "stability.drift", 45, 0, 0, 0 }, // 23
    { "r40-b05cae55d411e1ec49a10825", "KN-283", { 1008, 286, 40, 40 }, "stability.rate", 46, 0, 0, 0 }, // 24
    { "r40-0a7ecd91359adb7a95c3d178", "KN-284", { 1079, 286, 40, 40 }, "stability.color", 47, 0, 0, 0 }, // 25
    { "r40-9c2f8e6527d9b55192a9f88c", "TAB-022", { 961, 368, 134, 24 }, "delay.sync", 44, 2, 0, 0 }, // 26
    { "r40-d8d1fb47590b40894a87a69d", "SW-025", { 1096, 410, 32, 32 }, "delay.active", 43, 3, 0, 0 }, // 27
    { "r40-ccaa534b1a5e97078431288a", "KN-285", { 1197, 212, 40, 40 }, "reverb.mix", 54, 0, 1, 0 }, // 28
    { "r40-963811b098f0fd584fbed96e", "KN-286", { 1268, 212, 40, 40 }, "reverb.decay", 55, 0, 1, 0 }, // 29
    { "r40-c55fe145a127268959a4a5f8", "KN-287", { 1339, 212, 40, 40 }, "reverb.predelay", 56, 0, 1, 0 }, // 30
    { "r40-0a92236d1309c792a20dd3c4", "KN-288", { 1197, 286, 40, 40 }, "reverb.size", 57, 0, 1, 0 }, // 31
    { "r40-6c2bc392a1784dc7637e0cff", "KN-289", { 1268, 286, 40, 40 }, "reverb.tone", 58, 0, 1, 0 }, // 32
    { "r40-1c4905ed2fa3c3f75928e4c2", "KN-290", { 1339, 286, 40, 40 }, "reverb.drift", 59, 0, 1, 0 }, // 33
    { "r40-4ba1342f66eddf1c67ffe8c4", "MENU-156", { 1221, 368, 134, 24 }, "reverb.mode", 53, 1, 1, 0 }, // 34
    { "r40-bf3214836da8c48ad162e3ea", "SW-026", { 1356, 410, 32, 32 }, "reverb.active", 52, 3, 1, 0 }, // 35
}};
} // namespace vornith::ui::r73::effectsGeometry

#pragma once

namespace vornith::wireframe
{
/** Where one effect strip of the rack row sits in the artboard's design, and
    the handle it is dragged by. */
struct StripGeometry
{
    const char* name;   ///< "SAT", "LOFI", ...; the strip's id is "rack.strip." + the name in lower case
    int effect;         ///< effect id: 0 delay, 1 reverb, 2 saturation, 3 lo-fi, 4 modulation
    int x, y, w, h;
    int handleX, handleY, handleW, handleH;
    int reserved;       ///< always 0
};
} // namespace vornith::wireframe

#pragma once

// Where the welcome tour finds its pictures when it is given no lookup of its
// own.
//
// The pictures are drawn from the editor at build time, so the editor's code
// cannot link them: the program that draws them links that code. The plug-in
// itself, which carries the pictures, registers their lookup here once when it
// is loaded; a test that links the pictures may do the same. Without a
// registration every tour shows its dark ground.

#include <atomic>

namespace vornith::ui::tour
{
/** Finds a picture's bytes by resource name (QuarmeloTourImages'
    getNamedResource); null bytes for a picture that is not there. */
using PictureLookup = const char* (*) (const char* resourceName, int& dataSizeInBytes);

namespace detail
{
// Constant-initialised, so a registration made while the plug-in's statics
// are set up can never be overwritten by this one's initialisation.
inline std::atomic<PictureLookup> registeredLookup { nullptr };
} // namespace detail

/** Makes `lookup` the pictures of every tour without a lookup of its own;
    null takes the registration back. */
inline void registerPictureLookup (PictureLookup lookup)
{
    detail::registeredLookup.store (lookup);
}

/** The registered lookup, or null. */
inline PictureLookup registeredPictureLookup()
{
    return detail::registeredLookup.load();
}
} // namespace vornith::ui::tour

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vornith::ui
{
/** The maker's logo from the embedded resources, cropped to its visible
    pixels; decoded once per process and kept until it ends. */
const juce::Image& suppliedVendorLogo();

/** The smallest part of the image holding every pixel whose alpha is not
    zero; the image itself when it has no such pixel. */
juce::Image cropToVisiblePixels (const juce::Image& image);
} // namespace vornith::ui

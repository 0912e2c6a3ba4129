#pragma once

#include "UI/Skin/ExpansionSkinPackage.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vornith::skin
{
/** Width and height a PNG file's header declares; none when the bytes do not
    begin with the PNG signature and an IHDR chunk. */
std::optional<juce::Rectangle<int>> pngDeclaredSize (const juce::MemoryBlock& bytes);

/** Decodes a PNG held in memory; an invalid image when it cannot. */
using PreviewDecoder = std::function<juce::Image (const void* data, size_t size)>;

/** The small pictures of the settings menu, by skin id, for the packages in
    list order: each package's preview file, at most 640 x 640 pixels, shrunk
    to 64 pixels high when taller. A preview that is missing, unreadable or
    too large leaves its skin without a picture; the first picture of an id
    stays. The declared size is read from the header before anything is
    decoded, so a small file that claims a huge picture never allocates it.
    `decode` defaults to the hardened PNG decoder. Any thread. */
std::map<juce::String, juce::Image> expansionSkinPreviews (const std::vector<native::ExpansionSkinPackage>& packages,
                                                           const PreviewDecoder& decode = {});
} // namespace vornith::skin

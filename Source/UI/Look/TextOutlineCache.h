#pragma once

#include "UI/Look/OutlineFill.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>
#include <vector>

namespace vornith::ui
{
/** Outlines of texts the look has already built, so that repainting a page
    fills the same paths again instead of laying out glyphs and stroking them
    on every paint.

    An entry is keyed by everything its outlines depend on: what is drawn (the
    kind of text, the text, its size), where (the rectangle, the
    justification) and the device pixel scale, since a stroke is flattened more
    finely at a larger scale. Filling a cached outline therefore paints exactly
    what building it afresh would. The cache is bounded: when full it starts
    over, so read-outs that keep changing cannot make it grow. Used on the
    message thread only. */
class TextOutlineCache
{
public:
    struct Key
    {
        int kind = 0;
        juce::String text;
        juce::Rectangle<float> area;
        int justification = 0;
        float size = 0.0f;
        float pixelScale = 1.0f;

        bool operator< (const Key& other) const;
    };

    /** The layers of one text, drawn in order. Each keeps its scan
        conversion for the device transform it was last filled under. */
    using Outlines = std::vector<OutlineFill>;

    static constexpr size_t capacity = 1024;

    /** The outlines stored for `key`, made with `make` the first time. */
    template <typename Make>
    const Outlines& get (const Key& key, Make&& make)
    {
        if (const auto found = entries.find (key); found != entries.end())
            return found->second;

        if (entries.size() >= capacity)
            entries.clear();

        return entries.emplace (key, make()).first->second;
    }

    size_t size() const noexcept { return entries.size(); }

private:
    std::map<Key, Outlines> entries;
};
} // namespace vornith::ui

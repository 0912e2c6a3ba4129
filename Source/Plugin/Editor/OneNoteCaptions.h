#pragma once

#include "OneNote/Controller.h"

#include <array>

namespace vornith::plugin
{
/** The mood and key names the pages show for One Note, rebuilt only when
    what they are made from changes, so the 30 Hz refresh builds no text. */
struct OneNoteCaptions
{
    juce::String mood, key;

    void update (const onenote::Controller& engine)
    {
        const std::array<int, 5> now { engine.mood(), engine.key(), engine.resolvedKey(), engine.playedRoot(),
                                       engine.publishedIndex() };
        if (now == source && mood.isNotEmpty())
            return;
        source = now;
        mood = onenote::Controller::moodName (now[0]);
        key = engine.keyName();
    }

private:
    std::array<int, 5> source {};
};
} // namespace vornith::plugin

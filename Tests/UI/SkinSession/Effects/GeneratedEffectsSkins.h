#pragma once

// The built-in pedal board skins an effects skin session is proved on, drawn
// by the project's own artwork tool from the live effects page:
// "silver-console" (translated pedals, one order per snapshot, composite
// source), "ember-walnut" (grounded pedals with a drop marker, sharing
// Silver's pedals) and "black-console" (every pedal at every slot in one
// package). They are written once, at a reduced scale, into a skin root of
// the caller's and found again as the editor finds them: QUARMELO_SKIN_ROOT
// names that root while the object lives.

#include "ScopedSkinRoot.h"

#include "UI/Skin/SkinId.h"

#include <juce_core/juce_core.h>

namespace quarmelo::test
{
/** What an effects skin session's load needs of one generated skin. */
struct EffectsSessionSkin
{
    juce::String id;
    /** The skin's "effects/effects.json". */
    juce::File descriptor;
    juce::String sha256;
};

class GeneratedEffectsSkins
{
public:
    /** Writes the three skins' effects folders below `root` with pictures at
        `scale` of their full size and points QUARMELO_SKIN_ROOT at it. */
    GeneratedEffectsSkins (const juce::File& root, double scale);

    GeneratedEffectsSkins (const GeneratedEffectsSkins&) = delete;
    GeneratedEffectsSkins& operator= (const GeneratedEffectsSkins&) = delete;

    /** Empty when writing went well, else the writer's sentence. */
    const juce::String& failure() const noexcept { return writeFailure; }

    /** The skin as the skin root offers it; throws std::runtime_error when
        the root offers no effects page for it. */
    EffectsSessionSkin skin (vornith::skin::SkinId id) const;

private:
    juce::File root;
    ScopedSkinRoot rootVariable;
    juce::String writeFailure;
};
} // namespace quarmelo::test

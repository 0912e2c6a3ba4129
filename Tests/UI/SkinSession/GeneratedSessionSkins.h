#pragma once

// The built-in main-page skins a skin session is proved on, drawn by the
// project's own artwork tool from the live synth page: "silver-console"
// (photographed straight on) and "black-console" (through a tilted camera,
// every display a perspective quad). They are written once, at a reduced
// scale, into a skin root of the caller's, and found again the way the
// editor finds them: QUARMELO_SKIN_ROOT names that root while the object
// lives, and the manifest is the one the skin root offers.

#include "ScopedSkinRoot.h"

#include "UI/Skin/SkinId.h"

#include <juce_core/juce_core.h>


namespace quarmelo::test
{
/** What a skin session's load needs of one generated skin. */
struct SessionSkin
{
    juce::String id;
    juce::File manifest;
    juce::String sha256;
    /** The measured projection written beside the manifest. */
    juce::var projection;
};

class GeneratedSessionSkins
{
public:
    /** Writes both skins below `root` with pictures at `scale` of their full
        size (1 is the installed size) and points QUARMELO_SKIN_ROOT at it. */
    GeneratedSessionSkins (const juce::File& root, double scale);

    GeneratedSessionSkins (const GeneratedSessionSkins&) = delete;
    GeneratedSessionSkins& operator= (const GeneratedSessionSkins&) = delete;

    /** Empty when writing went well, else the writer's sentence. */
    const juce::String& failure() const noexcept { return writeFailure; }

    /** The skin as the skin root offers it; throws std::runtime_error when
        the root offers no finished main page for it. */
    SessionSkin skin (vornith::skin::SkinId id) const;

private:
    juce::File root;
    ScopedSkinRoot rootVariable;
    juce::String writeFailure;
};
} // namespace quarmelo::test

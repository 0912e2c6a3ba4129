#pragma once

// The environment variables that move where the instrument finds or keeps
// files. A program that must not see or touch what the person running it has
// installed (the tests, the build's picture tools) clears them all.

namespace vornith::state
{
inline constexpr const char* locationVariables[] = {
    "QUARMELO_PRESET_USER_FOLDER",
    "QUARMELO_PRESET_FACTORY_FOLDER",
    "QUARMELO_PRESET_LEGACY_USER_FOLDER",
    "QUARMELO_ONESHOT_LIBRARY",
    "QUARMELO_DEFAULT_STATE_FILE",
    "QUARMELO_VST3_BUNDLE",
    "QUARMELO_SKIN_ROOT",
    "QUARMELO_MATRIX_MACRO_MANIFEST",
    "QUARMELO_APPEARANCE_SETTINGS_FILE",
    "QUARMELO_SCOPE_SETTINGS_FILE",
    "QUARMELO_INTERFACE_SETTINGS_FILE",
};
} // namespace vornith::state

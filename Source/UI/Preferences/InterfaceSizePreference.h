#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace vornith::ui
{
/** The editor's default width, used when a project carries none. Stateless:
    every call opens the file anew and closes it before returning, so every
    editor of every process reads what was last written. */
struct InterfaceSizePreference
{
    static constexpr int defaultWidth = 1210;
    static constexpr int minimumWidth = 768;
    static constexpr int maximumWidth = 2304;

    /** QUARMELO_INTERFACE_SETTINGS_FILE when absolute, else
        "QuarmeloInterface.settings" in the instrument's data folder. */
    static juce::File file();
    static juce::PropertiesFile::Options options();

    /** The stored width when it lies in 768..2304, else 1210. */
    static int width();

    /** Stores a width in 768..2304 and says whether the file was written; a
        width outside that range is refused and the file left untouched. */
    static bool save (int width);

    static bool inRange (int width) noexcept { return width >= minimumWidth && width <= maximumWidth; }
};
} // namespace vornith::ui

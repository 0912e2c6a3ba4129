#pragma once

#include "UI/Controls/MenuEntries.h"

#include <cstddef>

namespace vornith::ui044
{
/** The SHAPE menu of the LFO panel as data: the LFO's own waveforms under
    "Original shapes" (ids 1..n), the factory shapes in five groups (ids
    100..117, id 100 + i being factory shape i), then "Load User Shape…" (501)
    and "Save Shape…" (502). No item is ticked. */
namespace shapeMenu
{
    inline constexpr int firstFactoryId = 100;
    inline constexpr int loadFileId = 501;
    inline constexpr int saveFileId = 502;
} // namespace shapeMenu

/** The menu's entries; `waveformNames` are the choice names of the LFO's
    waveform parameter (empty: an empty "Original shapes" sub-menu). */
ui::MenuEntries shapeMenuEntries (const juce::StringArray& waveformNames);

/** What a chosen menu item asks for. */
struct ShapeMenuAnswer
{
    enum class Kind
    {
        none,          ///< dismissed, or an id the menu does not hold
        waveform,      ///< play the LFO's own waveform: set the waveform, switch the user shape off
        factoryShape,  ///< make factory shape `factoryIndex` the user shape
        loadFile,
        saveFile
    };

    Kind kind = Kind::none;
    int waveform = -1;                  ///< waveform: the choice index 0..n-1
    float waveformNormalised = 0.0f;    ///< waveform: that choice as the parameter's normalised value
    std::size_t factoryIndex = 0;       ///< factoryShape: 0..17
};

/** The answer to item `id` of a menu built from `waveformCount` waveform names. */
ShapeMenuAnswer shapeMenuAnswer (int id, int waveformCount);
} // namespace vornith::ui044

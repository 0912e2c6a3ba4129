#pragma once

#include "DSP/Modulation/EditableShape.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vornith::ui044
{
/** The user's LFO shape files: one shape as a JSON object on one line,
    {"format": "QUARMELO LFO", "version": 2, "timeGrid": g, "valueGrid": v,
     "points": [[x, y, curve, mode], ...], "baseline": [wave, flags, level, edge]}.
    Version 1 files have no "baseline"; other keys are ignored. */
namespace userShapeFile
{
    inline constexpr const char* extension = ".quarmelo-lfo";
    inline constexpr const char* pattern = "*.quarmelo-lfo";
    inline constexpr const char* formatName = "QUARMELO LFO";
    inline constexpr int currentVersion = 2;
    /** Larger files are not read. */
    inline constexpr juce::int64 maximumBytes = 16384;
    /** Decimal places of the writer: every single-precision value survives. */
    inline constexpr int writtenDecimalPlaces = 17;
} // namespace userShapeFile

/** The file object of a shape (sanitised first, so it always reads back). */
juce::var encodeUserShape (const dsp::mod::EditableShape& shape);

/** True, with the shape in `shape`, when `value` is a valid version 1 or 2
    file object; false otherwise, leaving `shape` unchanged. */
bool decodeUserShape (const juce::var& value, dsp::mod::EditableShape& shape);

/** The text a shape file holds: the object on one line. */
juce::String userShapeFileText (const dsp::mod::EditableShape& shape);

/** The shape a file's text holds, or nothing when the text is not JSON (or is
    nested deeper than any shape) or not a valid shape object. */
std::optional<dsp::mod::EditableShape> decodeUserShapeText (const juce::String& text);

/** The file a save goes to: the chosen file, with the extension added only
    when the chosen name has none. */
juce::File withUserShapeExtension (const juce::File& chosen);

/** How reading or writing a shape file ended. */
enum class ShapeFileStatus
{
    ok,
    tooLarge,    ///< over 16384 bytes; not read
    unreadable,  ///< missing, a folder, or could not be read
    notJson,
    notAShape,   ///< JSON, but not a valid shape object
    writeFailed,
    /** The extension was added to the chosen name and a file of that name
        exists: the dialog only warned about the name as typed, so it is not
        replaced. */
    replaceNotConfirmed
};

struct ShapeFileRead
{
    ShapeFileStatus status = ShapeFileStatus::unreadable;
    dsp::mod::EditableShape shape; ///< the shape read; meaningful only when ok
};

/** Reads a shape file (message thread; the file is small). */
ShapeFileRead readUserShapeFile (const juce::File& file);

/** Replaces the file's content with the shape's text: UTF-8, no byte-order
    mark. Writes exactly to `file` (see `withUserShapeExtension`). */
ShapeFileStatus writeUserShapeFile (const juce::File& file, const dsp::mod::EditableShape& shape);
} // namespace vornith::ui044

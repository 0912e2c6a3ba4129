/*
 * Converts LFO shapes to and from a small JSON file. Writing takes the state's own encoding,
 * spreads it over named keys and saves the text. Reading runs the other way: size and file checks,
 * bytes to text, text to JSON, then the keys are put back into the state's array layout for its
 * decoder, which has the last word on the values. Each stage that fails gives its own status, so a
 * caller can tell an unreadable or oversized file from text that is not JSON or not a shape.
 */
#include "UI/Panels/UserShapeFile.h"

#include "Text/OutsideJson.h"
#include "Text/TextFromBytes.h"
#include "State/Files/FileStatus.h"
#include "State/ShapeCodec.h"

#include <limits>
#include <optional>

namespace vornith::ui044
{
namespace
{
    using dsp::mod::EditableShape;

    // These names are the file format: renaming one makes existing files unreadable.
    const juce::Identifier formatKey { "format" };
    const juce::Identifier versionKey { "version" };
    const juce::Identifier timeGridKey { "timeGrid" };
    const juce::Identifier valueGridKey { "valueGrid" };
    const juce::Identifier pointsKey { "points" };
    const juce::Identifier baselineKey { "baseline" };

    constexpr int firstVersion = 1;
    constexpr int minimumPoints = 2;
    constexpr int baselineEntries = 4;

    /** A JSON integer (no fraction or exponent) within the 32-bit range. */
    std::optional<int> integerValue (const juce::var& v) noexcept
    {
        if (v.isInt())
            return (int) v;
        // The parser holds larger integers as 64 bits. 3000000000 exceeds 2147483647 and gives
        // nothing, and so does 2.0, which is a double.
        if (v.isInt64())
        {
            const auto wide = (juce::int64) v;
            if (wide >= std::numeric_limits<int>::min() && wide <= std::numeric_limits<int>::max())
                return (int) wide;
        }
        return std::nullopt;
    }

    /** The version of a file object, or nothing when it is not one. */
    std::optional<int> fileVersion (const juce::DynamicObject& object)
    {
        const auto& format = object.getProperty (formatKey);
        if (! format.isString() || format.toString() != userShapeFile::formatName)
            return std::nullopt;
        const auto version = integerValue (object.getProperty (versionKey));
        // A file from a newer version is refused as a whole rather than read in part.
        if (! version || *version < firstVersion || *version > userShapeFile::currentVersion)
            return std::nullopt;
        return version;
    }

    /** The shared field array [time grid, value grid, point...] of the file's
        grids and points, for the state's field reader, which checks them. */
    std::optional<juce::var> fieldArray (const juce::DynamicObject& object)
    {
        // getArray() gives null when the key is missing or holds something other than an array, so
        // both cases end here.
        const auto* points = object.getProperty (pointsKey).getArray();
        if (points == nullptr || points->size() < minimumPoints
            || points->size() > (int) EditableShape::maximumPoints
            || ! object.hasProperty (timeGridKey) || ! object.hasProperty (valueGridKey))
            return std::nullopt;

        // The order matters to the decoder: grids first, then the points. Three points make five
        // entries.
        juce::Array<juce::var> fields { object.getProperty (timeGridKey), object.getProperty (valueGridKey) };
        fields.addArray (*points);
        return juce::var (fields);
    }

    std::optional<EditableShape> decodeObject (const juce::DynamicObject& object)
    {
        // A failed version check leaves `fields` empty too, so the one test below covers both and
        // `*version` is read only when it holds a value.
        const auto version = fileVersion (object);
        const auto fields = version ? fieldArray (object) : std::nullopt;
        if (! fields)
            return std::nullopt;

        EditableShape decoded;
        // First-version files carry no baseline and go to the older decoder.
        if (*version == firstVersion)
            return state::decodeEditableShapeFields (*fields, decoded) ? std::optional (decoded) : std::nullopt;

        const auto* baseline = object.getProperty (baselineKey).getArray();
        if (baseline == nullptr || baseline->size() != baselineEntries)
            return std::nullopt;
        // `*fields` becomes a single nested element, not spread out, so this is the [F, wave,
        // flags, level, edge] layout the state's writer gives: five entries however many points
        // there are.
        juce::Array<juce::var> shapeArray { *fields };
        shapeArray.addArray (*baseline);
        return state::decodeEditableShapeFieldsV2 (shapeArray, decoded) ? std::optional (decoded) : std::nullopt;
    }

    /** How a text reads as a shape file. */
    ShapeFileRead decodeText (const juce::String& text)
    {
        const auto parsed = text::parseOutsideJson (text);
        if (parsed.isVoid())
            return { ShapeFileStatus::notJson, {} };

        // Starts as a failure and becomes ok only once the shape has decoded.
        ShapeFileRead read { ShapeFileStatus::notAShape, {} };
        if (decodeUserShape (parsed, read.shape))
            read.status = ShapeFileStatus::ok;
        return read;
    }

    /** At most one byte more than a shape file may hold, so that a file that
        grew after its size was looked at is still caught. */
    std::optional<juce::MemoryBlock> readCapped (const juce::File& file)
    {
        // Checked before opening, because opening something like a named pipe could block.
        if (! vornith::state::FileStatus::isRegularFile (file))
            return std::nullopt;

        juce::FileInputStream stream (file);
        if (! stream.openedOk())
            return std::nullopt;
        juce::MemoryBlock bytes;
        stream.readIntoMemoryBlock (bytes, userShapeFile::maximumBytes + 1);
        return bytes;
    }
} // namespace

juce::var encodeUserShape (const EditableShape& shape)
{
    // The state's writer gives [F, wave, flags, level, edge] with
    // F = [time grid, value grid, point...]: the file spreads them over keys.
    const auto stored = state::encodeEditableShapeFieldsV2 (shape);
    const auto& fields = *stored[0].getArray();

    juce::Array<juce::var> points;
    // Entries 0 and 1 are the grids, so the points start at 2.
    for (int i = 2; i < fields.size(); ++i)
        points.add (fields.getReference (i));

    // Reference-counted: the `juce::var` returned below takes it over, so it must not be deleted
    // here.
    auto* object = new juce::DynamicObject();
    object->setProperty (formatKey, userShapeFile::formatName);
    object->setProperty (versionKey, userShapeFile::currentVersion);
    object->setProperty (timeGridKey, fields.getReference (0));
    object->setProperty (valueGridKey, fields.getReference (1));
    object->setProperty (pointsKey, points);
    // Same order as the state's writer, since decodeObject() appends these four unchanged.
    object->setProperty (baselineKey, juce::Array<juce::var> { stored[1], stored[2], stored[3], stored[4] });
    return juce::var (object);
}

bool decodeUserShape (const juce::var& value, EditableShape& shape)
{
    const auto* object = value.getDynamicObject();
    if (object == nullptr)
        return false;
    const auto decoded = decodeObject (*object);
    // `shape` is written only after a full decode, so a failure leaves the caller's value as it
    // was.
    if (! decoded)
        return false;
    shape = *decoded;
    return true;
}

juce::String userShapeFileText (const EditableShape& shape)
{
    // `true` puts everything on one line, which writeUserShapeFile() relies on. Fractions are cut
    // to the given number of decimals, so a shape read back can differ slightly from the one
    // written.
    return juce::JSON::toString (encodeUserShape (shape), true, userShapeFile::writtenDecimalPlaces);
}

std::optional<EditableShape> decodeUserShapeText (const juce::String& text)
{
    const auto read = decodeText (text);
    if (read.status != ShapeFileStatus::ok)
        return std::nullopt;
    return read.shape;
}

juce::File withUserShapeExtension (const juce::File& chosen)
{
    // "wobble" gains the shape extension, while "wobble.txt" stays as chosen. "wobble.v2" stays
    // too, as ".v2" counts as an extension.
    return chosen.getFileExtension().isEmpty() ? chosen.withFileExtension (userShapeFile::extension) : chosen;
}

ShapeFileRead readUserShapeFile (const juce::File& file)
{
    // Also false for a folder, which is thus reported as unreadable.
    if (! file.existsAsFile())
        return { ShapeFileStatus::unreadable, {} };
    // Turns a large file away before any of it is read; the second size test below covers one that
    // grows in between.
    if (file.getSize() > userShapeFile::maximumBytes)
        return { ShapeFileStatus::tooLarge, {} };

    const auto bytes = readCapped (file);
    if (! bytes)
        return { ShapeFileStatus::unreadable, {} };
    if ((juce::int64) bytes->getSize() > userShapeFile::maximumBytes)
        return { ShapeFileStatus::tooLarge, {} };

    return decodeText (text::textFromBytes (bytes->getData(), bytes->getSize()));
}

// replaceWithText() writes a temporary file and then swaps it in, so a failed save leaves an
// existing file's contents in place. The two `false` arguments select UTF-8 without a byte order
// mark.
ShapeFileStatus writeUserShapeFile (const juce::File& file, const EditableShape& shape)
{
    // One line, so the line-ending argument never has a line to end.
    const auto written = file.replaceWithText (userShapeFileText (shape), false, false, "\r\n");
    return written ? ShapeFileStatus::ok : ShapeFileStatus::writeFailed;
}
} // namespace vornith::ui044

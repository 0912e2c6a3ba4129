#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace quarmelo::skinart
{
/** What the expansion's descriptor says about it beyond its files. */
struct ExpansionIdentity
{
    juce::String id;
    juce::String name;
    juce::String author;
    int version = 1;
    juce::String minimumProductVersion { "1.2.0" };
    /** Palette key ("ink", "accent", ...) -> "#RRGGBB". */
    std::map<juce::String, juce::String> colours;
};

/** The largest preview picture an expansion may list. */
inline constexpr juce::int64 largestPreviewBytes = 524'288;

/** Draws the preview of an expansion folder whose "silver-console/" tree is
    complete: its main page, decoded by the plug-in's own package reader,
    drawn with every control at mid travel and scaled to `width` pixels.
    Writes "silver-console/preview.png". Throws std::runtime_error with the
    reader's sentence when the page does not load, or when the picture is
    over 512 KiB. */
juce::File writeExpansionPreview (const juce::File& folder, int width);

/** Writes "package.json" (schema v2) into an expansion folder: the identity,
    the palette, the three entry points, the preview when present, and every
    file below "silver-console/" with its size and SHA-256, in sorted order. */
juce::File writeExpansionDescriptor (const juce::File& folder, const ExpansionIdentity& identity);

/** Packs an expansion folder as a skin install file: a ZIP archive of
    "package.json" and the "silver-console/" tree in sorted order, every
    entry dated the same fixed day so the archive's bytes depend only on the
    files. */
void writeSkinInstallFile (const juce::File& folder, const juce::File& archive);
} // namespace quarmelo::skinart

#pragma once

#include <juce_core/juce_core.h>

namespace quarmelo::fuzz
{
/** The small installed package the receipt fuzz targets share: a preset, a
    one-shot and a skin folder, byte for byte the same on every run, and the
    receipt that describes it exactly. */
struct ReceiptFuzzPackage
{
    /** The package folder's name in the content root. */
    static juce::String folderName();

    /** Writes the package's files (everything but "install.json"). */
    static void writeFiles (const juce::File& packageFolder);

    /** The "install.json" text that lists exactly those files and items. */
    static juce::String receiptText();
};
} // namespace quarmelo::fuzz

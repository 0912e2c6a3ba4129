// Feeds arbitrary bytes through everything the instrument does with a
// preset file before the processor sees it: text decoding, the size split,
// the XML parse, the typing of attributes and the header checks. Any crash,
// hang, sanitizer report or unbounded allocation is a finding.

#include "State/Presets/PresetFileReader.h"
#include "Text/TextFromBytes.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using vornith::state::PresetFileReader;

    const auto text = vornith::text::textFromBytes (data, size);
    juce::ValueTree tree;
    juce::String error;

    if (PresetFileReader::readTree (text, tree, error))
    {
        vornith::state::PresetHeader header;
        PresetFileReader::readHeader (tree, header, error);
    }

    return 0;
}

// Writes the seed corpus of the LFO shape file fuzz target:
// quarmelo_lfo_shape_fuzz_seeds <folder> leaves lfo-shape/ in the folder, with
// every factory shape as a file, a file using every field, a version 1 file
// and files one rule away from valid.

#include "../SeedCorpora.h"

#include "DSP/Modulation/FactoryShapes.h"
#include "UI/Panels/UserShapeFile.h"

namespace
{
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** A shape with every field away from its default. */
vornith::dsp::mod::EditableShape everyField()
{
    auto shape = vornith::dsp::mod::makeFactoryShape (16);
    shape.valueGrid = 12;
    shape.baseline = vornith::dsp::mod::EditableShape::square;
    shape.baselineMode = 3;
    shape.baselineLevel = -0.25f;
    shape.baselineWidth = 0.49f;
    return vornith::dsp::mod::sanitizeShape (shape);
}

quarmelo::fuzz::SeedCorpus lfoShapeSeeds()
{
    quarmelo::fuzz::SeedCorpus seeds;
    for (std::size_t i = 0; i < vornith::dsp::mod::factoryShapeCount; ++i)
        seeds.emplace_back ("factory-" + juce::String ((int) i) + ".quarmelo-lfo",
                            bytesOf (vornith::ui044::userShapeFileText (vornith::dsp::mod::makeFactoryShape (i))));

    seeds.emplace_back ("every-field.quarmelo-lfo", bytesOf (vornith::ui044::userShapeFileText (everyField())));
    seeds.emplace_back ("version-1.quarmelo-lfo",
                        bytesOf ("{\"format\": \"QUARMELO LFO\", \"version\": 1, \"timeGrid\": 8, \"valueGrid\": 4, "
                                 "\"points\": [[0, -1, 0.5, 1], [0.5, 1, -0.5, 0], [1, -1, 0, 0]]}"));
    seeds.emplace_back ("version-as-decimal.quarmelo-lfo",
                        bytesOf ("{\"format\": \"QUARMELO LFO\", \"version\": 2.0, \"timeGrid\": 16, \"valueGrid\": 0, "
                                 "\"points\": [[0, 0, 0, 0], [1, 0, 0, 0]], \"baseline\": [0, 0, 0, 0.01]}"));
    seeds.emplace_back ("points-too-close.quarmelo-lfo",
                        bytesOf ("{\"format\": \"QUARMELO LFO\", \"version\": 2, \"timeGrid\": 16, \"valueGrid\": 0, "
                                 "\"points\": [[0, 0, 0, 0], [0.5, 1, 0, 0], [0.5000001, -1, 0, 0], [1, 0, 0, 0]], "
                                 "\"baseline\": [1, 2, 0.5, 0.25]}"));
    // Nothing but a UTF-8 byte order mark: the framework's decoder read one
    // byte past such a file.
    seeds.emplace_back ("byte-order-mark-only.quarmelo-lfo", juce::MemoryBlock ("\xEF\xBB\xBF", 3));
    return seeds;
}
} // namespace

int main (int argc, char** argv)
{
    return quarmelo::fuzz::writeSeedCorpora (argc, argv, { { "lfo-shape", lfoShapeSeeds() } });
}

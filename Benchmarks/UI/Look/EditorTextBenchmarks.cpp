// Target: building and filling the 57 text rows of the main page's paint
// table at 1210 x 679 with the software renderer takes at most 2 ms.
//
// The main page is not built yet, so its text rows are written out here:
// frames in the page's 1536 x 872 design, captions and sizes as the page
// paints them, and the window's view of the design (the region from (96, 68),
// 1344 x 754, scaled to the window). Two ways of drawing them are timed: as
// the page draws its own captions (a plain font of that height, centred and
// ellipsized), and as printed artwork captions (the printed face at that cap
// height, fitted).

#include "UI/Look/Fonts.h"
#include "UI/Look/TextPaths.h"

#include <benchmark/benchmark.h>

namespace
{
struct TextRow
{
    float x, y, w, h;
    const char* text;
    float size;
};

// The page's 57 text rows, in table order.
constexpr TextRow mainPageTextRows[] {
    { 106, 162, 60, 20, "OSC 1", 11 },        { 236, 162, 60, 20, "OSC 2", 11 },
    { 366, 162, 60, 20, "OSC 3", 11 },        { 496, 162, 60, 20, "VOICE", 11 },
    { 948, 199, 196, 18, "ENVELOPES", 11 },   { 1196, 199, 53, 18, "LFO", 11 },
    { 1124, 80, 128, 17, "MASTER", 11 },      { 104, 414, 64, 16, "UNISON", 10 },
    { 166, 414, 64, 16, "SPREAD", 10 },       { 104, 474, 64, 16, "PAN", 10 },
    { 166, 474, 64, 16, "LEVEL", 10 },        { 234, 414, 64, 16, "UNISON", 10 },
    { 296, 414, 64, 16, "SPREAD", 10 },       { 234, 474, 64, 16, "PAN", 10 },
    { 296, 474, 64, 16, "LEVEL", 10 },        { 364, 414, 64, 16, "UNISON", 10 },
    { 426, 414, 64, 16, "SPREAD", 10 },       { 364, 474, 64, 16, "PAN", 10 },
    { 426, 474, 64, 16, "LEVEL", 10 },        { 502, 319, 72, 16, "GLIDE", 10 },
    { 502, 391, 72, 16, "DRIFT", 10 },        { 502, 463, 72, 16, "DRIFT RATE", 10 },
    { 952, 461, 48, 16, "A", 11 },            { 1008, 461, 48, 16, "D", 11 },
    { 1064, 461, 48, 16, "S", 11 },           { 1120, 461, 48, 16, "R", 11 },
    { 1188, 430, 52, 16, "RATE", 10 },        { 1376, 430, 52, 16, "DEPTH", 10 },
    { 1183, 148, 70, 15, "OUTPUT", 10 },      { 1408, 109, 15, 12, "L", 10 },
    { 1408, 142, 15, 12, "R", 10 },           { 110, 635, 108, 16, "PERFORMANCE", 10 },
    { 110, 790, 48, 15, "PITCH", 10 },        { 166, 790, 48, 15, "MOD", 10 },
    { 586, 591, 74, 15, "MACRO 1", 10 },      { 678, 591, 74, 15, "MACRO 2", 10 },
    { 770, 591, 74, 15, "MACRO 3", 10 },      { 862, 591, 74, 15, "MACRO 4", 10 },
    { 590, 70, 109, 20, "FILTER 1", 11 },     { 591, 166, 108, 16, "CUTOFF", 10 },
    { 591, 224, 108, 16, "RESO", 10 },        { 591, 282, 108, 16, "DRIVE", 10 },
    { 707, 70, 109, 20, "FILTER 2", 11 },     { 708, 166, 108, 16, "CUTOFF", 10 },
    { 708, 224, 108, 16, "RESO", 10 },        { 708, 282, 108, 16, "DRIVE", 10 },
    { 824, 70, 108, 20, "FILTER 3", 11 },     { 824, 166, 108, 16, "CUTOFF", 10 },
    { 824, 224, 108, 16, "RESO", 10 },        { 824, 282, 108, 16, "DRIVE", 10 },
    { 1128, 148, 60, 15, "AGE", 10 },         { 591, 340, 108, 16, "ENV AMT", 10 },
    { 708, 340, 108, 16, "ENV AMT", 10 },     { 824, 340, 108, 16, "ENV AMT", 10 },
    { 946, 80, 120, 17, "ARPEGGIATOR", 11 },  { 946, 101, 72, 14, "MODE", 8 },
    { 1030, 101, 72, 14, "RATE", 8 },
};
static_assert (std::size (mainPageTextRows) == 57);

constexpr int windowWidth = 1210, windowHeight = 679;
const juce::Colour captionInk (0xFF171C20u);

// The window's view of the design: the region from (96, 68), 1344 units wide,
// scaled to the window.
juce::AffineTransform designToWindow()
{
    return juce::AffineTransform::translation (-96.0f, -68.0f).scaled ((float) windowWidth / 1344.0f);
}

juce::Rectangle<float> frameOf (const TextRow& row)
{
    return { row.x, row.y, row.w, row.h };
}

template <typename BuildPath>
void paintRows (benchmark::State& state, BuildPath&& buildPath)
{
    juce::Image window (juce::Image::ARGB, windowWidth, windowHeight, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (window);
        g.addTransform (designToWindow());
        g.setColour (captionInk);

        for (const auto& row : mainPageTextRows)
            g.fillPath (buildPath (row));
    }

    benchmark::DoNotOptimize (window.getPixelAt (600, 300));
}

void BM_MainPageCaptionsInPlainFont (benchmark::State& state)
{
    const auto plain = vornith::ui::menuFont (1.0f, false);
    paintRows (state, [&] (const TextRow& row) {
        return vornith::ui::menuTextPath (row.text, plain.withHeight (row.size), frameOf (row),
                                          juce::Justification::centred);
    });
}

void BM_MainPageCaptionsAsPrintedArtwork (benchmark::State& state)
{
    paintRows (state, [] (const TextRow& row) {
        return vornith::ui::artworkTextPath (row.text, vornith::ui::artworkFont (row.size, vornith::ui::printedFace),
                                             frameOf (row), juce::Justification::centred, 1.0f);
    });
}
} // namespace

BENCHMARK (BM_MainPageCaptionsInPlainFont)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_MainPageCaptionsAsPrintedArtwork)->Unit (benchmark::kMillisecond);

// Painting the preset browser in a window of 1210 x 679 and of 2304 x 1293
// with the software renderer: one visible page of list rows alone (mode 0),
// the page over the panel clipped to the list as a scroll repaints it
// (mode 1), and the whole panel with the page (mode 2, a full repaint). The
// browser's targets: a scrolled page with its repaint in 16 ms or less at
// 1210 x 679 and 20 ms or less at 2304 wide.

#include "UI/Presets/PresetBrowserPainting.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace vornith::ui;

// The results list in the panel's design units: (204, 142, 566, 310), rows of 32.
const juce::Rectangle<float> listArea { 204.0f, 142.0f, 566.0f, 310.0f };
constexpr int rowHeight = 32;

/** The panel's place in a window: scaled to fit 1130 x 600 design units,
    centred across and at 42 % of the free height. */
juce::AffineTransform panelTransform (int width, int height)
{
    const auto scale = std::min ((float) width / 1130.0f, (float) height / 600.0f);
    return juce::AffineTransform::scale (scale)
        .translated (((float) width - presetBrowserPanelWidth * scale) * 0.5f,
                     ((float) height - presetBrowserPanelHeight * scale) * 0.42f);
}

std::vector<PresetBrowserRowSnapshot> sampleRows()
{
    std::vector<PresetBrowserRowSnapshot> rows;
    for (int i = 0; i < 2000; ++i)
    {
        PresetBrowserRowSnapshot row;
        row.name = "Preset number " + juce::String (i) + (i % 7 == 0 ? " with a rather long name" : "");
        row.author = i % 3 == 0 ? "Ana" : "Somebody Else";
        row.bank = i % 2 == 0 ? "Classic Analog" : "Experimental";
        row.type = i % 5 == 0 ? "Pad" : "Bass";
        row.favourite = i % 4 == 0;
        row.signature = i % 11 == 0;
        row.hidden = i % 13 == 0;
        rows.push_back (row);
    }
    return rows;
}

/** The rows that show when the list is scrolled to `firstRow`, each at its
    place in the list, clipped to the list. */
void paintPage (juce::Graphics& g, const std::vector<PresetBrowserRowSnapshot>& rows, int firstRow, int selected)
{
    juce::Graphics::ScopedSaveState list (g);
    g.reduceClipRegion (listArea.toNearestInt());
    g.setOrigin (listArea.getPosition().toInt());
    const auto visible = (int) listArea.getHeight() / rowHeight + 1;

    for (int i = firstRow; i < std::min ((int) rows.size(), firstRow + visible); ++i)
    {
        juce::Graphics::ScopedSaveState row (g);
        g.setOrigin (0, (i - firstRow) * rowHeight);
        g.reduceClipRegion (0, 0, (int) listArea.getWidth(), rowHeight);
        paintPresetBrowserRow (g, rows[(size_t) i], PresetBrowserListKind::presets, (int) listArea.getWidth(),
                               rowHeight, i == selected);
    }
}

void paintVisibleRows (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI runtime;
    const auto width = (int) state.range (0);
    const auto height = (int) state.range (1);
    const auto mode = state.range (2);
    const auto rows = sampleRows();
    juce::Image window (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    PresetBrowserSnapshot snapshot;
    snapshot.rowCount = (int) rows.size();
    snapshot.detail = PresetBrowserDetailSnapshot { "Preset number 3", "Ana", "Bass", "Classic Analog",
                                                    "A round bass with a slow filter sweep." };

    int firstRow = 0;
    for (auto _ : state)
    {
        juce::Graphics g (window);
        g.addTransform (panelTransform (width, height));
        if (mode == 1)
            g.reduceClipRegion (listArea.toNearestInt());
        if (mode != 0)
            paintPresetBrowserPanel (g, snapshot);
        paintPage (g, rows, firstRow, firstRow + 3);
        firstRow = (firstRow + 10) % 1900;
        benchmark::ClobberMemory();
    }
}

BENCHMARK (paintVisibleRows)
    ->ArgNames ({ "width", "height", "mode" })
    ->Args ({ 1210, 679, 0 })
    ->Args ({ 2304, 1293, 0 })
    ->Args ({ 1210, 679, 1 })
    ->Args ({ 2304, 1293, 1 })
    ->Args ({ 1210, 679, 2 })
    ->Args ({ 2304, 1293, 2 })
    ->Unit (benchmark::kMillisecond);
} // namespace

// Target: one refresh of the One Note part editor (engine getters, the saved
// state serialised and parsed, artist preset names looked up, tooltips set)
// at most 1 ms; it runs twice a second on the message thread. Run with
// `taskset -c 2-7`.

#include "ControllerRig.h"

#include "UI/Panels/OneNotePartEditor.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace onenote_test;

void refreshCard (benchmark::State& state, int soundBankVersion)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    auto engine = makeController();
    StateText text;
    text.soundBankVersion = soundBankVersion;
    for (int i = 0; i < 3; ++i)
        text.presetNumbers[i] = soundBankVersion == 1 ? 2 * i + 1 : -1;
    if (! engine->restoreState (text.text()))
    {
        state.SkipWithError ("state refused");
        return;
    }
    vornith::onenote::Actions actions (*engine, {}, {}, [] {});
    vornith::onenote::Actions::Editor card (actions, 1.0f);
    for (auto _ : state)
    {
        card.refresh();
        benchmark::DoNotOptimize (card.soundLabel (2).length());
    }
}

void BM_OneNoteCardRefreshArtistPresets (benchmark::State& state) { refreshCard (state, 1); }
BENCHMARK (BM_OneNoteCardRefreshArtistPresets)->Unit (benchmark::kMicrosecond);

void BM_OneNoteCardRefreshMidiOnly (benchmark::State& state) { refreshCard (state, 2); }
BENCHMARK (BM_OneNoteCardRefreshMidiOnly)->Unit (benchmark::kMicrosecond);
} // namespace

// Targets: one "Each layer - separate MIDI files" preparation (three files
// written by the exporter and read back) at most 100 ms on a content
// worker; one paint of the MIDI export card with a full piano roll at most
// 4 ms. Run with `taskset -c 2-7`.

#include "ControllerRig.h"

#include "State/Content/ContentLibrary.h"
#include "UI/Panels/MidiExportCard.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace onenote_test;
using vornith::onenote::MidiExportCard;

struct Scratch
{
    juce::File folder = juce::File::createTempFile ("midi-export-benchmark");
    Scratch() { folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }
};

void BM_MidiExportPrepareEachLayerOnAWorker (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Scratch scratch;
    const auto text = StateText().text();
    const std::atomic<bool> cancelled { false };
    int round = 0;
    for (auto _ : state)
    {
        const auto folder = scratch.folder.getChildFile (juce::String (round++));
        juce::WaitableEvent done;
        int files = 0;
        vornith::state::ContentLibrary::workers().addJob ([&]
        {
            files = MidiExportCard::prepareSnapshot (text, 120.0, 3, folder, cancelled).files.size();
            done.signal();
        });
        done.wait();
        if (files != 3)
            state.SkipWithError ("the preparation did not keep three files");
        state.PauseTiming();
        folder.deleteRecursively();
        state.ResumeTiming();
    }
}
BENCHMARK (BM_MidiExportPrepareEachLayerOnAWorker)->Unit (benchmark::kMillisecond);

void BM_MidiExportCardPaintWithFullPianoRoll (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    Scratch scratch;
    auto services = MidiExportCard::Services::desktop();
    services.temporaryRoot = [&] { return scratch.folder; };
    MidiExportCard card (StateText().text(), 120.0, 1.0f, std::move (services));
    // Fills the roll from a finished preparation without waiting for the card's own.
    const std::atomic<bool> cancelled { false };
    auto prepared = MidiExportCard::prepareSnapshot (card.state, 120.0, 1, scratch.folder.getChildFile ("roll"), cancelled);
    card.notes = prepared.notes;
    card.length = prepared.length;
    card.preparing = false;
    card.spinner.setVisible (false);
    if (card.notes.empty())
        state.SkipWithError ("no notes to draw");

    juce::Image image (juce::Image::ARGB, card.getWidth(), card.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, true);
    }
    state.counters["notes"] = (double) card.notes.size();
}
BENCHMARK (BM_MidiExportCardPaintWithFullPianoRoll)->Unit (benchmark::kMicrosecond);
} // namespace

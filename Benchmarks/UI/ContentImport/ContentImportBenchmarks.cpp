// Targets: rebuilding the review after a toggle of a bank of 2,000 presets
// with three sound dependencies each and 500 one-shots at most 20 ms; one
// progress report, posted and shown on the message thread, at most 0.5 ms.
// Run with `taskset -c 2-7`.

#include "ComponentById.h"
#include "ContentImportFakes.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace content_import_test;

// The 2000 presets make 6000 references to 500 one-shots, so each one-shot is needed by 12 presets
// and the review has many shared dependencies to resolve.
std::shared_ptr<Plan> largeBank()
{
    auto plan = std::make_shared<Plan>();
    plan->name = "Large";
    plan->totalBytes = 900'000'000;
    constexpr int oneShots = 500;
    for (int index = 0; index < 2000; ++index)
    {
        juce::Array<juce::var> needs;
        for (int need = 0; need < 3; ++need)
        {
            // Consecutive numbers that wrap at 500, so the three needs of a preset always differ:
            // preset 166 gets hit498, hit499 and hit0.
            const auto id = "hit" + juce::String ((index * 3 + need) % oneShots);
            needs.add (dependency ("oneShots", id, id + "-sha"));
        }
        plan->items.push_back (item (1, "p" + juce::String (index), "Preset " + juce::String (index),
                                     "Bank " + juce::String (index % 20), needs));
    }
    for (int index = 0; index < oneShots; ++index)
        plan->items.push_back (item (4, "hit" + juce::String (index), "Hit " + juce::String (index)));
    return plan;
}

/** A panel whose inspection runs until the benchmark ends. */
struct HeldPanel
{
    // The inspection script holds its own reference to the gate, so the gate lives as long as the
    // script does.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    FakeLibrary fake;
    std::unique_ptr<ContentImportPanel> panel;

    explicit HeldPanel (std::shared_ptr<Plan> plan, bool hold)
    {
        // Set before the panel is built, because the panel receives the fake library in its
        // constructor and the script has to be in place by then.
        fake.inspectScript = [plan, hold, gate = gate] (unsigned int, auto&, auto&)
        {
            if (hold)
                gate->pass();
            return plan;
        };
        panel = std::make_unique<ContentImportPanel> (juce::File ("/tmp/Large.quarmelopack"), juce::File ("/tmp/User"),
                                                      nullptr, fake.library());
        panel->setSize (700, 490);
        // Without a hold, construction returns only once the review stands and has a selection.
        // With a hold there is nothing to wait for, as the inspection stays at the gate.
        if (! hold)
            pumpUntil ([this] { return fake.idle() && panel->selection() != 0; });
    }

    ~HeldPanel()
    {
        // The order matters: the gate opens first so that a held inspection can return, then the
        // panel goes, and the wait lets the fake library finish before its members are destroyed.
        gate->opened.signal();
        panel.reset();
        pumpUntil ([this] { return fake.idle(); });
    }
};

// A missing child and one of the wrong type both end in the exception, since the cast gives null
// for either.
template <typename Type>
Type& child (ContentImportPanel& panel, const juce::String& id)
{
    if (auto* found = dynamic_cast<Type*> (quarmelo::test::findById (panel, id)))
        return *found;
    throw std::runtime_error ("no child " + id.toStdString());
}

// Rounds alternate between switching the type off and on, so the result averages both rebuilds.
void BM_ContentImportReviewAfterAToggle (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    HeldPanel held (largeBank(), false);
    auto& toggle = child<juce::ToggleButton> (*held.panel, "content.import.type.0");
    // 5 combines the two item kinds used in largeBank, 1 for presets and 4 for one-shots.
    if (held.panel->selection() != 5)
        state.SkipWithError ("the review did not select presets and one-shots");

    for (auto _ : state)
    {
        // As a click does: the state flips, then the review is rebuilt.
        toggle.setToggleState (! toggle.getToggleState(), juce::dontSendNotification);
        // The flip sends no notification, so this is the one call per round that runs the handler.
        toggle.onClick();
    }
}
BENCHMARK (BM_ContentImportReviewAfterAToggle)->Unit (benchmark::kMillisecond);

void BM_ContentImportProgressReport (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    HeldPanel held (largeBank(), true);
    const auto report = held.panel->progressTo ("Installing selected content", std::make_shared<std::atomic<bool>> (false));
    juce::int64 done = 0;
    for (auto _ : state)
    {
        // The byte count grows by 4096 per round, so no two reports are the same.
        report ("Copying", done += 4096, 900'000'000);
        // Delivers the posted report inside the timed round; otherwise only the posting would be
        // measured and messages would pile up.
        quarmelo::test::dispatchPendingMessages();
    }
    if (! child<juce::TextEditor> (*held.panel, "content.import.details").getText().contains ("Copying: "))
        state.SkipWithError ("the reports were not shown");
}
BENCHMARK (BM_ContentImportProgressReport)->Unit (benchmark::kMicrosecond);
} // namespace

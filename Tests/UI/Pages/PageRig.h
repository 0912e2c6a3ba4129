/*
 * Builds a synth page on a ControlRig and logs the callbacks it makes, so a test can act on the
 * page and then compare text. Construction leaves the callbacks unset; a test that wants the log
 * calls recordCallbacks first. Each callback then passes through note, which fills two lists in
 * step: the text in `heard` and the component that sent it in `senders`.
 */
#pragma once

// A synth page over the recording model, with every callback the page makes
// written down as "<callback> <text>" in the order it arrives.

#include "ControlRig.h"

#include "UI/Pages/Main/MainPage.h"

#include <memory>
#include <string>
#include <vector>

namespace quarmelo::test
{
struct PageRig
{
    PageRig()
    {
        page = std::make_unique<vornith::ui::r73::MainPage> (rig.environment);
    }

    /** Sets every callback to write itself down. */
    void recordCallbacks()
    {
        // The callbacks capture `this`, so the rig must stay at the same address while the page
        // can call them.
        auto& p = *page;
        p.onOneNoteAction = [this] (const juce::String& what, juce::Component* from) { note ("oneNote", what, from); };
        p.onArpeggiatorSetting = [this] (const juce::String& key, int value) { note ("arpeggiator", key + " " + juce::String (value), nullptr); };
        p.onArpeggiatorRate = [this] (float hz) { note ("arpeggiatorRate", juce::String (hz), nullptr); };
        p.onArpeggiatorRateGesture = [this] (bool starts) { note ("arpeggiatorRateGesture", starts ? "start" : "end", nullptr); };
        p.onNavigate = [this] (const juce::String& screen) { note ("navigate", screen, nullptr); };
        p.onPresetAction = [this] (const juce::String& what, juce::Component* from) { note ("preset", what, from); };
        p.onLfoBankSelected = [this] (int bank) { note ("lfoBank", juce::String (bank), nullptr); };
        p.onEnvelopeBankSelected = [this] (int bank) { note ("envelopeBank", juce::String (bank), nullptr); };
        p.onLfoEditStarting = [this] { note ("lfoEditStarting", {}, nullptr); return true; };
        p.onLfoShapeEdited = [this] (int lfo, const vornith::dsp::mod::EditableShape&) { note ("lfoShapeEdited", juce::String (lfo), nullptr); };
        p.onLfoShapeMenu = [this] (int lfo, juce::Component* from) { note ("lfoShapeMenu", juce::String (lfo), from); };
        p.onPitchWheel = [this] (float v) { note ("pitchWheel", juce::String (v, 2), nullptr); };
        p.onModWheel = [this] (float v) { note ("modWheel", juce::String (v, 2), nullptr); };
        // Runs after the callbacks are set, so calls made during this refresh are logged too.
        page->refreshFromModel();
    }

    // Adds one entry to both lists, with a null sender where the callback names none, so an index
    // means the same call in each.
    void note (const char* callback, const juce::String& text, juce::Component* from)
    {
        heard.push_back (juce::String (callback) + (text.isEmpty() ? juce::String() : " " + text));
        senders.push_back (from);
    }

    // Declared before the page, which is built on its environment, and so destroyed after it.
    ControlRig rig;
    std::unique_ptr<vornith::ui::r73::MainPage> page;
    std::vector<juce::String> heard;
    std::vector<juce::Component*> senders;
};
} // namespace quarmelo::test

/*
 * Sets up and plays the reference workloads. A text such as "heavy+modulation+performance" is
 * parsed into a run, its extra settings are appended to the named patch, and the result is applied
 * to a loaded session. Blocks are then played one by one with an index that alone decides the
 * controller events, so equal indices give equal input. Modulation and age are parameter values
 * set beforehand, whereas performance acts on the MIDI of the single block.
 */
#include "ReferenceRuns.h"

#include <algorithm>
#include <string>

namespace quarmelo::host
{
namespace
{
// Slot numbers are one-based with two digits: index 0 with ".source" gives "matrix01.source",
// index 23 gives "matrix24.source".
std::string matrixSlotId (int index, const char* field)
{
    const int n = index + 1;
    return std::string ("matrix") + (char) ('0' + n / 10) + (char) ('0' + n % 10) + field;
}
} // namespace

// Only the words after the first + are checked here. A wrong or empty patch name passes and is
// refused later by applyReferencePatch. On false, `run` keeps what was parsed before the unknown
// word.
bool parseReferenceRun (const juce::String& text, ReferenceRun& run)
{
    run = {};
    juce::StringArray parts;
    parts.addTokens (text, "+", {});
    run.patch = parts[0];
    for (int i = 1; i < parts.size(); ++i)
    {
        if (parts[i] == "modulation")
            run.modulation = true;
        else if (parts[i] == "age")
            run.age = true;
        else if (parts[i] == "performance")
            run.performance = true;
        else
            return false;
    }
    return true;
}

PatchSettings fullModulation()
{
    // {source, base destination} per row; destinations 0..60 need no layer.
    static constexpr int rows[24][2] {
        { 1, 0 }, { 2, 57 }, { 17, 4 }, { 3, 1 }, { 4, 2 }, { 5, 10 }, { 6, 0 }, { 7, 43 },
        { 8, 13 }, { 9, 58 }, { 10, 44 }, { 11, 7 }, { 12, 8 }, { 13, 9 }, { 14, 3 }, { 15, 59 },
        { 16, 11 }, { 18, 45 }, { 1, 16 }, { 2, 18 }, { 17, 26 }, { 6, 49 }, { 7, 12 }, { 10, 60 },
    };
    PatchSettings patch;
    for (int i = 0; i < 24; ++i)
    {
        const int source = rows[i][0];
        // The source number is spread over three parameters. Up to 14 it goes straight into
        // .source; above that .source stays at 14 and another field tells them apart: 15 sets
        // filterB to 1, and 16 to 18 set extended046 to 1 to 3. The third row, source 17, thus
        // becomes 14, 0 and 2.
        patch.push_back ({ matrixSlotId (i, ".source"), (float) std::min (source, 14) });
        patch.push_back ({ matrixSlotId (i, ".source.filterB"), source == 15 ? 1.0f : 0.0f });
        patch.push_back ({ matrixSlotId (i, ".source.extended046"), source >= 16 ? (float) (source - 15) : 0.0f });
        patch.push_back ({ matrixSlotId (i, ".dest"), (float) rows[i][1] });
        // Depth alternates in sign from row to row, and every third row from the first on gets
        // mode 1, which makes 8 of the 24.
        patch.push_back ({ matrixSlotId (i, ".depth"), (i % 2 == 0 ? 35.0f : -25.0f) });
        patch.push_back ({ matrixSlotId (i, ".mode"), (float) (i % 3 == 0) });
    }
    patch.insert (patch.end(), {
        { "lfo1.rate", 3.0f }, { "lfo1.depth", 40.0f }, { "lfo1.shape", 0.0f }, { "lfo1.dest", 0.0f },
        { "lfo2.rate", 0.7f }, { "lfo2.depth", 60.0f }, { "lfo2.shape", 5.0f }, { "lfo2.dest", 4.0f },
        { "lfo3.rate", 6.0f }, { "lfo3.depth", 50.0f }, { "lfo3.shape", 1.0f }, { "lfo3.dest", 16.0f },
    });
    return patch;
}

PatchSettings referenceRunAdditions (const ReferenceRun& run)
{
    PatchSettings extra;
    if (run.modulation)
        extra = fullModulation();
    if (run.age)
        extra.push_back ({ "master.age", 60.0f });
    return extra;
}

bool applyReferencePatch (HostSession& session, const juce::String& name, const PatchSettings& extra,
                          juce::String& error)
{
    bool known = false;
    auto patch = referencePatch (name, known);
    if (! known)
    {
        error = "unknown patch " + name;
        return false;
    }
    // Appended last, so an extra value wins over the patch's own for the same id.
    patch.insert (patch.end(), extra.begin(), extra.end());
    return applyPatch (session, patch, error);
}

std::unique_ptr<HostSession> loadWithReferencePatch (const juce::File& bundle, const juce::String& name,
                                                     const PatchSettings& extra, double sampleRate, int blockSize,
                                                     juce::String& error)
{
    auto session = HostSession::load (bundle, sampleRate, blockSize, error);
    // If the patch fails, the loaded session is released on return and the caller gets null with
    // the reason in `error`.
    if (session == nullptr || ! applyReferencePatch (*session, name, extra, error))
        return nullptr;
    return session;
}

void addPerformanceEvents (juce::MidiBuffer& midi, int index)
{
    // The remainder keeps the value within 0 to 127: blocks 0, 8, 16, 24 and 32 send 0, 37, 74,
    // 111 and 20. The offsets 17, 100 and 200 are samples within the block, which therefore has to
    // be longer than 200 samples.
    if (index % 8 == 0)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, (index / 8 * 37) % 128), 17);
    if (index % 12 == 4)
        midi.addEvent (juce::MidiMessage::channelPressureChange (1, (index * 11) % 128), 100);
    // The bend alternates around the centre, 8192: block 8 sends 11192, block 24 sends 5692.
    if (index % 16 == 8)
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + ((index / 16) % 2 == 0 ? 3000 : -2500)), 200);
}

void playReferenceBlock (HostSession& session, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int index,
                         bool performance)
{
    // The caller's buffer is reused, so the previous block's events must go first. Notes already
    // held stay down, since clearing sends no note-off.
    midi.clear();
    if (performance)
        addPerformanceEvents (midi, index);
    session.instance().processBlock (buffer, midi);
    // Advanced only after the block, so that processBlock sees the position of the block's first
    // sample.
    session.playHead().advance (buffer.getNumSamples());
}
} // namespace quarmelo::host

#pragma once

#include "OneNote/OneNoteRecords.h"
#include "engine/SceneTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace vornith::onenote
{
/** Where compilation writes its notes and events: the event and note arrays of a prepared
    phrase and its counters, whatever voice record that phrase carries. */
struct CompileTarget
{
    Event* events;
    PreparedNote* notes;
    std::int32_t& eventCount;
    std::int32_t& noteCount;
    std::int32_t& dropped;
    std::int32_t& lowPitch;
    std::int32_t& highPitch;
};

/** The steps of turning a session into the fixed-size phrase the audio thread plays. They do
    not depend on the voice record, so they live here once; `compileSession` puts them
    together for a concrete prepared record. */
class PhraseCompiler
{
public:
    struct MainScene
    {
        tralvek::Scene scene;
        std::int32_t loopTicks = 0;
        bool majorMaterial = false;
    };

    /** The scene the session plays: the cinematic arrangement in performance mode, else the
        catalogue entry (with the review fixes for catalogue version 17 sessions). */
    static void buildMainScene (const Session& session, bool performance, MainScene& out);

    /** The sound recipe a part plays with: from the main scene when the part's sound source is
        the phrase itself, else from the scene of its sound source. */
    static tralvek::SoundRecipe partSound (const Session& session, int part, const tralvek::Scene& main);

    /** Adds every part's notes (mode shift, Lead thinning or splitting by complexity,
        velocity scaling, pitch and capacity limits) as notes and note-on/note-off events. */
    static void addNotes (const Session& session, const MainScene& main, CompileTarget& target);

    /** Adds the authored phrase's controller records (sustain pedal, bends); an arrangement
        repeats its Lead phrase's records through the loop. */
    static void addControllers (const Session& session, bool performance, int loopTicks, CompileTarget& target) noexcept;

    /** Playback order: tick, controllers before notes, zero values (note-offs, pedal-ups)
        first, then part and pitch. */
    static void sortEvents (Event* events, int count) noexcept;

    /** The root playback uses for a held root: clamped to MIDI notes unless the phrase plays in
        performance mode, then moved by octaves until the phrase's lowest note is at least 0
        and, winning over that, its highest at most 127. */
    static int fitRoot (bool performance, int lowPitch, int highPitch, int root) noexcept;

    /** Shifts a pitch of minor (or major) material into the key's mode. */
    static int keyPitch (int pitch, bool majorMaterial, bool majorKey) noexcept;
};

/** Compiles a session into a prepared phrase. applyPreset converts an artist preset into the
    voice record (group, number, record) and reports success; it is called only for parts
    that use artist presets. Throws std::runtime_error when the generator rejects a request. */
template <typename VoiceParameters, typename PresetApplier>
void compileSession (const Session& s, BasicPrepared<VoiceParameters>& p, PresetApplier&& applyPreset)
{
    p.enabled = s.enabled;
    p.midiOnly = s.soundBankVersion == 2;
    p.performance = s.performanceVersion >= 1;
    p.index = s.index;
    p.resolvedKey = s.resolvedKey;
    p.loopTicks = 0;
    p.eventCount = p.noteCount = p.dropped = 0;
    p.lowPitch = 127;
    p.highPitch = -127;
    for (int w = 0; w < 3; ++w)
    {
        p.mute[w] = s.mute[w];
        p.recipes[w] = tralvek::SoundRecipe {};
        p.presetNumbers[w] = s.soundBankVersion == 1 ? s.soundPresets[w] : -1;
        p.presetSounds[w] = VoiceParameters {};
        p.presetApplied[w] = false;
        p.levelDb[w] = 0.0f;
    }
    for (auto& event : p.events)
        event = Event { 0, 0, 0, 0, -1 };
    for (auto& note : p.notes)
        note = PreparedNote {};

    auto main = std::make_unique<PhraseCompiler::MainScene>();
    PhraseCompiler::buildMainScene (s, p.performance, *main);
    p.loopTicks = main->loopTicks;

    for (int w = 0; w < 3; ++w)
    {
        p.recipes[w] = PhraseCompiler::partSound (s, w, main->scene);
        p.levelDb[w] = 20.0f * std::log10 (std::max (p.recipes[w].gain, 1.0f));
        if (p.presetNumbers[w] >= 0)
            p.presetApplied[w] = applyPreset (w, p.presetNumbers[w], p.presetSounds[w]);
    }

    CompileTarget target { p.events, p.notes, p.eventCount, p.noteCount, p.dropped, p.lowPitch, p.highPitch };
    PhraseCompiler::addNotes (s, *main, target);
    PhraseCompiler::addControllers (s, p.performance, p.loopTicks, target);
    PhraseCompiler::sortEvents (p.events, p.eventCount);
}

template <typename VoiceParameters>
int fit (const BasicPrepared<VoiceParameters>& p, int root) noexcept
{
    return PhraseCompiler::fitRoot (p.performance, p.lowPitch, p.highPitch, root);
}
} // namespace vornith::onenote

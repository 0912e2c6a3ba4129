#pragma once

#include "DSP/VoiceParameters.h"
#include "OneNote/OneNoteRecords.h"
#include "engine/ArtistPresets.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vornith::onenote
{
/** "One Note": hold one key and hear a looping three-part phrase (Chords, Bass, Lead) built
    on it.

    Two worlds are kept apart. The session (what the user chose) lives behind `mutex` and is
    changed on the message thread only. Every change that can alter what sounds compiles the
    session into one of three publication slots, which the audio thread picks up at the start
    of its next block without waiting: the writer never touches the newest slot nor the one
    the reader has announced, and the reader re-checks the sequence after announcing.

    The object is large (four compiled phrases and the playback tables); allocate it on the
    heap. It is neither copied nor moved.

    The controller is split over several files by concern: the session and its setters
    (Controller.cpp), publication (ControllerPublication.cpp), compilation
    (ControllerCompilation.cpp), playback (ControllerPlayback.cpp), part sounds
    (ControllerPartSounds.cpp), the saved state (ControllerState.cpp) and the MIDI file
    export (ControllerMidiExport.cpp). */
class Controller
{
public:
    using Session = onenote::Session;
    using Event = onenote::Event;
    using Held = onenote::Held;
    using Prepared = BasicPrepared<vornith::dsp::ZedudeZ1Parameters>;

    /** The instrument's conversion of an artist preset's stored parameter values into the
        voice record, exactly as the runtime parameter application reads host parameters. */
    using PresetConversion = std::function<void (const std::array<float, ulvo::presetParameterCount>&,
                                                 vornith::dsp::ZedudeZ1Parameters&)>;

    /** The kind of Standard MIDI File the export writes. */
    enum class MidiExport : int
    {
        tracksPerPart = 0,   // type 1: conductor, then Chords, Bass, Lead
        allLayers = 1,       // type 0: all parts merged on channel 1
        chordsOnly = 2,      // type 0: the Chords part
        bassOnly = 3,        // type 0: the Bass part
        leadOnly = 4         // type 0: the Lead part
    };

    static constexpr int maxBlockEvents = 8192;
    static constexpr int outputReserveBytes = 131072;
    static constexpr int maxBends = 8192;
    static constexpr int maxStateCharacters = 16384;
    /** A session nests a few levels; anything deeper is not one of ours. */
    static constexpr int maximumSessionNesting = 64;

    /** Seed 0 draws a seed from the system's random source. conversion turns artist presets
        into voice records; without it, parts asked to use an artist preset keep the
        instrument's own sound. */
    explicit Controller (std::uint64_t seed, PresetConversion conversion = {});
    ~Controller();

    Controller (const Controller&) = delete;
    Controller& operator= (const Controller&) = delete;

    //==============================================================================
    // Names
    static const char* moodName (int mood) noexcept;
    static const char* genreName (int genre) noexcept;
    static const char* partName (int part) noexcept;
    static juce::String keyChoiceName (int keyChoice);

    //==============================================================================
    // Session (message thread)
    bool hasSessionState() const;
    void setEnabled (bool shouldBeEnabled);
    void useMidiOnlySounds();
    bool midiOnlySounds() const;
    int mood() const;
    int genre() const;
    int key() const;
    int resolvedKey() const;
    int complexity() const;
    void setMood (int newMood);
    void stepMood (int direction);
    void roll();
    bool genreAvailable (int genre) const;
    void setGenre (int newGenre);
    void setKey (int newKey);
    juce::String keyName() const;
    void setComplexity (int newComplexity);
    void setMuted (int part, bool shouldBeMuted);
    bool muted (int part) const;
    void setSoundLocked (int part, bool shouldBeLocked);
    bool soundLocked (int part) const;
    int soundIndex (int part) const;
    void resetSession();

    /** Index of the phrase at the last publication, for display. */
    int publishedIndex() const noexcept { return publishedIndexValue.load (std::memory_order_relaxed); }
    /** Whether One Note was on at the last publication; the editor's toggle reads it. */
    bool publishedEnabled() const noexcept { return publishedEnabledValue.load (std::memory_order_relaxed); }
    /** Root note last played or derived; shown in the key name and saved as "root". */
    int playedRoot() const noexcept { return playedRootValue.load (std::memory_order_relaxed); }
    /** The key that chose the root. */
    int heldKey() const noexcept { return heldKeyValue.load (std::memory_order_relaxed); }
    /** True while a root is selected and the phrase sounds. */
    bool rootHeld() const noexcept { return rootHeldValue.load (std::memory_order_relaxed); }
    /** BPM of the last processed block (120 before the first one); the editor reads it
        without the lock to stamp the tempo of the MIDI files it writes. */
    double blockTempo() const noexcept { return blockTempoValue.load (std::memory_order_relaxed); }

    //==============================================================================
    // Compilation
    /** Compiles a session into the fixed-size phrase the audio thread plays. Throws
        std::runtime_error when the phrase generator rejects a request. */
    static void prepareSession (const Session& session, Prepared& prepared,
                                const PresetConversion& conversion = {});

    /** The root fitted by whole octaves so that the phrase's lowest note is at least 0 and,
        winning over that, its highest at most 127; clamped to MIDI notes first when the
        phrase does not follow the held key itself. */
    static int fit (const Prepared& prepared, int root) noexcept;

    //==============================================================================
    // Saved state (message thread)
    juce::String saveState() const;
    juce::String saveStateForHistory() const;
    juce::String saveStateWithRoot (bool sessionRoot) const;
    /** Reads a saved text into session, which the caller has set to the default session;
        session is meaningful only when the result is true. */
    static bool decode (const juce::String& text, Session& session);
    static bool validState (const juce::String& text);
    /** All or nothing: on any failure (a refused text, or a phrase that cannot be compiled)
        the controller is left as it was and the result is false. */
    bool restoreState (const juce::String& text);
    bool restoreStateForHistory (const juce::String& text);

    //==============================================================================
    // MIDI file export (message thread or a background thread)
    bool exportMidi (const juce::File& file, double bpm, bool overwrite, MidiExport kind) const;
    static bool exportStateMidi (const juce::String& state, const juce::File& file, double bpm,
                                 bool overwrite, MidiExport kind);

    //==============================================================================
    // Audio thread
    void prepare (double newSampleRate);
    void reset() noexcept;
    void process (juce::MidiBuffer& midi, int numSamples, double bpm) noexcept;
    /** Takes the newest publication into `current`; true when the phrase must restart. */
    bool acquire() noexcept;

    /** Gives a voice that plays phrase part 1..3 that part's own sound. */
    void applySound (int part, vornith::dsp::ZedudeZ1Parameters& params) const noexcept;
    /** The release a voice of phrase part 1..3 will use, for sizing release tails. */
    void applyAmpRelease (int part, float& release, float& releaseCurve) const noexcept;

    //==============================================================================
    // Read by the processor on the audio thread after `process`.
    bool active = false;
    Prepared current {};
    std::array<AuthoredBend, maxBends> bends {};
    int bendCount = 0;
    bool collectBends = false;   // set by the processor when it prepares
    std::uint64_t lastSequence = ~std::uint64_t {};

private:
    using SoundingTable = std::array<std::array<std::uint8_t, 128>, 3>;
    using CountTable = std::array<std::array<std::uint16_t, 128>, 3>;

    // Session
    void applyMoodChange (int newMood);
    void resetSessionFields();

    // Publication (mutex held)
    bool publish();
    void derivePlayedRoot (const Prepared& slot);
    bool restoreDecoded (const Session& decoded, bool moveRoot);

    // Saved state
    static juce::var writeState (const Session& session, int root);

    // Playback
    void selectRoot (int sample) noexcept;
    void render (int from, int to, long double ticksPerSample) noexcept;
    void flush (int sample) noexcept;
    bool append (const juce::MidiMessage& message, int sample) noexcept;
    bool appendBytes (const juce::uint8* bytes, int numBytes, int sample) noexcept;
    void appendAuthoredBend (int channel, int value, int sample) noexcept;
    void appendNote (int channel, int note, int velocity, int sample) noexcept;
    void emitEvent (const Event& event, int sample) noexcept;
    void handleIncoming (const juce::MidiMessageMetadata& metadata, int sample) noexcept;
    void handleTransition (bool changed) noexcept;
    void restartPhrase() noexcept;
    void moveToRoot (int root, int sample) noexcept;
    void endBlockAfterOverflow() noexcept;
    void clearHeld() noexcept;
    void clearSoundingTables() noexcept;
    bool phraseUnchanged (const Prepared& slot) const noexcept;

    //==============================================================================
    mutable std::mutex mutex;
    Session session;
    PresetConversion presetConversion;

    std::array<Prepared, 3> slots {};
    std::atomic<std::uint64_t> sequence { 0 };
    std::atomic<std::int32_t> readingSlot { -1 };

    std::atomic<std::int32_t> publishedIndexValue { 0 };
    std::atomic<bool> publishedEnabledValue { false };
    std::atomic<std::int32_t> playedRootValue { 60 };
    std::atomic<std::int32_t> heldKeyValue { 60 };
    std::atomic<bool> rootHeldValue { false };
    std::atomic<double> blockTempoValue { 120.0 };

    // Audio play state
    double tempo = 120.0;
    double sampleRate = 48000.0;
    juce::MidiBuffer output;
    int lastSample = 0;
    int appended = 0;
    bool overflow = false;
    long double tickPosition = 0.0L;
    long double tickCompensation = 0.0L;
    int eventCursor = 0;
    std::uint64_t loopCount = 0;
    std::uint64_t pressCounter = 0;
    std::array<std::array<Held, 128>, 16> held {};
    SoundingTable soundingVelocity {};
    CountTable soundingCount {};
    SoundingTable sustainedVelocity {};
    CountTable sustainedCount {};
    std::array<int, 3> partSustain {};
    int hostSustain = 0;
    int outputRoot = 60;
    int playingIndex = 0;
    int bendChannel = 0;
    std::atomic<bool> pendingReset { false };
    bool rootSelected = false;
};
} // namespace vornith::onenote

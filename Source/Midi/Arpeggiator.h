#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

namespace vornith::midi
{
/** Turns held keys into a rhythmic pattern, once per audio block, in the
    processor's own MIDI buffer.

    It always tracks which keys are held and sustained. While active (enabled,
    and the phrase engine not playing) it takes note-ons, note-offs and the
    sustain pedal out of the stream, orders the held pitches over one to four
    octaves and plays one note per step, tempo-synced or at a free rate, each
    note lasting half a step. Everything else passes through. Switching it on
    silences what the voices already play; switching it off plays the
    still-held keys again as ordinary notes.

    The message thread sets it up only through `packedSettings`, read once per
    block. Everything else runs on the audio thread and never allocates after
    `prepare`, provided the caller's buffer is reserved as large as the
    output (the two are swapped every block). */
class Arpeggiator
{
public:
    /** The five settings as the arpeggiator's operations use them. */
    struct Settings
    {
        bool enabled = false;
        bool latch = false;
        int mode = 0;       // "UP"
        int rate = 2;       // "1/16"
        int octaves = 2;

        bool operator== (const Settings&) const = default;
    };

    /** One held key. */
    struct Key
    {
        std::uint16_t count = 0;    // note-ons currently holding it; 0 = not held
        int velocity = 100;         // of the latest note-on
        int channel = 1;            // 1..16
        std::uint64_t order = 0;    // press stamp from when it went from not held to held
    };

    /** One pattern entry. */
    struct Note
    {
        int note = 0;               // after octave transposition, 0..127
        int velocity = 100;
        int channel = 1;
        std::uint64_t order = 0;    // the key's press stamp
        int octave = 0;             // transposition in octaves, 0..3
    };

    enum Mode : int
    {
        modeUp = 0,
        modeDown = 1,
        modeUpDown = 2,
        modeRandom = 3,
        modeAsPlayed = 4
    };

    static constexpr unsigned int defaultSettingsWord = 160;    // disabled, "UP", "1/16", 2 octaves
    static constexpr int outputReserveBytes = 0x20000;
    /** A message goes out only while its bytes plus those already in the
        output stay below this: each stored event costs six bytes more than its
        message, so the output never outgrows its reserve. */
    static constexpr int outputByteLimit = 0x1FFF9;
    static constexpr int maximumTextLength = 512;

    Arpeggiator() noexcept;

    /** Message thread, before the first block: sizes the output and resets. */
    void prepare (double newSampleRate);

    /** Forgets every key, the clock and the sounding note; the settings word
        is kept. Writes existing storage only. */
    void reset() noexcept;

    /** The block's work on `midi` (rewritten in place): see the class comment.
        `sync` chooses the host tempo over `freeRateHz`. */
    void process (juce::MidiBuffer& midi, int numSamples, double bpm, bool phraseActive,
                  bool sync, float freeRateHz) noexcept;

    /** Ends the sounding note at `sample`. */
    void stop (int sample) noexcept;

    /** Overflow recovery, then hands the output to `midi`. */
    void finish (juce::MidiBuffer& midi) noexcept;

    /** Rebuilds the pattern from the key tables. */
    void rebuild (Settings settings) noexcept;

    /** Plays the steps due between samples `from` and `to`, the clock running
        `speed` units (beats when synced, cycles when free) per sample. */
    void render (int from, int to, long double speed, Settings settings, bool sync) noexcept;

    /** The key that stands for `pitch` in the pattern: the lowest channel's,
        or with `earliest` the one pressed first. An empty Key when none. */
    Key performanceKey (int pitch, bool earliest) const noexcept;

    //==============================================================================
    // The settings word and its text (any thread, no shared state).

    static Settings unpack (unsigned int word) noexcept;
    static unsigned int pack (const Settings& settings) noexcept;

    /** Single-line JSON text of the settings, members in their fixed order. */
    static juce::String saveState (const Settings& settings);

    /** True when `text` is a valid settings text; only then writes its word. */
    static bool decode (const juce::String& text, unsigned int& word);

    /** `decode`, then on success unpacks into `settings`; untouched otherwise. */
    static bool readState (const juce::String& text, Settings& settings);

    /** The word a preset's text stands for. A preset is a whole patch, so a
        text that is empty or does not decode gives the default word rather
        than leaving the previous patch's arpeggiator playing on. */
    static unsigned int wordForPreset (const juce::String& text);

    //==============================================================================
    /** Written by the message thread (whole words or compare-and-swap of one
        field), read by the audio thread once per block. */
    std::atomic<std::uint32_t> packedSettings { defaultSettingsWord };

private:
    static constexpr int numChannels = 16;
    static constexpr int numPitches = 128;
    static constexpr int numSlots = numChannels * numPitches;
    static constexpr int patternCapacity = numPitches * 4;

    static_assert (std::numeric_limits<long double>::digits >= 64,
                   "the clock needs extended precision to keep step times exact");

    // Block steps.
    long double clockSpeed (double bpm, bool sync, float freeRateHz) const noexcept;
    void restartClock (bool sync) noexcept;
    void bypass (juce::MidiBuffer& midi, unsigned int word) noexcept;
    void applySettingsChange (Settings settings, bool sync) noexcept;
    void switchOver (bool switchingOn, Settings settings) noexcept;
    void handleEvent (const juce::MidiMessageMetadata& event, int q, bool active, Settings settings) noexcept;

    // Key tracking.
    void pressKey (int channel, int pitch, int velocity, bool active, Settings settings) noexcept;
    void releaseKey (int channel, int pitch, int q, bool active, Settings settings) noexcept;
    void handlePedal (int channel, int controller, int value, int q, bool active, Settings settings) noexcept;
    void recomputeKeys (Settings settings) noexcept;
    void clearKeyTables() noexcept;
    bool anyKeyHeld() const noexcept;
    void rebuildOrStop (Settings settings, int sample) noexcept;

    // Pattern.
    void sortAndCollapse (bool asPlayed) noexcept;
    static int chooseIndex (std::uint64_t stepCount, int length, int mode) noexcept;
    static long double stepBeats (int rate) noexcept;
    void playStep (int sample, Settings settings, long double stepLength) noexcept;

    // Output rule.
    void emit (const juce::MidiMessage& message, int sample) noexcept;
    void emitBytes (const juce::uint8* bytes, int numBytes, int sample) noexcept;

    std::array<Key, numSlots> held {};
    std::array<Key, numSlots> sustained {};
    std::array<Key, numPitches> keys {};
    std::array<int, numChannels> pedal {};
    std::array<Note, patternCapacity> pattern {};
    int patternLength = 0;
    int lastOrderedPosition = std::numeric_limits<int>::min();
    juce::MidiBuffer output;
    double sampleRate = 48000.0;
    long double position = 0;
    long double positionCompensation = 0;
    long double nextStepTime = 0;
    long double noteOffTime = 0;
    std::uint64_t stepCounter = 0;
    std::uint64_t pressCounter = 0;
    unsigned int lastSettingsWord = 0xFFFFFFFFu;
    int soundingNote = -1;
    int soundingChannel = 1;
    bool running = false;
    bool wasActive = false;
    bool resetPending = false;
    bool overflow = false;
    bool lastSync = true;

    JUCE_DECLARE_NON_COPYABLE (Arpeggiator)
};
} // namespace vornith::midi

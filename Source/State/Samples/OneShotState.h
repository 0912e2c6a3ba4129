#pragma once

#include "State/Samples/OneShotBundle.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vornith::state
{
/** The sample set of the three oscillator lanes (one-shot samples or custom
    wavetables): the current immutable bundle, its lock-free hand-over to the
    audio thread, and the reclamation of replaced bundles off the audio thread.

    The audio thread, once per block: previousAudioBundle() and, once no voice
    reads it any more, releasePreviousAudioBundle(); then beginAudioAdoption()
    and, when that returns a bundle, hand its samples or wavetables to every
    voice and commitAudioAdoption(). It takes no lock, allocates nothing and
    never frees a bundle. */
class OneShotState
{
public:
    /** What queued jobs, lane workers and undo steps share with this object;
        it outlives the object while any of them still holds it. */
    struct Shared
    {
        /** Guards every member that is not atomic. Never taken on the audio
            thread, never held while a file is decoded or hashed. */
        std::mutex mutex;
        std::shared_ptr<const OneShotBundle> current;
        /** Replaced bundles not yet reclaimed; no duplicates, never current. */
        std::vector<std::shared_ptr<const OneShotBundle>> retired;
        std::array<std::shared_ptr<const preview::OneShotPreview>, OneShotBundle::laneCount> previews;

        /** Always the address of current once published: the only word the
            audio thread reads to find a new bundle. */
        std::atomic<const OneShotBundle*> published { nullptr };
        /** The bundle the audio thread has announced and is about to adopt. */
        std::atomic<const OneShotBundle*> audioOffered { nullptr };
        /** The bundle the audio thread adopted last. */
        std::atomic<const OneShotBundle*> audioCurrent { nullptr };
        /** The bundle replaced by the last adoption, until the audio thread
            releases it. */
        std::atomic<const OneShotBundle*> audioPrevious { nullptr };
        std::atomic<bool> closing { false };
        std::atomic<bool> reapRequested { false };
        /** A reclamation job is queued on the sample workers. */
        bool reapScheduled = false;
    };

    /** wavetableMode false builds the one-shot sample state, true the
        custom-wavetable state. */
    explicit OneShotState (bool wavetableMode = false);
    ~OneShotState();

    OneShotState (const OneShotState&) = delete;
    OneShotState& operator= (const OneShotState&) = delete;

    //==============================================================================
    // Building sets, files and payloads; any thread but the audio thread.

    static std::shared_ptr<const OneShotBundle> fromSamples (
        const std::array<OneShotAsset, OneShotBundle::laneCount>& assets,
        const std::array<std::vector<OneShotAsset>, OneShotBundle::laneCount>& roundRobin);
    static void initialiseResourceCache();
    static juce::String encode (const std::shared_ptr<const OneShotBundle>& bundle);
    static std::shared_ptr<const OneShotBundle> decode (const juce::String& text, juce::String& error);
    static std::shared_ptr<const OneShotBundle> decodeWavetables (const juce::String& text, juce::String& error);
    static std::shared_ptr<const dsp::oneshot::Sample> inspectFile (const juce::File& file, int rootNote, juce::String& error);
    static OneShotAsset decodeFile (const juce::File& file, int rootNote, juce::String& error);
    static bool prepareWavetable (OneShotAsset& asset, juce::String& error);

    //==============================================================================
    /** Reclaims replaced bundles nobody uses any more: on a sample worker when
        any of them holds audio, here otherwise. Message thread (the
        processor's timer) and the end of a restore. */
    void collectRetiredAsync();

    //==============================================================================
    // Audio thread only.

    const OneShotBundle* beginAudioAdoption() noexcept;
    void commitAudioAdoption() noexcept;
    const OneShotBundle* previousAudioBundle() const noexcept;
    void releasePreviousAudioBundle() noexcept;

    //==============================================================================
    /** The process-wide pool of two sample workers. */
    static juce::ThreadPool& sampleWorkers();

private:
    friend struct OneShotStateInspector;
    class ReclaimJob;

    /** Makes next current and visible to the audio thread; the caller holds
        the mutex and has reserved room for one more retired entry. */
    static void publishLocked (Shared& shared, std::shared_ptr<const OneShotBundle> next);

    /** Drops the retired bundles that only the retired list still holds and
        the audio thread names in none of its slots. Caller holds the mutex. */
    static void reapLocked (Shared& shared);

    std::shared_ptr<Shared> shared;
    const OneShotBundle* audioBundle = nullptr;
    const OneShotBundle* adopting = nullptr;
};
} // namespace vornith::state

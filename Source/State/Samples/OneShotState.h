#pragma once

#include "State/EditHistory.h"
#include "State/Samples/OneShotBundle.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <utility>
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
    /** What a lane's worker must do next; later requests merge into it. */
    enum class LaneOperation
    {
        none = 0,
        load = 1,
        setRoot = 2,
        clear = 3,
        update = 4
    };

    struct Shared
    {
        /** The one pending operation of a lane. */
        struct Pending
        {
            LaneOperation operation = LaneOperation::none;
            int rootNote = 60;
            int factoryTable = -1;
            juce::File file;
            dsp::oneshot::PlaybackSettings playback;
            juce::String name;
            juce::String factoryId;
            juce::String expectedSha256;
            std::vector<juce::File> files;
            bool scheduled = false;
            bool rootGiven = false;
            bool playbackGiven = false;
        };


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

        // Lanes: set once at construction, read without the lock.
        bool wavetableMode = false;
        /** Raised by every accepted request of a lane and by every restore; a
            worker pass counts only while the value it started with holds. */
        std::array<std::atomic<std::uint64_t>, OneShotBundle::laneCount> requestCounters {};
        std::array<Pending, OneShotBundle::laneCount> pending;
        /** Finished lane edits the processor has not taken yet, oldest first. */
        std::vector<std::shared_ptr<EditHistory::Action>> completedEdits;
        std::uint64_t restoreGeneration = 0;
        bool editsDropped = false;
        /** Bit i: lane i received a file load since the last take. */
        std::uint32_t importedLanes = 0;
        /** The processor should take finished edits and the busy state. */
        std::atomic<bool> syncRequested { false };
    };

    class HistoryAction;

    /** What one take hands the processor's history. */
    struct CompletedEdits
    {
        std::vector<std::shared_ptr<EditHistory::Action>> actions;
        bool busy = false;
        bool changed = false;
        bool dropped = false;
        std::uint32_t importedLanes = 0;
    };

    static constexpr std::size_t maxCompletedEdits = 8;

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
    // Lane requests, message thread. They only queue work for the lane's
    // worker; a lane above 2 is ignored. Results show in the previews.

    /** Loads one file. name, factoryId and expectedSha256 may be empty; a
        rootNote outside 0..127 leaves the file's own root. */
    void loadFileAsync (std::size_t lane, const juce::File& file, const juce::String& name,
                        const juce::String& factoryId, const juce::String& expectedSha256, int rootNote,
                        const dsp::oneshot::PlaybackSettings& playback);
    /** A round-robin set of one to four files (one-shot lanes only). */
    void loadFilesAsync (std::size_t lane, const std::vector<juce::File>& files,
                         const dsp::oneshot::PlaybackSettings& playback);
    void setRootAsync (std::size_t lane, int rootNote);
    void setPlaybackAsync (std::size_t lane, const dsp::oneshot::PlaybackSettings& playback);
    /** Empties the lane; a wavetable lane also records the built-in table
        0..9 chosen instead (-1 none). */
    void clear (std::size_t lane, int factoryTable);

    /** Replaces all three lanes at once (a state or preset load); null is
        ignored. Earlier undo steps no longer apply afterwards. */
    void restore (std::shared_ptr<const OneShotBundle> bundle);

    // Reads, any thread but the audio thread.
    std::shared_ptr<const OneShotBundle> snapshot() const;
    std::shared_ptr<const preview::OneShotPreview> previewFor (std::size_t lane) const;
    juce::String identity() const;
    bool isWavetableMode() const noexcept { return shared->wavetableMode; }

    /** Brings requested playback settings into range and order. */
    static dsp::oneshot::PlaybackSettings normalisePlayback (const dsp::oneshot::PlaybackSettings& settings) noexcept;

    //==============================================================================
    // Undo steps, message thread.

    /** Hands over the lane edits finished since the last take. */
    CompletedEdits takeCompletedEdits();
    /** The lane a step loaded a file into, -1 for none or another kind of step. */
    static int importedLaneForAction (const EditHistory::Action& action);
    /** (lane, table) of a wavetable clear that chose a built-in table; (-1, -1) otherwise. */
    static std::pair<int, int> factoryTableForAction (const EditHistory::Action& action);
    /** Whether the step changes what the set's identity shows; true for
        steps of other kinds. */
    static bool actionChangesSamples (const EditHistory::Action& action);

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

    /** The common entry of the lane requests. */
    void queueOperation (std::size_t lane, LaneOperation operation, const Shared::Pending& request);
    static void runLaneWorker (const std::shared_ptr<Shared>& shared, std::size_t lane);
    /** Builds the set with the prepared lane and publishes it with its undo
        step, rebuilding on the newer set when another publication won the
        race; sets error when the set breaks its limits. */
    static void publishPrepared (const std::shared_ptr<Shared>& shared, std::size_t lane,
                                 const Shared::Pending& request, std::uint64_t generation, const OneShotAsset& asset,
                                 const std::vector<OneShotAsset>& roundRobin, juce::String& error);
    class LaneJob;

    std::shared_ptr<Shared> shared;
    const OneShotBundle* audioBundle = nullptr;
    const OneShotBundle* adopting = nullptr;
};
} // namespace vornith::state

/*
 * Stands in for the processor in panel tests, with its state in plain public members that a test
 * sets and reads directly. A published preview is not changed in place: publishCopy swaps in a new
 * object, so a pointer fetched earlier keeps its old content. Root note and playback changes
 * publish twice, first the loading copy and then the changed one, which stays busy until finish or
 * fail is called. There is no locking, so the test and the panel must share one thread.
 */
#pragma once

// A model that speaks only the one-shot part of the editor's model the way
// the processor does: every accepted request publishes at once a copy of the
// lane's preview marked loading with a raised revision, and the test then
// finishes or fails it. Requests and notes are written down in order.

#include "Preview/UiModel.h"
#include "State/Samples/OneShotPreview.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quarmelo::test
{
using vornith::dsp::oneshot::PlaybackSettings;
using vornith::preview::OneShotLibraryEntry;
using vornith::preview::OneShotPreview;
using PreviewPtr = std::shared_ptr<const OneShotPreview>;

// Lanes run from 0 to 2. oneShotPreview answers null beyond that, but the requests, finish, fail
// and setLaneOn index their arrays unchecked.
class OneShotFakeModel final : public vornith::preview::UiModel
{
public:
    enum class Kind { file, files, factory, root, playback, clear };

    // The kind tells which fields count: texts for file, files and factory, settings for those
    // three and playback, note for root. Unused fields keep their defaults, so note is -1 outside
    // root requests.
    struct Request
    {
        Kind kind;
        std::size_t lane = 0;
        std::vector<std::string> texts {}; ///< paths or the library key
        PlaybackSettings settings {};
        int note = -1;
    };

    struct Note
    {
        bool on;
        int note;
        float velocity;
        // Lets a test compare the whole notes list with an expected one in a single check.
        bool operator== (const Note&) const = default;
    };

    // All lanes start switched on; value-initialised floats would read as off.
    OneShotFakeModel() { lanesOn.fill (1.0f); }

    /** A finished preview of a loaded sample. */
    static std::shared_ptr<OneShotPreview> sample (const std::string& name, int root = 60, const std::string& key = {},
                                                   PlaybackSettings settings = {})
    {
        // Returned non-const so that a test can still adjust it; once stored in previews it is
        // reachable there only as const.
        auto p = std::make_shared<OneShotPreview>();
        p->revision = OneShotPreview::nextRevision();
        p->name = name;
        p->factoryId = key;
        p->hasSample = true;
        p->rootNote = root;
        p->durationSeconds = 1.5;
        p->playback = settings;
        for (std::size_t i = 0; i < OneShotPreview::detailColumns; ++i)
        {
            // Every column gets the same range from -0.5 to 0.5, so the drawn waveform is a flat
            // band.
            p->detailMinimum[i] = -0.5f;
            p->detailMaximum[i] = 0.5f;
        }
        return p;
    }

    /** The lane's preview copied, with a new revision and the change applied. */
    template <typename Change>
    PreviewPtr publishCopy (std::size_t lane, Change&& change)
    {
        // A lane with no preview yet starts from a default one, so a first request on an empty
        // lane works too.
        auto next = previews[lane] != nullptr ? std::make_shared<OneShotPreview> (*previews[lane])
                                              : std::make_shared<OneShotPreview>();
        // Comes after the copy, which brought the old revision with it; without a new one the
        // change could not be told from the preview before it.
        next->revision = OneShotPreview::nextRevision();
        // Runs before the copy is stored, so nobody can fetch a half-changed preview.
        change (*next);
        previews[lane] = next;
        return next;
    }

    /** The answer to the lane's queued request: the same preview, finished. */
    PreviewPtr finish (std::size_t lane)
    {
        return publishCopy (lane, [] (OneShotPreview& p) { p.busy = false; });
    }

    // Ends loading with an error and puts the given settings in place of the requested ones. The
    // error text stays until the next accepted request clears it.
    PreviewPtr fail (std::size_t lane, const std::string& sentence, const PlaybackSettings& kept)
    {
        return publishCopy (lane, [&] (OneShotPreview& p)
                            {
                                p.busy = false;
                                p.errorText = sentence;
                                p.playback = kept;
                            });
    }

    void setLaneOn (std::size_t lane, bool on) { lanesOn[lane] = on ? 1.0f : 0.0f; }

    // Copies in the order they were made, so back() is the latest request of that kind.
    std::vector<Request> requestsOf (Kind kind) const
    {
        std::vector<Request> found;
        for (const auto& r : requests)
            if (r.kind == kind)
                found.push_back (r);
        return found;
    }

    //==============================================================================
    float getNormalizedValue (vornith::preview::Control control) const override
    {
        const auto index = vornith::preview::indexOf (control);
        // Indices 473 to 475 are the switches of lanes 0 to 2, so 474 reads lanesOn[1]. Every
        // other control reads as 0.
        return index >= 473 && index < 476 ? lanesOn[index - 473] : 0.0f;
    }
    void beginControlGesture (vornith::preview::Control) override {}
    // Edits are dropped, so a lane switch changes only through setLaneOn or lanesOn.
    void setNormalizedValue (vornith::preview::Control, float) override {}
    void endControlGesture (vornith::preview::Control) override {}
    // Only writes the note down. It does not mark the note as held; a test sets held itself.
    void noteOn (std::uint8_t note, float velocity) override { notes.push_back ({ true, note, velocity }); }
    void noteOff (std::uint8_t note) override { notes.push_back ({ false, note, 0.0f }); }
    bool isNoteHeld (std::uint8_t note) const override { return note < 128 && held[note]; }
    float getOutputMeterLevel (std::size_t) const override { return 0.0f; }

    PreviewPtr oneShotPreview (std::size_t lane) const override { return lane < 3 ? previews[lane] : nullptr; }
    double oneShotPlaybackPosition (std::size_t) const override { return playbackPosition; }
    unsigned int oneShotPlaybackSlot (std::size_t) const override { return playbackSlot; }
    PreviewPtr oneShotVariationPreview (std::size_t lane, std::size_t slot) const override
    {
        // Slots count from 1. With two variations, slot 2 gives variations[1], while slots 0 and 3
        // fall back to the lane's own preview.
        return slot >= 1 && slot <= variations.size() ? variations[slot - 1] : previews[lane];
    }

    void requestOneShotFile (std::size_t lane, const std::string& path, const PlaybackSettings& s) override
    {
        accept ({ Kind::file, lane, { path }, s });
    }
    void requestOneShotFiles (std::size_t lane, const std::vector<std::string>& paths,
                              const PlaybackSettings& s) override
    {
        accept ({ Kind::files, lane, paths, s });
    }
    void requestOneShotFactory (std::size_t lane, const std::string& key, const PlaybackSettings& s) override
    {
        accept ({ Kind::factory, lane, { key }, s });
    }
    void setOneShotRootNote (std::size_t lane, int note) override
    {
        // Recorded and marked loading first, then published again with the new note. Both copies
        // are busy, and the revision rises twice.
        accept ({ Kind::root, lane, {}, {}, note });
        publishCopy (lane, [note] (OneShotPreview& p) { p.rootNote = note; });
    }
    void setOneShotPlayback (std::size_t lane, const PlaybackSettings& s) override
    {
        accept ({ Kind::playback, lane, {}, s });
        publishCopy (lane, [&s] (OneShotPreview& p) { p.playback = s; });
    }
    // Only marks the lane as loading: the old sample stays in the preview until the test replaces
    // it.
    void clearOneShot (std::size_t lane) override { accept ({ Kind::clear, lane }); }
    std::vector<OneShotLibraryEntry> oneShotLibrary() const override
    {
        // Counted even though the method is const, so tests can check how often the panel reads
        // the library.
        ++libraryReads;
        return library;
    }

    //==============================================================================
    std::array<PreviewPtr, 3> previews {};
    std::array<float, 3> lanesOn {};
    std::vector<Request> requests;
    std::vector<Note> notes;
    std::array<bool, 128> held {};
    std::vector<OneShotLibraryEntry> library;
    mutable int libraryReads = 0;
    double playbackPosition = -1.0;
    unsigned int playbackSlot = 0;
    std::vector<PreviewPtr> variations;

private:
    void accept (Request request)
    {
        // Read before the request is moved into the list, after which its content should not be
        // relied on.
        const auto lane = request.lane;
        requests.push_back (std::move (request));
        publishCopy (lane, [] (OneShotPreview& p)
                     {
                         p.busy = true;
                         // A new request wipes the message of an earlier failure, so an old error
                         // is not shown while loading.
                         p.errorText.clear();
                     });
    }
};
} // namespace quarmelo::test

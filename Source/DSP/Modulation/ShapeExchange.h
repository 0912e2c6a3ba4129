#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "DSP/Modulation/ShapeWords.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vornith::state
{

/** Hands one LFO's user shape from the message thread to the audio thread.

    Writers (message thread) queue behind a mutex and publish the shape as 139
    atomic words between two increments of a sequence counter, which is odd
    while the words change. The audio thread never locks: it copies the words
    and keeps the copy only when the sequence was even and unchanged across the
    copy, so it never takes a torn shape; a torn read is simply retried on a
    later block while the LFO keeps its previous shape.

    The sequence doubles as the generation an editor's view is based on: a
    conditional publication only succeeds when nobody published in between. */
class ShapeExchange
{
public:
    /** Publishes the sanitised default shape, so a new slot is at generation 2
        and a reader that has applied nothing (generation 0) takes it. */
    ShapeExchange();

    ShapeExchange (const ShapeExchange&) = delete;
    ShapeExchange& operator= (const ShapeExchange&) = delete;

    /** Unconditional writer (state and preset loading). Blocks only behind
        other writers of this slot. */
    void publish (const vornith::dsp::mod::EditableShape& shape);

    /** Conditional writer (the editor): publishes only when the generation is
        still `expectedGeneration`; afterwards it is expectedGeneration + 2. */
    bool tryPublish (const vornith::dsp::mod::EditableShape& shape, std::uint32_t expectedGeneration);

    /** The current generation: even and stable unless a writer is active. */
    std::uint32_t generation() const noexcept;

    /** The writers' copy of the last published (sanitised) shape. */
    vornith::dsp::mod::EditableShape publishedShape() const;

    /** Audio thread, lock-free: when a publication newer than
        `appliedGeneration` is stable, copies it into `shape`, stores its
        generation in `appliedGeneration` and returns true. Returns false (and
        leaves both untouched) when there is nothing new or a writer is active. */
    bool takeIfNewer (std::uint32_t& appliedGeneration, vornith::dsp::mod::EditableShape& shape) const noexcept;

private:
    bool publishLocked (const vornith::dsp::mod::EditableShape& sanitised, const std::uint32_t* expectedGeneration);

    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);

    mutable std::mutex writerMutex;
    vornith::dsp::mod::EditableShape shape;
    std::array<std::atomic<std::uint32_t>, vornith::dsp::mod::shapeWordCount> words {};
    std::atomic<std::uint32_t> sequence { 0 };
};

} // namespace vornith::state

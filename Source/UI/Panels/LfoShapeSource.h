#pragma once

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/LfoShapeEdits.h"

#include <cstddef>
#include <cstdint>

namespace vornith::ui044
{
/** The processor as the LFO panel sees it: the three user-shape slots, the
    state lock the panel only ever try-locks, the live rates and the edit
    history (one undo step per `LfoShapeEdits` begin and end). Everything is
    called on the message thread and returns at once; the processor implements
    it in the editor layer above. */
class LfoShapeSource : public LfoShapeEdits
{
public:
    virtual ~LfoShapeSource() = default;

    /** The slot's generation (an atomic read): even while the slot is stable,
        odd while a write publishes; every successful write adds 2. */
    virtual std::uint32_t lfoShapeGeneration (std::size_t lfo) const = 0;
    /** A copy of the slot's stored shape, taken under the slot's mutex. */
    virtual dsp::mod::EditableShape lfoShape (std::size_t lfo) const = 0;
    /** Publishes the shape only when the slot is still at `generation` and the
        processor's state is free at once; false otherwise. */
    virtual bool tryPublishLfoShape (std::size_t lfo, const dsp::mod::EditableShape& shape,
                                     std::uint32_t generation) = 0;

    /** Takes the processor's (recursive) state lock without waiting; false
        when another thread holds it. Every true is matched by `unlockState`. */
    virtual bool tryLockState() = 0;
    virtual void unlockState() = 0;

    /** The LFO's current rate in Hz after tempo sync (an atomic read). */
    virtual double lfoRateHz (std::size_t lfo) const = 0;
    /** The sample rate the processor was last prepared with (an atomic read). */
    virtual double sampleRate() const = 0;
};

/** Holds the state lock for a scope when it could be taken at once. */
class TryStateLock
{
public:
    explicit TryStateLock (LfoShapeSource& s) : source (s), held (s.tryLockState()) {}
    ~TryStateLock()
    {
        if (held)
            source.unlockState();
    }
    bool owns() const noexcept { return held; }

    TryStateLock (const TryStateLock&) = delete;
    TryStateLock& operator= (const TryStateLock&) = delete;

private:
    LfoShapeSource& source;
    bool held;
};

} // namespace vornith::ui044

#pragma once

namespace vornith::ui044
{
/** The undo step of an LFO shape edit. Everything between a begin and its end
    -- shapes published to the processor's slots, the user-shape switches and
    any control gestures made meanwhile -- becomes one undo step, whose undo
    puts the shapes back through the slots. Begins nest; only the outermost
    end closes the step. Message thread only. */
class LfoShapeEdits
{
public:
    virtual ~LfoShapeEdits() = default;

    virtual void beginLfoShapeEdit() = 0;
    virtual void endLfoShapeEdit() = 0;
};

/** One undo step that may span several calls, such as a graph's press to its
    release: `open` begins it unless it is already open, `close` ends it if it
    is open, and destruction closes it, so a begin never goes without its end.
    With no `LfoShapeEdits` it does nothing. */
class LfoShapeEditSpan
{
public:
    explicit LfoShapeEditSpan (LfoShapeEdits* editsToUse) noexcept : edits (editsToUse) {}
    ~LfoShapeEditSpan() { close(); }

    LfoShapeEditSpan (const LfoShapeEditSpan&) = delete;
    LfoShapeEditSpan& operator= (const LfoShapeEditSpan&) = delete;

    void open()
    {
        if (edits != nullptr && ! isOpen)
        {
            isOpen = true;
            edits->beginLfoShapeEdit();
        }
    }

    void close()
    {
        if (edits != nullptr && isOpen)
        {
            isOpen = false;
            edits->endLfoShapeEdit();
        }
    }

    bool isOpenNow() const noexcept { return isOpen; }

private:
    LfoShapeEdits* edits = nullptr;
    bool isOpen = false;
};

/** One undo step for the lifetime of a scope: a menu pick, a file load, RESET
    SHAPE, or the two gestures of one choice ("SYNC x", an original waveform). */
class ScopedLfoShapeEdit
{
public:
    explicit ScopedLfoShapeEdit (LfoShapeEdits* edits) : span (edits) { span.open(); }

private:
    LfoShapeEditSpan span;
};
} // namespace vornith::ui044

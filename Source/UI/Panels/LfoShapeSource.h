#pragma once

#include "DSP/Modulation/EditableShape.h"

#include <cstddef>
#include <cstdint>

namespace vornith::ui044
{
/** Where the LFO panel reads and publishes the three user LFO shapes: the
    processor, through the editor that owns the panel. */
class LfoShapeSource
{
public:
    virtual ~LfoShapeSource() = default;

    /** The shape of LFO 0..2 as last published. */
    virtual dsp::mod::EditableShape lfoShape (std::size_t lfo) const = 0;
    /** The generation the published shape of LFO 0..2 carries. */
    virtual std::uint32_t lfoShapeGeneration (std::size_t lfo) const = 0;
    /** Publishes the shape only when the slot is still at `generation` and the
        processor's state is free at once; false otherwise. */
    virtual bool tryPublishLfoShape (std::size_t lfo, const dsp::mod::EditableShape& shape,
                                     std::uint32_t generation) = 0;
};
} // namespace vornith::ui044

#include "DSP/Modulation/ShapeExchange.h"

namespace vornith::state
{
using vornith::dsp::mod::EditableShape;

ShapeExchange::ShapeExchange()
{
    publish (EditableShape {});
}

void ShapeExchange::publish (const EditableShape& newShape)
{
    publishLocked (vornith::dsp::mod::sanitizeShape (newShape), nullptr);
}

bool ShapeExchange::tryPublish (const EditableShape& newShape, std::uint32_t expectedGeneration)
{
    return publishLocked (vornith::dsp::mod::sanitizeShape (newShape), &expectedGeneration);
}

bool ShapeExchange::publishLocked (const EditableShape& sanitised, const std::uint32_t* expectedGeneration)
{
    const auto encoded = vornith::dsp::mod::encodeShapeWords (sanitised);
    const std::lock_guard<std::mutex> lock (writerMutex);

    if (expectedGeneration != nullptr && sequence.load (std::memory_order_relaxed) != *expectedGeneration)
        return false;

    shape = sanitised;

    // Odd first; the release fence keeps the word stores from being seen
    // before the odd sequence by a reader that fences after its copy.
    sequence.fetch_add (1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);
    for (std::size_t i = 0; i < encoded.size(); ++i)
        words[i].exchange (encoded[i], std::memory_order_relaxed);
    // Even again; pairs with the reader's acquire load of the sequence.
    sequence.fetch_add (1, std::memory_order_release);
    return true;
}

std::uint32_t ShapeExchange::generation() const noexcept
{
    return sequence.load (std::memory_order_acquire);
}

EditableShape ShapeExchange::publishedShape() const
{
    const std::lock_guard<std::mutex> lock (writerMutex);
    return shape;
}

bool ShapeExchange::takeIfNewer (std::uint32_t& appliedGeneration, EditableShape& out) const noexcept
{
    const std::uint32_t before = sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0 || before == appliedGeneration)
        return false;

    vornith::dsp::mod::ShapeWords copy;
    for (std::size_t i = 0; i < copy.size(); ++i)
        copy[i] = words[i].load (std::memory_order_relaxed);

    // Any word from a later publication makes the sequence below differ.
    std::atomic_thread_fence (std::memory_order_acquire);
    if (sequence.load (std::memory_order_relaxed) != before)
        return false;

    out = vornith::dsp::mod::decodeShapeWords (copy);
    appliedGeneration = before;
    return true;
}

} // namespace vornith::state

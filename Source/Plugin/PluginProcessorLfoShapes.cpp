/*
 * Publishes and reads back the editable LFO shapes, singly or as a set of three. The calls for the
 * whole set hold the state lock across their loop, so other holders of that lock can't change a
 * slot halfway through.
 */
#include "Plugin/PluginProcessor.h"

// User LFO shapes cross from the message thread to the audio thread through
// one exchange slot per LFO; writers hold the state lock before a slot's own
// mutex, the audio thread only compares sequence words.

void VornithAudioProcessor::setEditableLfoShape (std::size_t lfo, const vornith::dsp::mod::EditableShape& shape)
{
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    if (lfo < shapeExchange.size())
        shapeExchange[lfo].publish (shape);
}

bool VornithAudioProcessor::trySetEditableLfoShape (std::size_t lfo, const vornith::dsp::mod::EditableShape& shape,
                                                    std::uint32_t expectedGeneration)
{
    // Gives up at once if another thread holds the state lock, so false can mean a busy lock, a
    // bad index or a refusal by the slot.
    std::unique_lock<std::recursive_mutex> lock (stateLock, std::try_to_lock);
    if (! lock.owns_lock() || lfo >= shapeExchange.size())
        return false;
    return shapeExchange[lfo].tryPublish (shape, expectedGeneration);
}

vornith::dsp::mod::EditableShape VornithAudioProcessor::getEditableLfoShape (std::size_t lfo) const
{
    return lfo < shapeExchange.size() ? shapeExchange[lfo].publishedShape() : vornith::dsp::mod::EditableShape {};
}

bool VornithAudioProcessor::tryLockStateForEditor()
{
    // The mutex is recursive: each true result needs one unlockStateForEditor on the same thread,
    // which can still call the setters here meanwhile.
    return stateLock.try_lock();
}

void VornithAudioProcessor::unlockStateForEditor()
{
    stateLock.unlock();
}

std::uint32_t VornithAudioProcessor::getEditableShapeGeneration (std::size_t lfo) const noexcept
{
    return lfo < shapeExchange.size() ? shapeExchange[lfo].generation() : 0u;
}

std::array<vornith::dsp::mod::EditableShape, 3> VornithAudioProcessor::getEditableShapes() const
{
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    std::array<vornith::dsp::mod::EditableShape, 3> shapes;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        shapes[i] = shapeExchange[i].publishedShape();
    return shapes;
}

void VornithAudioProcessor::setEditableShapes (const std::array<vornith::dsp::mod::EditableShape, 3>& shapes)
{
    const std::lock_guard<std::recursive_mutex> lock (stateLock);
    // Unchanged shapes are published too, unlike in restoreEditableShapesForHistory, so each
    // slot's generation moves on.
    for (std::size_t i = 0; i < shapes.size(); ++i)
        shapeExchange[i].publish (shapes[i]);
}

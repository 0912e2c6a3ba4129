#pragma once

#include "DSP/OneShot/Sample.h"
#include "Preview/UiModel.h"

#include <juce_core/juce_core.h>

namespace vornith::ui
{
/** The playback settings a dropped one-shot starts with: the whole sample,
    forwards, no loop. */
dsp::oneshot::PlaybackSettings defaultOneShotPlayback() noexcept;

/** Whether `files` can be one oscillator's one-shot drop: one to four paths,
    each an existing file ending in wav, aif, aiff or flac. */
bool isOneShotDrop (const juce::StringArray& files);

/** Hands one to four dropped audio files to oscillator lane 0..2 of the model:
    one file becomes the lane's sample, two to four a round-robin set in the
    dropped order. A drop that fails any check (no model, another lane, no or
    too many files, a folder, a missing file, another extension) is ignored
    whole: it is never split. */
void loadOneShotDrop (preview::UiModel* model, int lane, const juce::StringArray& files,
                      const dsp::oneshot::PlaybackSettings& settings);
} // namespace vornith::ui

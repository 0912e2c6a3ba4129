/*
 * Builds the audio, settings and samples that the one-shot tests play. A test makes audio from a
 * function of the frame index, describes trim and loop with settings(), and joins both in
 * makeSample. None of these helpers checks its input, so tests can build invalid samples on
 * purpose.
 */
#pragma once

#include "DSP/OneShot/Sample.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace testsupport
{
using vornith::dsp::oneshot::AudioData;
using vornith::dsp::oneshot::PlaybackSettings;
using vornith::dsp::oneshot::Sample;

inline std::shared_ptr<const AudioData> makeAudio (std::size_t frames, const std::function<float (std::size_t)>& f, bool stereo = false)
{
    auto audio = std::make_shared<AudioData>();
    audio->left.resize (frames);
    for (std::size_t i = 0; i < frames; ++i)
        audio->left[i] = f (i);
    if (stereo)
    {
        // The right channel mirrors the left with the opposite sign, so a swapped or copied
        // channel shows up.
        audio->right.resize (frames);
        for (std::size_t i = 0; i < frames; ++i)
            audio->right[i] = -f (i);
    }
    return audio;
}

inline Sample makeSample (std::shared_ptr<const AudioData> audio, PlaybackSettings playback = {}, double rate = 48000.0, int root = 69)
{
    Sample s;
    s.audio = std::move (audio);
    s.sampleRate = rate;
    s.rootNote = root;
    s.playback = playback;
    return s;
}

inline PlaybackSettings settings (double start, double end, double loopStart, double loopEnd, double fade, bool reverse, int mode)
{
    // Filled by position, so the order must match the fields of PlaybackSettings.
    return { start, end, loopStart, loopEnd, fade, reverse, mode };
}

inline float sineAt (std::size_t i, double period = 97.3)
{
    return (float) std::sin (2.0 * std::numbers::pi * (double) i / period);
}
} // namespace testsupport

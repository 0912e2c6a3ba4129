#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quarmelo::host
{
/** A transport that advances with every rendered block, as a DAW's playing
    timeline would: fixed tempo, 4/4, position in samples and quarter notes. */
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    HostPlayHead (double sampleRate, double bpm, bool playing);

    juce::Optional<PositionInfo> getPosition() const override;

    void advance (int samples) noexcept { samplePosition += samples; }
    void setReportsPosition (bool shouldReport) noexcept { reportsPosition = shouldReport; }
    void setTempo (double newBpm) noexcept { bpm = newBpm; }
    double getTempo() const noexcept { return bpm; }

private:
    double sampleRate;
    double bpm;
    bool playing;
    bool reportsPosition = true;
    juce::int64 samplePosition = 0;
};
} // namespace quarmelo::host

/*
 * Works out time, quarter-note and bar positions on request from one sample counter, so setTempo
 * rescales the elapsed quarters too: 96000 samples at 48 kHz are 4 quarters at 120 BPM but 2 at
 * 60.
 */
#include "HostPlayHead.h"

namespace quarmelo::host
{
HostPlayHead::HostPlayHead (double rate, double tempo, bool isPlaying)
    : sampleRate (rate), bpm (tempo), playing (isPlaying)
{
}

juce::Optional<juce::AudioPlayHead::PositionInfo> HostPlayHead::getPosition() const
{
    if (! reportsPosition)
        return {};

    PositionInfo info;
    const double seconds = (double) samplePosition / sampleRate;
    const double quarters = seconds * bpm / 60.0;

    info.setBpm (bpm);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (seconds);
    info.setPpqPosition (quarters);
    // At 9.5 quarters this gives 8.
    info.setPpqPositionOfLastBarStart (std::floor (quarters / 4.0) * 4.0);
    info.setIsPlaying (playing);
    return info;
}
} // namespace quarmelo::host

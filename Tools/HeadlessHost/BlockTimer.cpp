/*
 * Renders held notes block by block and compares the processing time with real time. Warm-up
 * blocks carry the note-ons and go untimed; the timed blocks then give one duration each, reduced
 * at the end to mean, 99th percentile and real-time factor.
 */
#include "BlockTimer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quarmelo::host
{
BlockTiming timeHeldNotes (HostSession& session, const std::vector<int>& notes, int warmUpBlocks, int timedBlocks)
{
    auto& plugin = session.instance();
    const int block = session.getBlockSize();
    // The finiteness check below reads channels 0 and 1, so a mono instance still gets two.
    const int channels = std::max (2, plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;

    BlockTiming timing;
    for (const int note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    for (int i = 0; i < warmUpBlocks; ++i)
    {
        buffer.clear();
        plugin.processBlock (buffer, midi);
        midi.clear();
        session.playHead().advance (block);
    }

    std::vector<double> micros;
    micros.reserve ((size_t) timedBlocks);
    for (int i = 0; i < timedBlocks; ++i)
    {
        buffer.clear();
        // Only processBlock lies between the clock readings; clearing and checking the buffer stay
        // outside.
        const auto start = std::chrono::steady_clock::now();
        plugin.processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();
        micros.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        session.playHead().advance (block);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < block; ++s)
                timing.allFinite = timing.allFinite && std::isfinite (buffer.getSample (c, s));
    }

    double total = 0.0;
    for (const double m : micros)
        total += m;
    std::sort (micros.begin(), micros.end());
    // 512 frames at 48000 Hz give about 10667 microseconds.
    timing.budgetMicroseconds = 1.0e6 * block / session.getSampleRate();
    timing.meanBlockMicroseconds = micros.empty() ? 0.0 : total / (double) micros.size();
    // Nearest rank in the sorted times: 250 blocks give ceil (247.5) - 1 = index 247, with two
    // entries after it.
    timing.p99BlockMicroseconds = micros.empty() ? 0.0 : micros[(size_t) std::min<double> ((double) micros.size() - 1, std::ceil (0.99 * (double) micros.size()) - 1)];
    timing.realTimeFactor = timing.meanBlockMicroseconds > 0.0 ? timing.budgetMicroseconds / timing.meanBlockMicroseconds : 0.0;
    return timing;
}
} // namespace quarmelo::host

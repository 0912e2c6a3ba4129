/*
 * Sets up the arpeggiator through the host's saved state, renders what it plays, and separately
 * works out what it should play. The settings text is written into the state, restored and read
 * back, and the session then carries it into later renders. The expected onsets and pitches come
 * from integer arithmetic that never touches the session, so a test compares two independent
 * results.
 */
#include "BundleArpRig.h"

#include <algorithm>
#include <set>

namespace quarmelo::test
{
// setArpeggiator compares this text with the state read back character for character, so a change
// of spacing or member order here can make it report failure.
juce::String arpText (const ArpSetup& s)
{
    return juce::String ("{\"version\": 1, \"enabled\": ") + (s.enabled ? "true" : "false")
         + ", \"latch\": " + (s.latch ? "true" : "false")
         + ", \"mode\": " + juce::String (s.mode)
         + ", \"rate\": " + juce::String (s.rate)
         + ", \"octaves\": " + juce::String (s.octaves) + "}";
}

host::PatchSettings isolatedSinePatch()
{
    return { { "osc1.type", 7.0f }, { "osc2.level", 0.0f }, { "osc3.level", 0.0f },
             { "amp.attack", 0.0f }, { "amp.decay", 0.0f }, { "amp.sustain", 1.0f }, { "amp.release", 0.0f },
             { "filter.frequency", 20000.0f }, { "engine.drift", 0.0f },
             { "delay.active", 0.0f }, { "reverb.active", 0.0f }, { "sat.active", 0.0f },
             { "lofi.active", 0.0f }, { "mod.active", 0.0f } };
}

namespace
{
/** A hosted VST3's saved state wraps the instrument's own blob: an XML
    element whose "IComponent" child holds it in Base64. The blob is the
    instrument's value tree followed by whatever the wrapper appends. */
juce::String arpeggiatorTextIn (const juce::MemoryBlock& hostState)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock blob;
    if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
        return {};
    // An invalid tree yields an empty string, as does the early return above. arpText is never
    // empty, so setArpeggiator sees either as a mismatch.
    return juce::ValueTree::readFromData (blob.getData(), blob.getSize()).getProperty ("arpeggiator").toString();
}

// On failure this returns before hostState is touched, so the caller's state stays as it was.
bool replaceArpeggiatorText (juce::MemoryBlock& hostState, const juce::String& text)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock blob;
    if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
        return false;

    juce::MemoryInputStream input (blob, false);
    auto tree = juce::ValueTree::readFromStream (input);
    if (! tree.isValid())
        return false;
    // The read position marks where the tree ends. In a blob of 1000 bytes with a 900-byte tree,
    // the last 100 are copied unchanged behind the new tree, whose length may differ.
    const auto treeBytes = (size_t) input.getPosition();

    tree.setProperty ("arpeggiator", text, nullptr);
    juce::MemoryBlock changed;
    {
        // The inner scope matters: the stream trims the block to the bytes written when it is
        // destroyed, which must happen before the block is encoded.
        juce::MemoryOutputStream output (changed, false);
        tree.writeToStream (output);
        output.write (static_cast<const char*> (blob.getData()) + treeBytes, blob.getSize() - treeBytes);
    }

    component->deleteAllTextElements();
    component->addTextElement (changed.toBase64Encoding());
    hostState.reset();
    juce::AudioProcessor::copyXmlToBinary (*xml, hostState);
    return true;
}
} // namespace

bool setArpeggiator (host::HostSession& session, const ArpSetup& setup)
{
    auto state = session.saveState();
    const auto text = arpText (setup);
    if (! replaceArpeggiatorText (state, text))
        return false;
    session.restoreState (state);
    return arpeggiatorTextIn (session.saveState()) == text;
}

std::vector<HeardNote> renderNotes (host::HostSession& session, const juce::MidiBuffer& events, int total, int block)
{
    const auto audio = session.render (events, total, block);
    return findNotes (audio.getReadPointer (0), audio.getNumSamples(), session.getSampleRate());
}

Beats rateBeats (int rate)
{
    // 1, 1/2, 1/4, 1/8 beats, then the same times 2/3.
    const std::int64_t base = rate < 4 ? 1 : 2;
    // The low two bits halve the step and rates from 4 up are triplets: rate 6 gives 2 / (3 << 2)
    // = 2/12, a sixth of a beat.
    const std::int64_t below = (rate < 4 ? 1 : 3) << (rate & 3);
    return { base, below };
}

std::int64_t ceilDiv (std::int64_t numerator, std::int64_t denominator)
{
    // Integer rounding keeps long runs free of floating-point drift: 480000 / 127 is about 3779.5
    // and gives 3780, while a numerator of 0 stays 0.
    return (numerator + denominator - 1) / denominator;
}

std::uint64_t splitMix64 (std::uint64_t c)
{
    std::uint64_t z = c + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int expectedPitch (const std::vector<int>& pattern, int mode, std::uint64_t c)
{
    // The pattern must not be empty, since the modulo below would divide by zero.
    const auto length = (std::uint64_t) pattern.size();
    std::uint64_t index = c % length;
    if (mode == 1)
        index = length - 1 - c % length;
    else if (mode == 2)
    {
        if (length == 1)
            index = 0;
        else
        {
            // One cycle leaves out the repeated end notes: length 3 has period 4 and indices 0, 1,
            // 2, 1. Length 1 would make the period 0, hence the branch above.
            const auto r = c % (2 * length - 2);
            index = r < length ? r : 2 * length - 2 - r;
        }
    }
    else if (mode == 3)
        index = splitMix64 (c) % length;
    return pattern[(std::size_t) index];
}

std::vector<int> expectedPattern (const std::vector<int>& pressOrder, int octaves, int mode)
{
    std::vector<int> pattern;
    std::set<int> seen;

    if (mode == 4)
    {
        // A repeated pitch keeps its first place: 60 and 72 over two octaves give 60, 72, 84.
        // Pitches above 127 are dropped, not folded down.
        for (int octave = 0; octave < octaves; ++octave)
            for (const int key : pressOrder)
                if (key + 12 * octave <= 127 && seen.insert (key + 12 * octave).second)
                    pattern.push_back (key + 12 * octave);
        return pattern;
    }

    for (int octave = 0; octave < octaves; ++octave)
        for (const int key : pressOrder)
            if (key + 12 * octave <= 127)
                seen.insert (key + 12 * octave);
    return { seen.begin(), seen.end() };
}
} // namespace quarmelo::test

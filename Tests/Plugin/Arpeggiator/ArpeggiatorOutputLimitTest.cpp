// The output byte limit: a block's output never outgrows its reserve, and a
// block that could not pass everything on ends in silence with every key
// forgotten, so nothing keeps sounding that the arpeggiator no longer tracks.

#include "ArpeggiatorRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace quarmelo::test::arp;

bool isSixteenAllSoundOffAtZero (const juce::MidiBuffer& midi)
{
    int channel = 0;
    for (const auto event : midi)
    {
        const auto message = event.getMessage();
        if (event.samplePosition != 0 || ! message.isAllSoundOff() || message.getChannel() != ++channel)
            return false;
    }
    return channel == 16;
}

struct LimitCase
{
    const char* name;
    int controllers;     // three-byte messages to pass on, nine bytes each when stored
    bool overflows;
};

TEST (ArpeggiatorOutputLimit, AMessageGoesOutOnlyWhileItFitsBelowTheLimit)
{
    // The k-th controller goes out while 9 (k - 1) + 3 < 131065: 14563 fit.
    const LimitCase cases[] = {
        { "fits exactly", 14563, false },
        { "one too many", 14564, true },
    };

    for (const bool enabled : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (enabled ? ", active" : ", off"));
            auto arp = std::make_unique<Arpeggiator>();
            arp->prepare (48000.0);
            arp->packedSettings.store (Arpeggiator::pack ({ enabled, false, 0, 2, 1 }));

            juce::MidiBuffer midi;
            midi.ensureSize (0x30000);
            for (int i = 0; i < c.controllers; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1 + i % 16, 1, i % 128), i / 8);
            arp->process (midi, 4096, 120.0, false, true, 8.0f);

            if (c.overflows)
            {
                EXPECT_TRUE (isSixteenAllSoundOffAtZero (midi));
            }
            else
            {
                EXPECT_EQ (midi.getNumEvents(), c.controllers);
                EXPECT_LT (midi.data.size(), Arpeggiator::outputReserveBytes);
            }
        }
}

TEST (ArpeggiatorOutputLimit, TheLimitCountsEveryByteOfLongMessages)
{
    // System-exclusive messages fill the output to an exact byte count; a
    // last three-byte message then fits only below the limit.
    for (const int room : { 0, 1 })
    {
        SCOPED_TRACE ("room " + std::to_string (room));
        auto arp = std::make_unique<Arpeggiator>();
        arp->prepare (48000.0);

        // A three-byte message goes out while stored + 3 < 131065, that is
        // with at most 131061 bytes stored before it.
        const int target = room == 1 ? 131061 : 131062;
        juce::MidiBuffer midi;
        int stored = 0, position = 0;
        while (stored < target)
        {
            const int size = std::min (60000, target - stored - 6);
            std::vector<juce::uint8> sysex ((size_t) size, 0x11);
            sysex.front() = 0xF0;
            sysex.back() = 0xF7;
            midi.addEvent (sysex.data(), size, position++);
            stored += size + 6;
        }
        ASSERT_EQ (stored, target);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), position);

        arp->process (midi, 512, 120.0, false, true, 8.0f);

        if (room == 1)
            EXPECT_EQ (midi.data.size(), target + 9);
        else
            EXPECT_TRUE (isSixteenAllSoundOffAtZero (midi));
    }
}

TEST (ArpeggiatorOutputLimit, AfterAnOverflowThePatternStopsAndAFreshPressStartsAgain)
{
    ArpeggiatorRig rig;
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.noteOn (0, 60);
    rig.noteOn (0, 64);
    rig.run (8000);

    // A flood of controllers in one block.
    for (int i = 0; i < 15000; ++i)
        rig.controller (8000 + i / 16, 1, i % 128);
    rig.runBlock (2000);

    const auto flooded = rig.outputBetween (8000, 10000);
    ASSERT_EQ (flooded.size(), 16u);
    for (size_t i = 0; i < flooded.size(); ++i)
    {
        EXPECT_EQ (flooded[i].time, 8000);
        EXPECT_TRUE (flooded[i].message.isAllSoundOff());
        EXPECT_EQ (flooded[i].message.getChannel(), (int) i + 1);
    }

    // The keys still physically held are forgotten: no steps, and switching
    // off hands nothing back to the voices.
    rig.run (20000);
    EXPECT_TRUE (rig.outputBetween (10000, 30000).empty());
    rig.setSettings ({ false, false, 0, 2, 1 });
    rig.run (1000);
    EXPECT_TRUE (rig.outputBetween (30000, 31000).empty());

    // Pressed again, the arpeggiator plays as before.
    rig.setSettings ({ true, false, 0, 2, 1 });
    rig.noteOn (31000, 67);
    rig.run (7000);
    const auto ons = rig.noteOns();
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons.back().time, 37000);
    EXPECT_EQ (ons.back().message.getNoteNumber(), 67);
}
} // namespace

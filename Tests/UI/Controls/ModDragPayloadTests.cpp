// What a modulation-source drag carries and how a drop target reads it.

#include "UI/Controls/ModDragPayload.h"

#include <gtest/gtest.h>

namespace moddrag = vornith::ui::moddrag;

namespace
{
juce::var description (juce::var kind, juce::var source, juce::var slot, bool withSlot = true)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("kind", kind);
    object->setProperty ("source", source);
    if (withSlot)
        object->setProperty ("slot", slot);
    return juce::var (object);
}
} // namespace

TEST (ModDragPayload, CarriesKindSourceAndSlotInThatOrder)
{
    const auto payload = moddrag::makePayload (17, 6);
    auto* object = payload.getDynamicObject();
    ASSERT_NE (object, nullptr);

    const auto& properties = object->getProperties();
    ASSERT_EQ (properties.size(), 3);
    EXPECT_EQ (properties.getName (0).toString(), "kind");
    EXPECT_EQ (properties.getName (1).toString(), "source");
    EXPECT_EQ (properties.getName (2).toString(), "slot");
    EXPECT_EQ (properties.getValueAt (0).toString(), "quarmelo.mod.source");
    EXPECT_TRUE (properties.getValueAt (1).isInt());
    EXPECT_EQ ((int) properties.getValueAt (1), 17);
    EXPECT_EQ ((int) properties.getValueAt (2), 6);

    const auto read = moddrag::readPayload (payload);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->source, 17);
    EXPECT_EQ (read->slot, 6);
}

TEST (ModDragPayload, MalformedDescriptionsAreIgnored)
{
    struct Case
    {
        const char* what;
        juce::var payload;
        bool accepted;
        int source;
        int slot;
    };
    const Case cases[] {
        { "fresh source", moddrag::makePayload (1, -1), true, 1, -1 },
        { "source 0 is read (the plan refuses it)", moddrag::makePayload (0, -1), true, 0, -1 },
        { "last source and slot", moddrag::makePayload (18, 23), true, 18, 23 },
        { "missing slot reads -1", description ("quarmelo.mod.source", 4, {}, false), true, 4, -1 },
        { "whole double", description ("quarmelo.mod.source", 2.0, 3.0), true, 2, 3 },
        { "source 19", moddrag::makePayload (19, -1), false, 0, 0 },
        { "negative source", moddrag::makePayload (-1, -1), false, 0, 0 },
        { "huge source", description ("quarmelo.mod.source", (juce::int64) 1 << 40, -1), false, 0, 0 },
        { "slot 24", moddrag::makePayload (1, 24), false, 0, 0 },
        { "slot -2", moddrag::makePayload (1, -2), false, 0, 0 },
        { "text source", description ("quarmelo.mod.source", "1", -1), false, 0, 0 },
        { "fractional source", description ("quarmelo.mod.source", 1.5, -1), false, 0, 0 },
        { "missing source", description ("quarmelo.mod.source", {}, -1), false, 0, 0 },
        { "boolean slot", description ("quarmelo.mod.source", 1, true), false, 0, 0 },
        { "other kind", description ("quarmelo.file", 1, -1), false, 0, 0 },
        { "not an object", juce::var ("quarmelo.mod.source"), false, 0, 0 },
        { "void", juce::var(), false, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto read = moddrag::readPayload (c.payload);
        ASSERT_EQ (read.has_value(), c.accepted);
        if (c.accepted)
        {
            EXPECT_EQ (read->source, c.source);
            EXPECT_EQ (read->slot, c.slot);
        }
    }
}

TEST (ModDragPayload, SourceNamesStopAtEighteen)
{
    EXPECT_EQ (moddrag::sourceName (0), "NONE");
    EXPECT_EQ (moddrag::sourceName (1), "LFO 1");
    EXPECT_EQ (moddrag::sourceName (11), "MACRO 1");
    EXPECT_EQ (moddrag::sourceName (18), "FILTER ENV 3");
    EXPECT_EQ (moddrag::sourceName (19), "");
    EXPECT_EQ (moddrag::sourceName (-1), "");
}

/*
 * Turns lists of parameter ids and plain values into changes on the hosted instrument, and
 * supplies the named lists used as reference loads. referencePatch builds a list by appending
 * groups, so an id may occur more than once; applyPatch sends the entries in order and the last
 * one wins. holdReferenceNotes touches no parameters: it presses the notes of referenceHeldNotes
 * on whatever sound the instance has by then.
 */
#include "PatchSettings.h"

#include "ParameterTreeProcessor.h"

#include "State/Parameters/ParameterTables.h"

namespace quarmelo::host
{
namespace
{
// The position in parameterIds doubles as the index into the hosted parameter list, so -1 has to
// be caught before it is used as one.
int controlForId (const std::string& id)
{
    for (int control = 0; control < vornith::state::parameterCount; ++control)
        if (vornith::state::parameterIds[(size_t) control] == id)
            return control;
    return -1;
}
} // namespace

// Entries are applied one at a time without rollback: on an error the ones before it stay set. An
// empty list succeeds and changes nothing.
bool applyPatch (HostSession& session, const PatchSettings& settings, juce::String& error)
{
    // The instrument's layout built on its own, only to turn plain values into
    // normalised ones exactly as the instrument does.
    const quarmelo::tools::ParameterTreeProcessor reference;
    auto& hosted = session.instance().getParameters();

    for (const auto& [id, plain] : settings)
    {
        const int control = controlForId (id);
        auto* local = reference.tree.getParameter (id);
        // The id must be known to both the table and the layout. The size test keeps the index
        // used below in range; further host parameters beyond the table are tolerated.
        if (control < 0 || local == nullptr || control >= hosted.size())
        {
            error = "Unknown parameter " + juce::String (id);
            return false;
        }
        auto* parameter = hosted[control];
        // Equal names confirm that the host lists this parameter where the table has it. Without
        // the check, a shifted list would silently send the value to a neighbouring parameter.
        if (parameter->getName (1024) != local->getName (1024))
        {
            error = "Host parameter " + juce::String (control) + " is not " + juce::String (id);
            return false;
        }
        parameter->setValueNotifyingHost (local->convertTo0to1 (plain));
    }
    return true;
}

std::vector<int> referenceHeldNotes()
{
    return { 48, 52, 55, 60, 64, 67, 72, 76 };
}

PatchSettings referencePatch (const juce::String& name, bool& known)
{
    known = true;
    const PatchSettings heldEnvelopes {
        { "amp.attack", 0.01f }, { "amp.decay", 0.3f }, { "amp.sustain", 0.8f }, { "amp.release", 0.3f },
        { "filter.env.attack", 0.01f }, { "filter.env.decay", 0.4f }, { "filter.env.sustain", 0.5f },
        { "filter.env.release", 0.3f },
    };
    const PatchSettings effectsOff {
        { "delay.active", 0.0f }, { "reverb.active", 0.0f }, { "sat.active", 0.0f }, { "lofi.active", 0.0f },
        { "mod.active", 0.0f },
    };

    // The empty list is a valid answer, told apart from an unknown name by `known`. Applying it
    // resets nothing, so the default sound needs an instance that no other patch has changed.
    if (name == "default")
        return {};

    PatchSettings patch = heldEnvelopes;
    // Appends without looking for duplicates, which is what lets a later group override an earlier
    // one.
    const auto add = [&patch] (const PatchSettings& more) { patch.insert (patch.end(), more.begin(), more.end()); };

    if (name == "simple")
    {
        // One saw row, one copy, ladder low-pass at 1 kHz with some resonance; no effects.
        add (effectsOff);
        add ({ { "osc1.type", 1.0f }, { "osc1.level", 0.8f }, { "osc2.level", 0.0f }, { "osc3.level", 0.0f },
               { "filter.frequency", 1000.0f }, { "filter.resonance", 0.4f } });
        return patch;
    }

    // Three saw rows of eight unison copies through one ladder path.
    PatchSettings heavy {
        { "filter.frequency", 2000.0f }, { "filter.resonance", 0.3f }, { "osc2.octave", -1.0f },
    };
    // Each note gets 3 rows x 8 copies = 24 oscillators, so the eight reference notes ask for up
    // to 192.
    for (const auto* row : { "osc1", "osc2", "osc3" })
    {
        const std::string r (row);
        heavy.push_back ({ r + ".type", 1.0f });
        heavy.push_back ({ r + ".voices", 8.0f });
        heavy.push_back ({ r + ".unison", 60.0f });
        heavy.push_back ({ r + ".spread", 25.0f });
        heavy.push_back ({ r + ".level", 0.6f });
    }

    if (name == "heavy")
    {
        // The order matters: mod.active, delay.active and reverb.active are sent as 0 here and as
        // 1 by the last group, while sat.active and lofi.active stay at 0.
        add (effectsOff);
        add (heavy);
        // In the rack: modulation effect, delay and reverb.
        add ({ { "mod.active", 1.0f }, { "delay.active", 1.0f }, { "reverb.active", 1.0f } });
        return patch;
    }

    if (name == "worst")
    {
        // The group after this one replaces some of heavy's values: filter.frequency goes from
        // 2000 to 1500, filter.resonance from 0.3 to 0.6 and osc3.type from 1 to 3.
        add (heavy);
        // All three filter paths: Polivoks low-pass, resonant ladder, utility
        // filter; rows panned apart, drift on, envelopes moving the cutoffs;
        // every effect of the rack on.
        add ({ { "osc1.pan", -60.0f }, { "osc2.pan", 60.0f }, { "osc3.pan", 20.0f }, { "osc3.type", 3.0f },
               { "engine.drift", 0.5f }, { "filter.mode", 1.0f }, { "filter.frequency", 1500.0f },
               { "filter.resonance", 0.6f }, { "filter.drive", 6.0f }, { "filter.env.amount", 40.0f },
               { "filter2.frequency", 900.0f }, { "filter2.resonance", 0.7f }, { "filter2.drive", 3.0f },
               { "filter2.env.amount", 30.0f }, { "filter3.mode", 5.0f }, { "filter3.frequency", 300.0f },
               { "filter3.resonance", 40.0f }, { "filter.env.source", 1.0f }, { "filter2.env.source", 2.0f },
               { "filter3.env.source", 1.0f }, { "osc2.filter", 1.0f }, { "osc3.filterC", 1.0f },
               { "delay.active", 1.0f }, { "reverb.active", 1.0f }, { "sat.active", 1.0f }, { "lofi.active", 1.0f },
               { "mod.active", 1.0f } });
        return patch;
    }

    known = false;
    return {};
}

void holdReferenceNotes (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, int blocks)
{
    juce::MidiBuffer midi;
    // The notes start together at sample 0 of the first block and no note-off follows, so they are
    // still held on return.
    for (const int note : referenceHeldNotes())
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    for (int i = 0; i < blocks; ++i)
    {
        plugin.processBlock (buffer, midi);
        // Left in place, the note-ons would be sent again with the next block and retrigger the
        // notes.
        midi.clear();
    }
}
} // namespace quarmelo::host

/*
 * Drives a Controller from tests and writes the saved sessions they load. runBlock and
 * renderStream put events into a JUCE buffer, let process replace them with the output, and return
 * that output at absolute sample positions; the message helpers build their input. Separately,
 * StateText turns its fields into session JSON, with the properties chosen by the format number
 * and the bag filled by bagFor.
 */
#include "ControllerRig.h"

#include "engine/Catalogue.h"
#include "engine/Review20261114.h"

#include <algorithm>

namespace onenote_test
{
std::unique_ptr<Controller> makeController (std::uint64_t seed, Controller::PresetConversion conversion)
{
    return std::make_unique<Controller> (seed, std::move (conversion));
}

std::unique_ptr<Controller> makePlayingController (std::uint64_t seed)
{
    auto controller = makeController (seed);
    controller->setEnabled (true);
    controller->collectBends = true;
    controller->prepare (48000.0);
    // The output of this first block is dropped, so a test that renders from sample 0 afterwards
    // meets a controller that is already 16 samples in.
    runBlock (*controller, {}, 16);
    return controller;
}

std::vector<Played> runBlock (Controller& controller, const std::vector<Played>& in, int numSamples,
                              std::int64_t blockStart, double bpm)
{
    juce::MidiBuffer buffer;
    // The storage is reserved up front because process writes its output into this same buffer.
    buffer.ensureSize ((size_t) Controller::outputReserveBytes);
    for (const auto& event : in)
        buffer.addEvent (event.bytes.data(), (int) event.bytes.size(), (int) event.sample);

    controller.process (buffer, numSamples, bpm);

    std::vector<Played> out;
    // The metadata only points into the buffer, which dies with this function, so the bytes are
    // copied.
    for (const auto metadata : buffer)
        out.push_back ({ blockStart + metadata.samplePosition,
                         std::vector<std::uint8_t> (metadata.data, metadata.data + metadata.numBytes) });
    return out;
}

std::vector<Played> renderStream (Controller& controller, const std::vector<Played>& in, std::int64_t totalSamples,
                                  int blockSize, double bpm)
{
    std::vector<Played> out;
    juce::MidiBuffer buffer;
    buffer.ensureSize ((size_t) Controller::outputReserveBytes);
    // Index of the first event not yet delivered. It only moves forward, so `in` must be sorted by
    // sample, and events at or after totalSamples are never sent.
    size_t next = 0;
    for (std::int64_t start = 0; start < totalSamples; start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 256 run as 256, 256, 256 and
        // 232. An event at sample 600 then falls in the third block, which starts at 512, at
        // position 88. blockSize must be positive or the loop would not advance.
        const int n = (int) std::min<std::int64_t> (blockSize, totalSamples - start);
        // Removes the previous block's output, which process would otherwise receive as input.
        // JUCE keeps the storage reserved above.
        buffer.clear();
        while (next < in.size() && in[next].sample < start + n)
        {
            buffer.addEvent (in[next].bytes.data(), (int) in[next].bytes.size(), (int) (in[next].sample - start));
            ++next;
        }
        controller.process (buffer, n, bpm);
        for (const auto metadata : buffer)
            out.push_back ({ start + metadata.samplePosition,
                             std::vector<std::uint8_t> (metadata.data, metadata.data + metadata.numBytes) });
    }
    return out;
}

namespace
{
Played fromMessage (std::int64_t sample, const juce::MidiMessage& m)
{
    return { sample, std::vector<std::uint8_t> (m.getRawData(), m.getRawData() + m.getRawDataSize()) };
}
} // namespace

Played noteOn (std::int64_t sample, int channel, int note, int velocity)
{
    // The cast picks JUCE's overload with a 0 to 127 velocity; a plain int would be ambiguous with
    // the float one.
    return fromMessage (sample, juce::MidiMessage::noteOn (channel, note, (juce::uint8) velocity));
}

Played noteOff (std::int64_t sample, int channel, int note)
{
    return fromMessage (sample, juce::MidiMessage::noteOff (channel, note));
}

Played controllerMessage (std::int64_t sample, int channel, int number, int value)
{
    return fromMessage (sample, juce::MidiMessage::controllerEvent (channel, number, value));
}

Played pitchWheel (std::int64_t sample, int channel, int value)
{
    return fromMessage (sample, juce::MidiMessage::pitchWheel (channel, value));
}

std::vector<Played> noteOnsOf (const std::vector<Played>& events)
{
    std::vector<Played> result;
    std::copy_if (events.begin(), events.end(), std::back_inserter (result), [] (const Played& p) { return p.isNoteOn(); });
    return result;
}

// Walks the catalogue in index order, so the bag is ascending and its front is the lowest matching
// index. A negative genre matches every genre.
std::vector<int> bagFor (int catalogueVersion, int mood, int genre)
{
    using vornith::onenote::Catalogue;
    std::vector<int> bag;
    for (int index = 0; index < Catalogue::sizeForVersion (catalogueVersion); ++index)
    {
        if (catalogueVersion == 17 && ! vornith::onenote::review20261114::available (index))
            continue;
        // From version 17 on these two entries count as mood 0 whatever mood their address gives,
        // so they join that bag and drop out of any other.
        const bool filedAsDark = catalogueVersion > 16 && (index == 2339 || index == 2340);
        const int entryMood = filedAsDark ? 0 : Catalogue::addressAt (index).mood;
        if (entryMood == mood && (genre < 0 || Catalogue::addressAt (index).genre == genre))
            bag.push_back (index);
    }
    return bag;
}

juce::var StateText::build() const
{
    const auto bag = bagFor (catalogueVersion, mood, genre);
    // An explicit index is used as it stands, without a check that the bag holds it. With no index
    // and an empty bag the phrase falls back to 0.
    const int phrase = index >= 0 ? index : (bag.empty() ? 0 : bag.front());

    auto* object = new juce::DynamicObject();
    // The var takes a counted reference to the object, so it is freed with the last copy and must
    // not be deleted here.
    juce::var result (object);
    auto triple = [] (auto f)
    {
        juce::Array<juce::var> values;
        for (int part = 0; part < 3; ++part)
            values.add (f (part));
        return juce::var (values);
    };

    object->setProperty ("format", format);
    // Each property is written only for the formats that carry it. Format 4, for example, has the
    // catalogue version, mood, key and sound bank fields but no performanceVersion, and complexity
    // appears in format 6 alone.
    if (format == 6)
        object->setProperty ("complexity", complexity);
    if (format >= 5)
        object->setProperty ("performanceVersion", performanceVersion);
    if (format >= 3)
        object->setProperty ("catalogueVersion", catalogueVersion);
    object->setProperty ("enabled", enabled);
    object->setProperty ("index", phrase);
    object->setProperty ("cursor", 1);
    object->setProperty ("root", root);
    object->setProperty ("random", "9e3779b97f4a7c15");
    if (format >= 2)
    {
        object->setProperty ("mood", mood);
        object->setProperty ("genre", genre);
        object->setProperty ("key", key);
        object->setProperty ("resolvedKey", resolvedKey);
    }
    if (format >= 4)
    {
        object->setProperty ("soundBankVersion", soundBankVersion);
        object->setProperty ("soundPresetIds", triple ([this] (int part)
        {
            using namespace vornith::onenote::ulvo;
            // Only bank version 1 looks up presets by number; for other versions, or when the
            // lookup returns null, the id is left empty.
            const auto* sound = soundBankVersion == 1 ? preset (static_cast<Part> (part), presetNumbers[part]) : nullptr;
            return juce::var (sound != nullptr ? juce::String (sound->id.data(), sound->id.size()) : juce::String());
        }));
    }
    juce::Array<juce::var> bagValues;
    for (auto entry : bag)
        bagValues.add (entry);
    object->setProperty ("bag", bagValues);
    if (format >= 2)
    {
        object->setProperty ("sounds", triple ([phrase] (int) { return juce::var (phrase); }));
        object->setProperty ("mute", triple ([this] (int part) { return juce::var (mute[part]); }));
        object->setProperty ("locks", triple ([] (int) { return juce::var (false); }));
    }
    return result;
}

juce::String StateText::text() const
{
    // The second argument puts the JSON on one line, and the third allows up to 15 decimal places.
    return juce::JSON::toString (build(), true, 15);
}
} // namespace onenote_test

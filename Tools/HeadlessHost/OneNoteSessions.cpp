/*
 * Creates One Note session texts with the instrument's controller, puts them into a running
 * instance through its saved state, and renders a held key to hear the result. A text from
 * makeOneNoteSession goes to restoreOneNoteSession, which swaps one property and keeps the rest of
 * the state; renderHeldKey then plays the same session.
 */
#include "OneNoteSessions.h"

#include "OneNote/Controller.h"

#include <cmath>

namespace quarmelo::host
{
namespace
{
const juce::Identifier oneNoteProperty { "oneNoteV13" };
} // namespace

OneNoteSession makeOneNoteSession (const OneNoteChoice& choice)
{
    // The instrument's own controller writes the text, so the host never builds one by hand.
    auto controller = std::make_unique<vornith::onenote::Controller> (choice.seed);
    controller->setMood (choice.mood);
    controller->setKey (choice.key);
    controller->setEnabled (true);

    OneNoteSession result;
    // Saved before the block below runs, so the text holds the settings as chosen and not a
    // controller that has already played.
    result.text = controller->saveState();

    // One block on this side shows the phrase, and with it the loop's length.
    controller->prepare (48000.0);
    juce::MidiBuffer none;
    controller->process (none, 16, 120.0);
    // At 960 ticks to the quarter, a loop of 15360 ticks is 16 quarter notes.
    result.loopQuarterNotes = controller->current.loopTicks / 960.0;
    return result;
}

std::vector<int> choosableOneNoteMoods()
{
    return { 0, 2, 3, 4, 6 };
}

int oneNoteMoodByName (const juce::String& name)
{
    // Tries moods 0 to 6 without regard to case, so it also finds 1 and 5, which
    // choosableOneNoteMoods does not list.
    for (int mood = 0; mood <= 6; ++mood)
        if (name.equalsIgnoreCase (vornith::onenote::Controller::moodName (mood)))
            return mood;
    return -1;
}

juce::String oneNoteMoodFileName (int mood)
{
    return juce::String (vornith::onenote::Controller::moodName (mood)).toLowerCase();
}


bool restoreOneNoteSession (HostSession& session, const juce::String& sessionText, juce::String& error)
{
    std::unique_ptr<juce::XmlElement> wrapper;
    auto tree = readInstrumentState (session.saveState(), wrapper);
    // A valid tree also guarantees the wrapper and its IComponent child, which are used below
    // without a null test.
    if (! tree.isValid())
    {
        error = "The instance's saved state is not a readable tree";
        return false;
    }
    tree.setProperty (oneNoteProperty, sessionText, nullptr);

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    auto* component = wrapper->getChildByName ("IComponent");
    // The old text has to go first: readers join all text under the element, so old and new base64
    // would run together.
    component->deleteAllTextElements();
    component->addTextElement (stream.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*wrapper, blob);
    session.restoreState (blob);

    // Read back: the instance must now report the session, switched on.
    std::unique_ptr<juce::XmlElement> after;
    // restoreState returns nothing, so the only evidence is a fresh save. A missing property gives
    // an empty text, and unreadable JSON falls back to false for "enabled".
    const auto restored = readInstrumentState (session.saveState(), after);
    const auto text = restored.getProperty (oneNoteProperty).toString();
    const auto parsed = juce::JSON::parse (text);
    if (text.isEmpty() || ! (bool) parsed.getProperty ("enabled", false))
    {
        error = "The instance did not take the One Note session from its saved state";
        return false;
    }
    return true;
}

juce::AudioBuffer<float> renderHeldKey (HostSession& session, int key, double heldSeconds, double tailSeconds, int blockSize)
{
    const double rate = session.getSampleRate();
    const int held = (int) std::lround (heldSeconds * rate);
    const int total = held + (int) std::lround (tailSeconds * rate);
    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    // At 48 kHz, 2 seconds held and 1 second of tail put the release at 96000 of 144000 samples.
    // With no tail the release would fall on the end of the render, which sends only events before
    // it.
    events.addEvent (juce::MidiMessage::noteOff (1, key), held);
    return session.render (events, total, blockSize);
}
} // namespace quarmelo::host

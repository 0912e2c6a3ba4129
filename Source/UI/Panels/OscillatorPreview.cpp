#include "UI/Panels/OscillatorPreview.h"

#include "State/Samples/OneShotPreview.h"
#include "UI/Controls/FallbackLook.h"
#include "UI/Panels/OneShotDrop.h"

namespace vornith::ui044
{
namespace
{
// Per oscillator: its analog type, wavetable choice, mode and one-shot switch.
constexpr std::array<std::array<const char*, 4>, 3> laneIds {{
    { "osc1.type", "osc1.wavetable.table", "osc1.mode", "osc1.oneshot.enabled" },
    { "osc2.type", "osc2.wavetable.table", "osc2.mode", "osc2.oneshot.enabled" },
    { "osc3.type", "osc3.wavetable.table", "osc3.mode", "osc3.oneshot.enabled" },
}};


juce::String choiceText (const ui::ControlEnvironment& environment, preview::Control control)
{
    if (environment.model != nullptr)
        if (auto name = environment.model->getChoiceDisplayName (control); ! name.empty())
            return juce::String::fromUTF8 (name.c_str()).toUpperCase();

    const auto names = ui::choiceNamesOf (ui::parameterFor (environment, control));
    if (names.isEmpty())
        return {};
    return names[ui::choiceIndexFor (ui::storedValue (environment, control), names.size())].toUpperCase();
}
} // namespace

OscillatorPreview::OscillatorPreview (ui::ControlEnvironment& environmentToUse, int oscillatorIndex)
    : environment (environmentToUse), oscillator (std::clamp (oscillatorIndex, 0, 2))
{
    setComponentID ("osc" + juce::String (oscillator + 1) + ".preview");
    setInterceptsMouseClicks (false, false);
}

OscillatorPreview::~OscillatorPreview() = default;

OscillatorPreview::Inputs OscillatorPreview::readInputs() const
{
    const auto& ids = laneIds[(std::size_t) oscillator];
    Inputs read;
    read.oneShot = ui::storedValue (environment, ui::controlForId (ids[3])) >= 0.5f;
    read.wavetable = ui::storedValue (environment, ui::controlForId (ids[2])) >= 0.5f;

    if (read.oneShot)
    {
        if (environment.model != nullptr)
            if (const auto preview = environment.model->oneShotPreview ((std::size_t) oscillator))
            {
                read.preview = preview.get();
                read.busy = preview->busy;
                read.hasSample = preview->hasSample;
            }
        return read;
    }
    read.value = ui::storedValue (environment, ui::controlForId (read.wavetable ? ids[1] : ids[0]));
    return read;
}

juce::String OscillatorPreview::textFor (const Inputs& inputs) const
{
    const auto& ids = laneIds[(std::size_t) oscillator];
    if (! inputs.oneShot)
        return choiceText (environment, ui::controlForId (inputs.wavetable ? ids[1] : ids[0]));
    if (inputs.busy)
        return "LOADING...";
    if (inputs.hasSample && environment.model != nullptr)
        if (const auto preview = environment.model->oneShotPreview ((std::size_t) oscillator))
            return juce::String::fromUTF8 (preview->name.c_str()).toUpperCase();
    return "LOAD ONE-SHOT";
}

void OscillatorPreview::refresh()
{
    const auto read = readInputs();
    if (read.oneShot != shownOneShot)
    {
        shownOneShot = read.oneShot;
        setInterceptsMouseClicks (read.oneShot, false);
        setMouseCursor (read.oneShot ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    if (textMade && read == shown)
        return;
    shown = read;
    textMade = true;

    auto made = textFor (read);
    if (made == text)
        return;
    text = std::move (made);
    repaint();
}

void OscillatorPreview::mouseUp (const juce::MouseEvent& event)
{
    if (shownOneShot && isEnabled() && getLocalBounds().contains (event.getPosition()) && onClick)
        onClick();
}

void OscillatorPreview::paint (juce::Graphics& g)
{
    auto& look = ui::lookFor<OscillatorPreview> (environment);
    look.drawGlassPanel (g, getLocalBounds().toFloat(), 3.0f, isEnabled());
    look.drawDisplayText (g, text, getLocalBounds().reduced (6, 3), 8.0f, 0.4f, isEnabled() ? 1.0f : 0.45f,
                          juce::Justification::centred);
}

bool OscillatorPreview::isInterestedInFileDrag (const juce::StringArray& files)
{
    return shownOneShot && environment.model != nullptr && ui::isOneShotDrop (files);
}

void OscillatorPreview::filesDropped (const juce::StringArray& files, int, int)
{
    ui::loadOneShotDrop (environment.model, oscillator, files, ui::defaultOneShotPlayback());
}
} // namespace vornith::ui044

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

bool OscillatorPreview::oneShotMode() const
{
    return ui::storedValue (environment, ui::controlForId (laneIds[(std::size_t) oscillator][3])) >= 0.5f;
}

juce::String OscillatorPreview::readText() const
{
    const auto& ids = laneIds[(std::size_t) oscillator];
    if (oneShotMode())
    {
        auto preview = environment.model != nullptr ? environment.model->oneShotPreview ((std::size_t) oscillator) : nullptr;
        if (preview != nullptr && preview->busy)
            return "LOADING...";
        if (preview != nullptr && preview->hasSample)
            return juce::String::fromUTF8 (preview->name.c_str()).toUpperCase();
        return "LOAD ONE-SHOT";
    }
    const bool wavetable = ui::storedValue (environment, ui::controlForId (ids[2])) >= 0.5f;
    return choiceText (environment, shownChoice (wavetable));
}

void OscillatorPreview::refresh()
{
    const bool oneShot = oneShotMode();
    if (oneShot != shownOneShot)
    {
        shownOneShot = oneShot;
        setInterceptsMouseClicks (oneShot, false);
        setMouseCursor (oneShot ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    auto inputs = readInputs();
    if (textComposed && inputs == shownInputs)
        return;
    shownInputs = std::move (inputs);
    textComposed = true;

    auto read = readText();
    if (read == text)
        return;
    text = std::move (read);
    repaint();
}

preview::Control OscillatorPreview::shownChoice (bool wavetable) const
{
    const auto& ids = laneIds[(std::size_t) oscillator];
    return ui::controlForId (wavetable ? ids[1] : ids[0]);
}

OscillatorPreview::Inputs OscillatorPreview::readInputs() const
{
    Inputs inputs;
    inputs.oneShot = oneShotMode();
    inputs.wavetable = ui::storedValue (environment, ui::controlForId (laneIds[(std::size_t) oscillator][2])) >= 0.5f;
    const auto choice = shownChoice (inputs.wavetable);
    inputs.choiceValue = ui::storedValue (environment, choice);
    if (environment.model == nullptr)
        return inputs;

    inputs.modelName = environment.model->getChoiceDisplayName (choice);
    if (const auto preview = environment.model->oneShotPreview ((std::size_t) oscillator))
    {
        inputs.preview = preview.get();
        inputs.previewRevision = preview->revision;
        inputs.previewBusy = preview->busy;
        inputs.previewHasSample = preview->hasSample;
    }
    return inputs;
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

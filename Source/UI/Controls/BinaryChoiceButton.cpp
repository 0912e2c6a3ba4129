#include "UI/Controls/BinaryChoiceButton.h"

#include "UI/Controls/PairedGesture.h"
#include "UI/Look/Hairline.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui044
{
namespace
{
constexpr int f1 = 0;
constexpr int f2 = 1;
constexpr int f3 = 2;
} // namespace

BinaryChoiceButton::BinaryChoiceButton (const ui::ControlEnvironment& environment, preview::Control controlToShow)
    : RegisteredControl (environment), control (controlToShow), partner (partnerOf (controlToShow))
{
    setComponentID (ui::controlIdText (control));
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    state = (std::uint8_t) readState();
}

preview::Control BinaryChoiceButton::partnerOf (preview::Control control)
{
    switch (preview::indexOf (control))
    {
        case 214: return preview::controlAt (371); // osc1.filter -> osc1.filterC
        case 215: return preview::controlAt (372); // osc2.filter -> osc2.filterC
        default: return preview::controlAt (373);  // osc3.filterC
    }
}

int BinaryChoiceButton::readState() const
{
    if (environment().model == nullptr)
        return f1;
    if (environment().model->getNormalizedValue (partner) > 0.5f)
        return f3;
    return environment().model->getNormalizedValue (control) > 0.5f ? f2 : f1;
}

void BinaryChoiceButton::refreshFromModel()
{
    const auto now = (std::uint8_t) readState();
    if (now == state)
        return;
    state = now;
    repaint();
}

void BinaryChoiceButton::advance()
{
    auto* model = environment().model;
    if (model == nullptr)
        return;

    if (state == f2)
    {
        ui::editAsOneGesture (environment(), partner, 1.0f);
        return;
    }

    // Both flags change: their gestures are nested so the click is one undo
    // step, and an undo never leaves the two flags half-way.
    ui::editPairAsOneGesture (environment(), control, state == f1 ? 1.0f : 0.0f, partner, 0.0f);
}

void BinaryChoiceButton::mouseUp (const juce::MouseEvent& event)
{
    if (! isEnabled() || ! getLocalBounds().contains (event.getPosition()))
        return;
    advance();
    refreshFromModel();
}

void BinaryChoiceButton::paint (juce::Graphics& g)
{
    auto* look = environment().lookAndFeel;
    if (look == nullptr)
        return;
    static const juce::String names[] { "F1", "F2", "F3" };
    look->drawGlassPanel (g, getLocalBounds().toFloat(), 2.0f, isEnabled());
    // Inset as the value fields are: the lit lettering's glow reaches past
    // its bars and would run into the frame.
    look->drawDisplayText (g, names[std::min<int> (state, f3)],
                           vornith::wireframe::textAreaInFrame (g, getLocalBounds(), { 3, 3 }), 9.0f, 0.2f, 1.0f,
                           juce::Justification::centred);
}
} // namespace vornith::ui044

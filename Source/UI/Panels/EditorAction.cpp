/*
 * Draws a clickable caption and runs its action on release. Painting first asks whether the
 * component sits on a dark editor, which decides both the box and the way the label is drawn. A
 * label equal to the multiplication sign is drawn as two crossing lines instead of text, and
 * because the label is compared on every paint, changing it needs only a repaint.
 */
#include "UI/Panels/EditorAction.h"

#include "UI/Controls/FallbackLook.h"
#include "UI/Look/Hairline.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui044
{
namespace
{
const juce::String crossLabel = juce::String::fromUTF8 ("\xc3\x97"); // "×"

void paintCross (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour)
{
    // The cross keeps 7 px clear on every side, so a 28 by 28 box gets a 14 by 14 cross.
    const auto inset = bounds.reduced (7).toFloat();
    g.setColour (colour);
    g.drawLine ({ inset.getTopLeft(), inset.getBottomRight() }, 1.5f);
    g.drawLine ({ inset.getTopRight(), inset.getBottomLeft() }, 1.5f);
}
} // namespace

EditorAction::EditorAction (ui::ControlEnvironment& environmentToUse, juce::String labelText,
                            std::function<void()> actionToRun)
    : environment (environmentToUse), label (std::move (labelText)), action (std::move (actionToRun))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

EditorAction::~EditorAction() = default;

void EditorAction::mouseUp (const juce::MouseEvent& event)
{
    // A press that is dragged off the caption before release is thereby cancelled, and an empty
    // action is skipped.
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && action)
        action();
}

void EditorAction::paint (juce::Graphics& g)
{
    const bool dark = isOnDarkEditor (*this);
    const auto bounds = getLocalBounds();
    auto& look = ui::lookFor<EditorAction> (environment);

    if (dark)
        paintDarkEditorBox (g, bounds.toFloat());
    else
        look.drawGlassPanel (g, bounds.toFloat(), 2.0f, isEnabled());

    if (label == crossLabel)
    {
        const auto ink = dark ? juce::Colour (editorInk) : juce::Colours::black;
        paintCross (g, bounds, ink.withAlpha (isEnabled() ? 1.0f : 0.35f));
        return;
    }

    if (dark)
        editorText (g, label, bounds.reduced (5), 9.0f, juce::Justification::centred, false, false);
    else
        look.drawDisplayText (g, label, wireframe::textAreaInFrame (g, bounds, { 3, 3 }), 9.0f, 0.4f, 1.0f, juce::Justification::centred);
}
} // namespace vornith::ui044

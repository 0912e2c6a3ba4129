#include "UI/Panels/EditorAction.h"

#include "UI/Controls/FallbackLook.h"
#include "UI/Look/Fonts.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Look/TextPaths.h"

namespace vornith::ui044
{
namespace
{
constexpr juce::uint32 darkInk = 0xffeee9dfu;
constexpr juce::uint32 darkFill = 0xff202222u;
constexpr juce::uint32 darkEdge = 0xff555651u;
const juce::String crossLabel = juce::String::fromUTF8 ("\xc3\x97"); // "×"

void paintDarkBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    const auto box = bounds.reduced (0.5f);
    g.setColour (juce::Colour (darkFill));
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (juce::Colour (darkEdge));
    g.drawRoundedRectangle (box, 2.0f, 1.0f);
}

void paintCross (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour)
{
    const auto inset = bounds.reduced (7).toFloat();
    g.setColour (colour);
    g.drawLine ({ inset.getTopLeft(), inset.getBottomRight() }, 1.5f);
    g.drawLine ({ inset.getTopRight(), inset.getBottomLeft() }, 1.5f);
}
} // namespace

void editorText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float size,
                 juce::Justification justification, bool artwork, bool medium)
{
    const auto font = artwork ? ui::artworkFont (size, 0) : ui::menuFont (size, medium);
    g.setColour (juce::Colour (darkInk));
    g.fillPath (ui::menuTextPath (text, font, area.toFloat(), justification));
}

bool isOnDarkEditor (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if ((bool) c->getProperties().getWithDefault ("quarmelo.dark.editor", false))
            return true;
    return false;
}

EditorAction::EditorAction (ui::ControlEnvironment& environmentToUse, juce::String labelText,
                            std::function<void()> actionToRun)
    : environment (environmentToUse), label (std::move (labelText)), action (std::move (actionToRun))
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

EditorAction::~EditorAction() = default;

void EditorAction::mouseUp (const juce::MouseEvent& event)
{
    if (isEnabled() && getLocalBounds().contains (event.getPosition()) && action)
        action();
}

void EditorAction::paint (juce::Graphics& g)
{
    const bool dark = isOnDarkEditor (*this);
    const auto bounds = getLocalBounds();
    auto& look = ui::lookFor<EditorAction> (environment);

    if (dark)
        paintDarkBackground (g, bounds.toFloat());
    else
        look.drawGlassPanel (g, bounds.toFloat(), 2.0f, isEnabled());

    if (label == crossLabel)
    {
        const auto ink = dark ? juce::Colour (darkInk) : juce::Colours::black;
        paintCross (g, bounds, ink.withAlpha (isEnabled() ? 1.0f : 0.35f));
        return;
    }

    if (dark)
        editorText (g, label, bounds.reduced (5), 9.0f, juce::Justification::centred, false, false);
    else
        look.drawDisplayText (g, label, bounds.reduced (3), 9.0f, 0.4f, 1.0f, juce::Justification::centred);
}
} // namespace vornith::ui044

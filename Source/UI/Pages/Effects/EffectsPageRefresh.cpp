// The pedal board's refresh (rail, controls, flux knobs, lights) and its own
// drawing: the page's panels and the pedals' bodies and captions.

#include "UI/Pages/Effects/EffectsPageImpl.h"

#include "UI/Controls/ParameterRotary.h"

namespace vornith::ui::r73
{
namespace
{
namespace fx = effectsGeometry;

constexpr juce::uint32 pageGround = 0xFFE5E1D7u;
/** Rail children that start above this line belong to the synth page's upper
    part, which the board covers with its pedals. */
constexpr int lastHiddenRailY = 523;
constexpr float lightThreshold = 0.5f;

juce::Rectangle<float> rectangleOf (fx::Frame frame)
{
    return { (float) frame.x, (float) frame.y, (float) frame.w, (float) frame.h };
}

void paintPanel (juce::Graphics& g, const fx::PaintRow& row, fx::Frame frame)
{
    const auto area = rectangleOf (frame);
    g.setColour (juce::Colour (row.fill));
    g.fillRoundedRectangle (area, row.radius);
    if (row.strokeWidth <= 0.0f)
        return;

    const float inset = row.strokeWidth / 2.0f;
    const juce::Rectangle<float> outline (area.getX() + inset, area.getY() + inset,
                                          std::max (0.0f, area.getWidth() - row.strokeWidth),
                                          std::max (0.0f, area.getHeight() - row.strokeWidth));
    g.setColour (juce::Colour (row.stroke));
    g.drawRoundedRectangle (outline, row.radius, row.strokeWidth);
}

void paintLine (juce::Graphics& g, const fx::PaintRow& row, fx::Frame frame)
{
    const auto area = rectangleOf (frame);
    g.setColour (juce::Colour (row.stroke));
    g.drawLine ({ area.getTopLeft(), area.getBottomRight() }, row.strokeWidth);
}

/** Paints the rows of one slot, each moved into the painter's coordinates. */
void paintRows (juce::Graphics& g, wireframe::QuarmeloLookAndFeel& look, std::int32_t slot)
{
    for (const auto& row : fx::paint)
    {
        if (row.slot != slot)
            continue;
        const auto frame = fx::moduleLocal (row.frame, slot);
        switch (row.kind)
        {
            case fx::roundedPanel:
                paintPanel (g, row, frame);
                break;
            case fx::engravedText:
                g.setColour (juce::Colour (row.stroke));
                look.drawEngravedText (g, juce::String::fromUTF8 (row.text), { frame.x, frame.y, frame.w, frame.h },
                                       row.textSize, 0.0f, 1.0f, juce::Justification::centred);
                break;
            default:
                paintLine (g, row, frame);
                break;
        }
    }
}
} // namespace

void EffectsPage::refreshFromModel()
{
    impl->refresh();
}

void EffectsPage::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (pageGround));
    paintRows (g, impl->look(), fx::pageSlot);
}

void EffectsPage::Impl::Module::paint (juce::Graphics& g)
{
    paintRows (g, impl.look(), effectId);
}

//==============================================================================
void EffectsPage::Impl::refresh()
{
    passOnRailCallbacks();
    rail->refreshFromModel();
    hideUpperRail();

    for (auto* control : boundControls)
        control->refreshFromModel();
    refreshFlux();
    refreshLights();
}

void EffectsPage::Impl::passOnRailCallbacks()
{
    // The rail calls through to whatever the page's members hold now; a rail
    // member is set exactly while the page's is, so the rail shows the
    // controls of an unset callback disabled. Copying the owner's functions
    // themselves would allocate on every tick.
    auto& board = page;
    const auto follow = [] (auto& railMember, const auto& pageMember, auto forwarder)
    {
        if ((bool) railMember == (bool) pageMember)
            return;
        if (pageMember)
            railMember = std::move (forwarder);
        else
            railMember = nullptr;
    };
    follow (rail->onPresetAction, board.onPresetAction,
            [&board] (const juce::String& action, juce::Component* anchor) { board.onPresetAction (action, anchor); });
    follow (rail->onOneNoteAction, board.onOneNoteAction,
            [&board] (const juce::String& action, juce::Component* anchor) { board.onOneNoteAction (action, anchor); });
    follow (rail->onPitchWheel, board.onPitchWheel, [&board] (float value) { board.onPitchWheel (value); });
    follow (rail->onModWheel, board.onModWheel, [&board] (float value) { board.onModWheel (value); });
}

void EffectsPage::Impl::hideUpperRail()
{
    for (auto* child : rail->getChildren())
    {
        if (child->getY() > lastHiddenRailY)
            continue;
        child->setVisible (false);
        child->setEnabled (false);
    }
}

void EffectsPage::Impl::refreshFlux()
{
    bool fluxOn = true;
    if (environment.model != nullptr)
    {
        const float value = juce::jlimit (0.0f, 1.0f, environment.model->getNormalizedValue (modType));
        fluxOn = choiceIndexFor (value, modTypeChoices) < 1;
    }
    for (auto* control : fluxControls)
        control->setEnabled (fluxOn);
}

void EffectsPage::Impl::refreshLights()
{
    for (auto& light : lights)
    {
        const bool lit = environment.model != nullptr
                         && std::min (environment.model->getNormalizedValue (light->control), 1.0f) >= lightThreshold;
        if (lit == light->lit)
            continue;
        light->lit = lit;
        light->repaint();
    }
}

void EffectsPage::Impl::cancelGestures()
{
    cancelDrag();
    if (rail != nullptr)
        rail->cancelGestures();
    for (auto& [control, component] : controlMap)
        if (auto* knob = dynamic_cast<ParameterRotary*> (component))
            knob->cancelGesture();
}
} // namespace vornith::ui::r73

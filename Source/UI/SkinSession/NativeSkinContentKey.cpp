// Content keys: what a live widget shows, written value after value, so the
// session re-renders a widget only when one of them moved.

#include "UI/SkinSession/NativeSkinContent.h"

#include "UI/Controls/ActiveSwitch.h"
#include "UI/Controls/BinaryChoiceButton.h"
#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/ParameterValue.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Controls/SegmentedTab.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinWidgetValues.h"

#include <algorithm>

namespace vornith::skin::native
{
namespace
{
using Stream = juce::MemoryOutputStream;

bool anyChildVisible (const juce::Component& component)
{
    for (const auto* child : component.getChildren())
        if (child->isVisible())
            return true;

    return false;
}

void writePoint (Stream& out, juce::Point<float> point)
{
    out.writeFloat (point.x);
    out.writeFloat (point.y);
}

void writeEnvelope (Stream& out, const ui044::EnvelopeGraph& graph)
{
    graph.getTracePath().writePathToStream (out);
    out.writeBool (graph.dragHandle >= 0);
    const auto corners = graph.positions();

    for (const auto& corner : { corners.start, corners.peak, corners.sustainStart, corners.sustainEnd, corners.end })
        writePoint (out, corner);
}

void writeScope (Stream& out, const ui044::OutputScopeView& scope)
{
    const auto view = scope.getDisplay().getView();
    out.writeInt (view);

    if (view != 0)
    {
        out.writeInt64 (static_cast<juce::int64> (scope.getFrameCounter()));
        return;
    }

    const auto& frame = scope.getFrame();
    const auto count = scopeSampleCount (frame);
    out.writeInt64 (static_cast<juce::int64> (count));
    out.writeFloat (scope.getGain());

    for (size_t i = 0; i < count; ++i)
    {
        out.writeFloat (frame.left[i]);
        out.writeFloat (frame.right[i]);
    }
}

/** The kind's own values; false when the widget has no key. */
bool writeKindValues (Stream& out, juce::Component& component, const juce::String& ref)
{
    if (auto* selector = dynamic_cast<ui::ChoiceSelector*> (&component))
    {
        out.writeInt (static_cast<int> (selector->getControl()));
        out.writeString (selector->getText());
        return true;
    }
    if (auto* caption = dynamic_cast<ui044::MacroSourceCaption*> (&component))
    {
        out.writeString (caption->getName());
        return ! anyChildVisible (component);
    }
    if (auto* field = dynamic_cast<ui044::ParameterValue*> (&component))
    {
        out.writeString (field->displayText (field->shownValue()));
        return ! anyChildVisible (component);
    }
    if (auto* target = dynamic_cast<ui044::BinaryChoiceButton*> (&component))
    {
        out.writeString (filterTargetText (*target));
        return true;
    }
    if (auto* tab = dynamic_cast<ui::SegmentedTab*> (&component))
    {
        out.writeInt (tab->getSelectedIndex());
        for (const auto& name : tab->getNames())
            out.writeString (name);
        return true;
    }
    if (auto* lamp = dynamic_cast<ui::ActiveSwitch*> (&component))
    {
        out.writeBool (lamp->isOn());
        return true;
    }
    if (auto* envelope = dynamic_cast<ui044::EnvelopeGraph*> (&component))
    {
        writeEnvelope (out, *envelope);
        return true;
    }
    if (auto* lfo = dynamic_cast<ui044::LfoGraph*> (&component))
    {
        lfo->getTracePath().writePathToStream (out);
        out.writeInt (static_cast<int> (lfo->shape.timeGrid));
        out.writeInt (static_cast<int> (lfo->shape.valueGrid));
        return true;
    }
    if (auto* preview = dynamic_cast<ui044::OscillatorPreview*> (&component))
    {
        out.writeBool (preview->getSourceKind() == ui044::OscillatorPreview::wavetableSource);
        out.writeString (preview->getPreviewText());
        preview->getTracePath().writePathToStream (out);
        return true;
    }
    if (auto* scope = dynamic_cast<ui044::OutputScopeView*> (&component))
    {
        writeScope (out, *scope);
        return true;
    }
    if (auto* label = dynamic_cast<juce::Label*> (&component))
    {
        out.writeString (label->getText());
        return true;
    }
    if (auto* button = dynamic_cast<juce::Button*> (&component))
    {
        out.writeString (button->getButtonText());
        out.writeBool (button->getToggleState());
        if (ref == "BU-300")
            out.writeFloat (diceRollPhase (component));
        return true;
    }
    if (auto* key = dynamic_cast<ui::PianoKey*> (&component))
    {
        out.writeBool (key->isPressed());
        out.writeBool (key->isHeld());
        return true;
    }
    if (isPerformanceWheel (ref))
    {
        out.writeFloat (performanceWheelValue (component, ref));
        return true;
    }
    if (ref == "MTR-003" || ref == "MTR-004")
    {
        const auto* lit = component.getProperties().getVarPointer ("r73.meter.lit");
        if (lit == nullptr)
            return false;
        out.writeInt (static_cast<int> (*lit));
        return true;
    }
    return false;
}
} // namespace

std::optional<juce::MemoryBlock> nativeSkinContentKey (juce::Component& component, const juce::String& ref)
{
    Stream out (256);
    out.writeString (ref);
    out.writeInt (component.getWidth());
    out.writeInt (component.getHeight());
    out.writeBool (component.isEnabled());
    out.writeString (component.getProperties()["r73.sourceId"].toString());

    if (! writeKindValues (out, component, ref))
        return std::nullopt;

    return out.getMemoryBlock();
}
} // namespace vornith::skin::native

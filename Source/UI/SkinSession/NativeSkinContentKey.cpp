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
#include "UI/SkinSession/PerClassCache.h"

#include <algorithm>
#include <array>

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

/** Numbers gathered on the stack and handed to the stream a chunk at a
    time: a trace has hundreds of points, and a stream call per number cost
    more than all the rest of a tick's keys. */
class FloatChunks
{
public:
    explicit FloatChunks (Stream& stream) : out (stream) {}
    ~FloatChunks() { flush(); }

    void add (float value)
    {
        if (used == chunk.size())
            flush();
        chunk[used++] = value;
    }

private:
    void flush()
    {
        out.write (chunk.data(), used * sizeof (float));
        used = 0;
    }

    Stream& out;
    std::array<float, 256> chunk {};
    size_t used = 0;
};

/** A path's winding rule and elements, each element its type and then the
    points that type has, closed by a value no element type takes. */
void writePath (Stream& out, const juce::Path& path)
{
    using Type = juce::Path::Iterator::PathElementType;
    constexpr float endOfPath = -1.0f;
    FloatChunks values (out);
    values.add (path.isUsingNonZeroWinding() ? 1.0f : 0.0f);

    for (juce::Path::Iterator element (path); element.next();)
    {
        values.add (static_cast<float> (element.elementType));
        if (element.elementType == Type::closePath)
            continue;

        values.add (element.x1);
        values.add (element.y1);
        if (element.elementType == Type::quadraticTo || element.elementType == Type::cubicTo)
        {
            values.add (element.x2);
            values.add (element.y2);
        }
        if (element.elementType == Type::cubicTo)
        {
            values.add (element.x3);
            values.add (element.y3);
        }
    }
    values.add (endOfPath);
}

void writeEnvelope (Stream& out, const ui044::EnvelopeGraph& graph)
{
    writePath (out, graph.getTracePath());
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

    FloatChunks samples (out);
    for (size_t i = 0; i < count; ++i)
    {
        samples.add (frame.left[i]);
        samples.add (frame.right[i]);
    }
}

/** The classes a key is written for, in the order they are tried: a widget
    is of the first one its class derives from. */
enum class Kind
{
    selector, caption, field, filterTarget, tab, lamp, envelope, lfo, preview, scope, label, button, key, other
};

Kind kindOfClass (juce::Component& component)
{
    if (dynamic_cast<ui::ChoiceSelector*> (&component) != nullptr) return Kind::selector;
    if (dynamic_cast<ui044::MacroSourceCaption*> (&component) != nullptr) return Kind::caption;
    if (dynamic_cast<ui044::ParameterValue*> (&component) != nullptr) return Kind::field;
    if (dynamic_cast<ui044::BinaryChoiceButton*> (&component) != nullptr) return Kind::filterTarget;
    if (dynamic_cast<ui::SegmentedTab*> (&component) != nullptr) return Kind::tab;
    if (dynamic_cast<ui::ActiveSwitch*> (&component) != nullptr) return Kind::lamp;
    if (dynamic_cast<ui044::EnvelopeGraph*> (&component) != nullptr) return Kind::envelope;
    if (dynamic_cast<ui044::LfoGraph*> (&component) != nullptr) return Kind::lfo;
    if (dynamic_cast<ui044::OscillatorPreview*> (&component) != nullptr) return Kind::preview;
    if (dynamic_cast<ui044::OutputScopeView*> (&component) != nullptr) return Kind::scope;
    if (dynamic_cast<juce::Label*> (&component) != nullptr) return Kind::label;
    if (dynamic_cast<juce::Button*> (&component) != nullptr) return Kind::button;
    if (dynamic_cast<ui::PianoKey*> (&component) != nullptr) return Kind::key;
    return Kind::other;
}

/** The kind of the widget's class, found once per class: the casts that
    miss on the way to it cost more than all the rest of a key, and keys are
    written for every widget on every tick. */
Kind kindOf (juce::Component& component)
{
    thread_local PerClassCache<Kind> kinds;
    return kinds.get (component, [&component] { return kindOfClass (component); });
}

/** The kind's own values; false when the widget has no key. */
bool writeKindValues (Stream& out, juce::Component& component, const juce::String& ref)
{
    switch (kindOf (component))
    {
        case Kind::selector:
        {
            auto& selector = dynamic_cast<ui::ChoiceSelector&> (component);
            out.writeInt (static_cast<int> (selector.getControl()));
            out.writeString (selector.getText());
            return true;
        }
        case Kind::caption:
            out.writeString (dynamic_cast<ui044::MacroSourceCaption&> (component).getName());
            return ! anyChildVisible (component);
        case Kind::field:
        {
            auto& field = dynamic_cast<ui044::ParameterValue&> (component);
            out.writeString (field.displayText (field.shownValue()));
            return ! anyChildVisible (component);
        }
        case Kind::filterTarget:
            out.writeString (filterTargetText (dynamic_cast<ui044::BinaryChoiceButton&> (component)));
            return true;
        case Kind::tab:
        {
            auto& tab = dynamic_cast<ui::SegmentedTab&> (component);
            out.writeInt (tab.getSelectedIndex());
            for (const auto& name : tab.getNames())
                out.writeString (name);
            return true;
        }
        case Kind::lamp:
            out.writeBool (dynamic_cast<ui::ActiveSwitch&> (component).isOn());
            return true;
        case Kind::envelope:
            writeEnvelope (out, dynamic_cast<ui044::EnvelopeGraph&> (component));
            return true;
        case Kind::lfo:
        {
            auto& lfo = dynamic_cast<ui044::LfoGraph&> (component);
            writePath (out, lfo.getTracePath());
            out.writeInt (static_cast<int> (lfo.shape.timeGrid));
            out.writeInt (static_cast<int> (lfo.shape.valueGrid));
            return true;
        }
        case Kind::preview:
        {
            auto& preview = dynamic_cast<ui044::OscillatorPreview&> (component);
            out.writeBool (preview.getSourceKind() == ui044::OscillatorPreview::wavetableSource);
            out.writeString (preview.getPreviewText());
            writePath (out, preview.getTracePath());
            return true;
        }
        case Kind::scope:
            writeScope (out, dynamic_cast<ui044::OutputScopeView&> (component));
            return true;
        case Kind::label:
            out.writeString (dynamic_cast<juce::Label&> (component).getText());
            return true;
        case Kind::button:
        {
            auto& button = dynamic_cast<juce::Button&> (component);
            out.writeString (button.getButtonText());
            out.writeBool (button.getToggleState());
            if (ref == "BU-300")
                out.writeFloat (diceRollPhase (component));
            return true;
        }
        case Kind::key:
        {
            auto& key = dynamic_cast<ui::PianoKey&> (component);
            out.writeBool (key.isPressed());
            out.writeBool (key.isHeld());
            return true;
        }
        case Kind::other:
            break;
    }
    if (isPerformanceWheel (ref))
    {
        out.writeFloat (performanceWheelValue (component, ref));
        return true;
    }
    if (ref == "MTR-003" || ref == "MTR-004")
    {
        static const juce::Identifier meterLit ("r73.meter.lit");
        const auto* lit = component.getProperties().getVarPointer (meterLit);
        if (lit == nullptr)
            return false;
        out.writeInt (static_cast<int> (*lit));
        return true;
    }
    return false;
}
} // namespace

bool writeNativeSkinContentKey (juce::MemoryOutputStream& out, juce::Component& component, const juce::String& ref)
{
    // Made once: an identifier made from text looks it up in JUCE's shared
    // string pool, under its lock, and a key is written for every widget on
    // every tick.
    static const juce::Identifier sourceId ("r73.sourceId");
    out.reset();
    out.writeString (ref);
    out.writeInt (component.getWidth());
    out.writeInt (component.getHeight());
    out.writeBool (component.isEnabled());
    out.writeString (component.getProperties()[sourceId].toString());
    return writeKindValues (out, component, ref);
}

std::optional<juce::MemoryBlock> nativeSkinContentKey (juce::Component& component, const juce::String& ref)
{
    Stream out (256);
    if (! writeNativeSkinContentKey (out, component, ref))
        return std::nullopt;

    return out.getMemoryBlock();
}
} // namespace vornith::skin::native

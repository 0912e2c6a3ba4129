/*
 * Builds the synth page over a real processor without a window, measures the widgets stamped on
 * it, and paints it for the skin artwork. The constructor lays the page out, then fills one list
 * of measured widgets, first from the component tree and then from the page's table of painted
 * rows. That list steers the later steps: it says which rotaries to hide for a snapshot and which
 * areas to replace with a chrome-only picture. Its entries point into the live page, so they are
 * valid only as long as this object.
 */
#include "LiveMainPage.h"

#include "PhotographLook.h"

#include "Plugin/PluginProcessor.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"
#include "UI/SkinSession/NativeSkinCapturePass.h"

#include <set>

namespace quarmelo::skinart
{
// Owns the page and what it depends on. The environment is filled in before the page is
// constructed from it, and the page gets its bounds before it is refreshed from the model.
struct LiveMainPage::Instrument
{
    Instrument()
    {
        environment.model = &processor;
        environment.parameters = &processor.getParameterTree();
        environment.lookAndFeel = &look;
        environment.matrix = &processor;

        page = std::make_unique<vornith::ui::r73::MainPage> (environment);
        // The wiring an editor gives the page, so nothing shows switched off.
        page->onOneNoteAction = [] (const juce::String&, juce::Component*) {};
        page->onArpeggiatorSetting = [] (const juce::String&, int) {};
        page->onPresetAction = [] (const juce::String&, juce::Component*) {};
        page->onLfoShapeMenu = [] (int, juce::Component*) {};
        page->onLfoEditStarting = [] { return true; };
        page->onLfoShapeEdited = [] (int, const vornith::dsp::mod::EditableShape&) {};
        page->onPitchWheel = [] (float) {};
        page->onModWheel = [] (float) {};
        page->setBounds (0, 0, pageWidth, pageHeight);
        page->setVisible (true);
        page->refreshFromModel();
    }

    // Declaration order matters: members are destroyed in reverse, so the page goes first, while
    // the processor, look and environment it was built on still exist.
    VornithAudioProcessor processor;
    PhotographLook look;
    vornith::ui::ControlEnvironment environment;
    std::unique_ptr<vornith::ui::r73::MainPage> page;
};

namespace
{
// Checks the visible flags from the component up to, but not including, the root. JUCE's own
// isShowing would not do here, since it also requires a window on the desktop, which this page is
// never given.
bool isShowingWithin (const juce::Component& component, const juce::Component& root)
{
    for (auto* c = &component; c != nullptr && c != &root; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

bool isDisplay (juce::Component& component)
{
    return dynamic_cast<vornith::ui044::EnvelopeGraph*> (&component) != nullptr
        || dynamic_cast<vornith::ui044::LfoGraph*> (&component) != nullptr
        || dynamic_cast<vornith::ui044::OscillatorPreview*> (&component) != nullptr
        || dynamic_cast<vornith::ui044::OutputScopeView*> (&component) != nullptr;
}

// Tests from specific to general. A slider that is not rotary falls through to the later tests
// rather than being returned as a rotary.
WidgetKind kindOf (juce::Component& component)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&component))
        if (slider->isRotary())
            return WidgetKind::rotary;
    if (dynamic_cast<vornith::ui::PianoKey*> (&component) != nullptr)
        return WidgetKind::key;
    return isDisplay (component) ? WidgetKind::display : WidgetKind::other;
}

/** Whether the skin session captures the widget and paints ink of its own
    for it: its patch then carries the widget's content. Keys count as
    pictured by the skin's keyboard, as in the built-in skins. */
bool sessionRepaintsContent (juce::Component& component, const juce::String& ref)
{
    vornith::skin::native::NativeSkinCapturePass::Target target;
    target.component = &component;
    return vornith::skin::native::NativeSkinCapturePass::shouldCapture (target, true)
           && sessionPaintsContentInk (component, ref);
}

/** The ref a stamped widget is recorded under. The One Note header carries
    a source id but no ref of its own; the skin session routes it under the
    ref it gives the header it measures. Left out, the picture would show a
    header that no click reaches. */
juce::String refOf (const juce::Component& component)
{
    // A ref of the widget's own takes precedence; the fallback applies only when it is empty and
    // the source id is the header's.
    const auto ref = component.getProperties()["r73.sourceRef"].toString();
    if (ref.isEmpty() && component.getProperties()["r73.sourceId"].toString() == "r73-one-note-header")
        return "R73-ONE-NOTE-HEADER";
    return ref;
}

// Adds a parent before its children and descends into unstamped and hidden components too, so a
// stamped widget is found at any depth. Filtering is left to measure.
void collect (juce::Component& component, std::vector<juce::Component*>& found)
{
    for (auto* child : component.getChildren())
    {
        if (child->getProperties().contains ("r73.sourceId"))
            found.push_back (child);
        collect (*child, found);
    }
}
} // namespace

// The order is fixed: findRepaintedContent walks the list that measure fills.
LiveMainPage::LiveMainPage()
    : instrument (std::make_unique<Instrument>())
{
    measure();
    findRepaintedContent();
}

// Defined here because Instrument is incomplete in the header, and unique_ptr needs the complete
// type to delete it.
LiveMainPage::~LiveMainPage() = default;

juce::Component& LiveMainPage::page()
{
    return *instrument->page;
}

juce::AudioProcessorValueTreeState& LiveMainPage::parameters()
{
    return instrument->processor.getParameterTree();
}

// Two passes share the sets of ids and refs, so a live widget takes precedence over a painted row
// with the same id or ref.
void LiveMainPage::measure()
{
    auto& root = page();
    std::vector<juce::Component*> stamped;
    collect (root, stamped);

    std::set<juce::String> sourceIds, refs;
    for (auto* component : stamped)
    {
        MeasuredWidget widget;
        widget.sourceId = component->getProperties()["r73.sourceId"].toString();
        widget.ref = refOf (*component);
        // Converts from the widget's own coordinates to the page's, however deeply it is nested.
        widget.frame = root.getLocalArea (component, component->getLocalBounds());
        widget.kind = kindOf (*component);
        widget.component = component;

        // Drops widgets that lack an id, ref or area, are hidden, reach past the page's edge, or
        // repeat an id or ref. The sets are filled only after this test, so a hidden widget does
        // not block a later visible one with the same id.
        if (widget.sourceId.isEmpty() || widget.ref.isEmpty() || widget.frame.isEmpty()
            || ! isShowingWithin (*component, root) || ! root.getLocalBounds().contains (widget.frame)
            || sourceIds.count (widget.sourceId) > 0 || refs.count (widget.ref) > 0)
            continue;

        // The component id counts as a parameter id only if the processor's tree knows it;
        // otherwise the list stays empty.
        if (instrument->processor.getParameterTree().getParameter (component->getComponentID()) != nullptr)
            widget.parameterIds.add (component->getComponentID());
        if (auto* slider = dynamic_cast<juce::Slider*> (component))
        {
            const auto rotary = slider->getRotaryParameters();
            widget.startAngle = rotary.startAngleRadians;
            widget.endAngle = rotary.endAngleRadians;
        }

        sourceIds.insert (widget.sourceId);
        refs.insert (widget.ref);
        measured.push_back (widget);
    }

    // These rows have no component behind them, so their pointer stays null and the visibility
    // test of the first pass is missing here.
    for (const auto& row : vornith::ui::r73::geometry::paint)
    {
        MeasuredWidget widget;
        widget.sourceId = juce::String::fromUTF8 (row.sourceId);
        widget.ref = juce::String::fromUTF8 (row.sourceRef);
        widget.frame = { row.frame.x, row.frame.y, row.frame.w, row.frame.h };
        widget.kind = WidgetKind::painted;
        widget.paintedPanel = row.shape == vornith::ui::r73::geometry::panelShape;
        widget.fill = juce::Colour (row.fill);
        if (widget.sourceId.isEmpty() || widget.ref.isEmpty() || widget.frame.isEmpty()
            || ! root.getLocalBounds().contains (widget.frame) || sourceIds.count (widget.sourceId) > 0
            || refs.count (widget.ref) > 0)
            continue;
        sourceIds.insert (widget.sourceId);
        refs.insert (widget.ref);
        measured.push_back (widget);
    }
}

// The null test comes first because painted rows have no component to ask about.
void LiveMainPage::findRepaintedContent()
{
    for (auto& widget : measured)
        widget.contentRepainted = widget.component != nullptr && sessionRepaintsContent (*widget.component, widget.ref);
}

// Takes two snapshots, one with content and one without, and copies the second into the first
// wherever the session repaints the content.
juce::Image LiveMainPage::paintWithoutRotaries (float pixelsPerUnit)
{
    auto image = snapshotWithoutRotaries (pixelsPerUnit);

    // The page's widgets share this look, so the switch affects the whole snapshot and must be
    // turned back on for later paintings.
    instrument->look.setContentShown (false);
    const auto chrome = snapshotWithoutRotaries (pixelsPerUnit);
    instrument->look.setContentShown (true);

    // Each repainted widget's pixels are replaced, not blended over, by its
    // chrome-only picture.
    juce::Graphics g (image);
    for (const auto& widget : measured)
        if (widget.contentRepainted)
        {
            // Rounds outwards to whole pixels: at 1.5 pixels per unit, a frame from x = 3 to 8
            // spans 4.5 to 12 and becomes 4 to 12.
            const auto area = (widget.frame.toFloat() * pixelsPerUnit).getSmallestIntegerContainer();
            image.clear (area);
            juce::Graphics::ScopedSaveState state (g);
            // The whole chrome picture is drawn at the origin; this clip limits it to the one
            // widget.
            g.reduceClipRegion (area);
            g.drawImageAt (chrome, 0, 0);
        }
    return image;
}

// Hides the rotaries for the snapshot and shows again just those it hid, so one that was already
// invisible stays so. Rotary entries come only from live components, which is why the pointer is
// used without a null test.
juce::Image LiveMainPage::snapshotWithoutRotaries (float pixelsPerUnit)
{
    std::vector<juce::Component*> hidden;
    for (const auto& widget : measured)
        if (widget.kind == WidgetKind::rotary)
            if (widget.component->isVisible())
            {
                widget.component->setVisible (false);
                hidden.push_back (widget.component);
            }

    auto image = page().createComponentSnapshot (page().getLocalBounds(), true, pixelsPerUnit);

    for (auto* component : hidden)
        component->setVisible (true);
    return image;
}

juce::Rectangle<int> LiveMainPage::settingsMenuSource() const
{
    // The menu has no lookup of its own: its panel is taken to be the parent of the widget with
    // this ref. Moving that widget into another parent would change the rectangle reported here
    // and in settingsMenuOnPage.
    auto* button = instrument->page->findSourceRef ("BU-304");
    if (button == nullptr || button->getParentComponent() == nullptr)
        return {};
    return button->getParentComponent()->getLocalBounds();
}

juce::Rectangle<int> LiveMainPage::settingsMenuOnPage() const
{
    auto* button = instrument->page->findSourceRef ("BU-304");
    if (button == nullptr || button->getParentComponent() == nullptr)
        return {};
    auto* panel = button->getParentComponent();
    return instrument->page->getLocalArea (panel, panel->getLocalBounds());
}
} // namespace quarmelo::skinart

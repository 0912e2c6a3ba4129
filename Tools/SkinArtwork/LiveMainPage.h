#pragma once

// The instrument's synth page as a musician first sees it: built over the real
// processor's parameter tree with the editor's look and embedded fonts, laid
// out at its design size, and measured widget by widget through the source
// ids and refs the page stamps on them. The skins are photographed from it,
// and their projections record exactly these frames.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace quarmelo::skinart
{
/** The design size the page is laid out at. */
constexpr int pageWidth = 1536;
constexpr int pageHeight = 872;

enum class WidgetKind
{
    rotary,
    display,
    key,
    other,
    /** A panel, text or line the page draws itself: no widget behind it. */
    painted
};

/** One stamped widget of the live page, as measured. */
struct MeasuredWidget
{
    juce::String sourceId;
    juce::String ref;
    /** In page coordinates. */
    juce::Rectangle<int> frame;
    WidgetKind kind = WidgetKind::other;
    /** The host parameter the widget edits, when it edits one. */
    juce::StringArray parameterIds;
    /** Rotaries: the sweep from value 0 to value 1, radians clockwise from
        twelve o'clock. */
    float startAngle = 0.0f;
    float endAngle = 0.0f;
    /** Painted rows: a filled panel (not a text or a line), and its fill. */
    bool paintedPanel = false;
    juce::Colour fill;
    /** The skin session paints this widget's content over the picture at
        run time, so the picture shows its chrome only. */
    bool contentRepainted = false;
    juce::Component* component = nullptr;
};

class LiveMainPage
{
public:
    LiveMainPage();
    ~LiveMainPage();

    /** Every showing widget stamped with a source id and ref, in the page's
        child order (depth first), then every panel, text and line the page
        paints itself; the first of any repeated id or ref. */
    const std::vector<MeasuredWidget>& widgets() const { return measured; }

    /** The page painted at `pixelsPerUnit` (2 x the generation scale), its
        rotaries left out (the artwork draws those itself) and the widgets
        whose content the skin session repaints in their chrome only. */
    juce::Image paintWithoutRotaries (float pixelsPerUnit);

    /** The settings menu's panel: its own bounds (origin 0, 0) and where it
        lies on the page; empty when the page shows no settings menu. */
    juce::Rectangle<int> settingsMenuSource() const;
    juce::Rectangle<int> settingsMenuOnPage() const;

    /** The page itself, to measure further nodes. */
    juce::Component& page();

    /** The parameters the page shows. */
    juce::AudioProcessorValueTreeState& parameters();

private:
    struct Instrument;
    std::unique_ptr<Instrument> instrument;
    std::vector<MeasuredWidget> measured;

    void measure();
    void findRepaintedContent();
    juce::Image snapshotWithoutRotaries (float pixelsPerUnit);
};
} // namespace quarmelo::skinart

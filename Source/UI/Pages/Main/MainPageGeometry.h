#pragma once

// The synth page's layout: every control, button, panel, caption and key it
// shows, as constant rows in the page's 1536 x 872 design space (origin top
// left, y downwards). The page is built from these rows and skin packages
// find its live components by the two ids each row carries, so the rows are
// the design's own data: copied exactly, never computed.

#include <array>
#include <cstdint>

namespace vornith::ui::r73::geometry
{
/** x, y, w, h in design units; used unchanged as bounds within the page. */
struct Frame
{
    std::int32_t x;
    std::int32_t y;
    std::int32_t w;
    std::int32_t h;
};

/** What a control row builds for each of its slots. */
enum WidgetKind : std::int32_t
{
    rotaryKnob = 0,    ///< ParameterRotary
    choiceSelector = 1,
    segmentedTab = 2,
    onOffSwitch = 3,
    valueField = 4,    ///< ui044::ParameterValue
    filterTarget = 5,  ///< ui044::BinaryChoiceButton
};

/** Which rule picks the visible slot of a control row. */
enum BankKind : std::int32_t
{
    singleControl = 0,
    oscillatorSource = 1, ///< type menu, wavetable menu or one-shot file button
    envelopeBank = 2,     ///< the six envelopes
    lfoBank = 3,          ///< the three LFOs
    glideBank = 4,        ///< voice glide or the glide of oscillator 1..3
};

/** An unused slot of `ControlRow::controls`: one past the last control. */
inline constexpr std::uint16_t noControl = 506;

/** One place on the page showing one control, or one of a small bank. */
struct ControlRow
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    std::int32_t widgetKind;
    std::int32_t bankKind;
    std::int32_t oscIndex;                   ///< oscillator 0..2 of a source row, else 0
    std::array<std::uint16_t, 6> controls;   ///< slots from `count` on hold noControl
    std::int32_t count;                      ///< 1..6
    const char* label;                       ///< a value field's caption, else empty
};

/** A navigation or special row: a button, display or component placed by the page. */
struct Node
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    const char* text;                        ///< UTF-8
    const char* role;                        ///< may be empty
};

/** Shapes of paint rows; any other value is a line from the frame's top-left
    to its bottom-right corner. */
enum PaintShape : std::int32_t
{
    panelShape = 0,
    textShape = 1,
};

/** A panel, text or line the page draws itself, in row order. */
struct PaintSpec
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    std::int32_t shape;
    const char* text;                        ///< UTF-8 text of a text row
    float size;                              ///< font height of a text row
    std::uint8_t centred;                    ///< 1 centred, 0 left-aligned
    std::uint32_t fill;                      ///< ARGB panel fill
    std::uint32_t stroke;                    ///< ARGB outline, text or line colour
    float radius;                            ///< panel corner radius
    float width;                             ///< outline width (0 none) or line thickness
};

/** One on-screen key. */
struct KeySpec
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    std::int32_t note;                       ///< MIDI note
    std::int32_t black;                      ///< 1 black key, 0 white key
};

/** The page's design size. */
inline constexpr int pageWidth = 1536;
inline constexpr int pageHeight = 872;

/** The control rows, in the order the page builds them. */
extern const std::array<ControlRow, 73> controls;
/** The panels, texts and lines, drawn in row order. */
extern const std::array<PaintSpec, 79> paint;
/** Text buttons whose role is a screen id (or "ART-004": the glide settings). */
extern const std::array<Node, 9> navigation;
/** Rows dispatched on their element code (and role). */
extern const std::array<Node, 31> special;
/** The 29 white keys in rising order, then the 20 black keys in rising order. */
extern const std::array<KeySpec, 49> keys;
/** The LFO destination selectors: one place showing the selected LFO's
    destination. */
extern const ControlRow destinationSpec;
} // namespace vornith::ui::r73::geometry

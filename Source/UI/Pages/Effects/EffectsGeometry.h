#pragma once

// The pedal board's layout: its bound controls, the panels, captions and lines
// it paints, the synth-page rail components it re-identifies, the pedal
// lights, titles and page tabs, as constant rows in the 1536 x 872 design
// space. Effects skin packages find the live components by the two ids each
// row carries, so the rows are the design's own data: copied exactly, never
// computed.
//
// A row with a module slot (an effect id 0..4) is given in page coordinates
// of that module's place in `defaultOrder`; slot -1 is the page itself.

#include "UI/Pages/Main/MainPageGeometry.h"

#include <array>
#include <cstdint>

namespace vornith::ui::r73::effectsGeometry
{
/** x, y, w, h in design units, as on the synth page the rail comes from. */
using Frame = geometry::Frame;

/** What a control row builds. */
enum WidgetKind : std::int32_t
{
    rotaryKnob = 0,
    choiceSelector = 1,
    segmentedTab = 2,
    activeSwitch = 3,
};

/** What a paint row draws. */
enum PaintKind : std::int32_t
{
    roundedPanel = 0,
    engravedText = 1,
    line = 2,
};

/** The page itself, as a row's slot. */
inline constexpr std::int32_t pageSlot = -1;

/** One bound control on a pedal. */
struct ControlRow
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    const char* expectedId;    ///< must equal preview::controlIds[control]
    std::uint16_t control;
    std::int32_t widgetKind;
    std::int32_t slot;
    std::int32_t fluxOnly;     ///< 1: enabled only while the first modulation type is chosen
};

/** A panel, text or line, drawn in row order by the page or a module. */
struct PaintRow
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    std::int32_t kind;
    const char* text;          ///< empty unless an engraved text
    float textSize;
    std::uint32_t fill;        ///< ARGB
    std::uint32_t stroke;      ///< ARGB outline, text or line colour
    float radius;
    float strokeWidth;
    std::int32_t slot;
};

/** A rail component of the embedded synth page, under the board's own ids. */
struct RailAlias
{
    const char* sourceId;      ///< the board's id
    const char* sourceRef;
    Frame frame;               ///< where it shows on the board
    const char* mainSourceId;  ///< the synth page's id of the same component
};

/** A pedal's active light and the switch it shows. */
struct IndicatorRow
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    std::uint16_t control;
    std::int32_t slot;
};

/** A pedal's title button. */
struct TitleRow
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    const char* text;
    const char* secondText;    ///< carried by the design, never shown
    std::int32_t slot;
};

/** A page tab and the screen id it asks for. */
struct NavigationRow
{
    const char* sourceId;
    const char* sourceRef;
    Frame frame;
    const char* text;
    const char* screenId;
    std::int32_t slot;
};

inline constexpr int pageWidth = geometry::pageWidth;
inline constexpr int pageHeight = geometry::pageHeight;

/** Where the module at rack position p sits: (moduleX + moduleStep p, moduleY). */
inline constexpr int moduleX = 128;
inline constexpr int moduleY = 129;
inline constexpr int moduleStep = 260;
inline constexpr int moduleWidth = 240;
inline constexpr int moduleHeight = 333;

extern const std::array<ControlRow, 36> controls;
extern const std::array<PaintRow, 46> paint;
extern const std::array<RailAlias, 76> railAliases;
extern const std::array<IndicatorRow, 5> indicators;
extern const std::array<TitleRow, 5> titles;
extern const std::array<NavigationRow, 3> navigation;
/** The module order (position to effect id) the rows are drawn in:
    saturation, lo-fi, modulation, delay, reverb. */
extern const std::array<std::int32_t, 5> defaultOrder;

/** The module-local frame of a row drawn at its slot's default place; a page
    row (slot -1) keeps its frame. */
Frame moduleLocal (Frame pageFrame, std::int32_t slot) noexcept;
} // namespace vornith::ui::r73::effectsGeometry

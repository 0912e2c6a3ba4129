#pragma once

#include <array>

namespace vornith::skin::r25::routetables
{
/** A rendered surface whose live counterpart is a fixed component of the artboard. */
struct FixedComponent
{
    const char* ref;
    const char* componentId;
};

inline constexpr std::array<FixedComponent, 18> fixedComponents {{
    { "BU-005", "preset.previous" },
    { "BU-006", "preset.next" },
    { "BU-007", "preset.save" },
    { "BU-008", "plugin.menu" },
    { "VAL-001", "preset.display" },
    { "BU-009", "mod.matrix" },
    { "BU-010", "envelope.expand" },
    { "BU-011", "lfo.expand" },
    { "BU-012", "lfo.save" },
    { "MENU-038", "lfo.presets" },
    { "MENU-159", "envelope.source" },
    { "DSP-003", "osc1.source.preview" },
    { "DSP-004", "osc2.source.preview" },
    { "DSP-005", "osc3.source.preview" },
    { "DSP-009", "output.scope" },
    { "DSP-011", "lfo.curve" },
    { "DSP-016", "envelope.upper.curve" },
    { "DSP-017", "envelope.lower.curve" },
}};

/** What in the live editor provides a surface's state, by ref. */
struct StateProvider
{
    const char* ref;
    const char* text;
};

// The texts are read by the people who render skin art and compared byte
// for byte with earlier exports, so they stay exactly as first published.
inline constexpr const char* previewProvider =
    "OscillatorPreview::refresh/paint: analog type or WavetableBank table/frame; width changes from208 to128 in wavetable mode";
inline constexpr const char* lfoProvider =
    "LfoPanel selectedBank; editableLfoShapes[bank] plus lfoN.shape/lfoN.shape.editable; revision-checked native handlers";

inline constexpr std::array<StateProvider, 11> stateProviders {{
    { "DSP-003", previewProvider },
    { "DSP-004", previewProvider },
    { "DSP-005", previewProvider },
    { "DSP-009", "VornithAudioProcessor::consumeOutputScopeSnapshot: final stereo output after effects/master/guard" },
    { "DSP-011", lfoProvider },
    { "MENU-038", lfoProvider },
    { "BU-012", lfoProvider },
    { "DSP-016", "EnvelopePanel::upperBank: AMP or selected filter source; EnvelopeGraph::banks and audio preview evaluator" },
    { "DSP-017", "EnvelopePanel::lowerBank: ENV1 or ENV2; source label FILTER A / FILTER B is stale" },
    { "MENU-159", "EnvelopePanel::decodedSource/writeSource: selected filter A/B/C; Filter B Link A compatibility adapter retained" },
    { "VAL-001", "PresetManager current preset identity and edited state" },
}};

/** The envelope and LFO tab rows whose cells are surfaces of their own. */
struct BankRow
{
    const char* componentId;
    int cells;
};

inline constexpr std::array<BankRow, 4> bankRows {{
    { "envelope.family", 2 },
    { "envelope.target", 3 },
    { "envelope.utility.bank", 2 },
    { "lfo.bank", 3 },
}};

/** The six controls shown or enabled only in some states, with their places
    on the alternative artboard layout. */
struct ConditionalControl
{
    const char* parameterId;
    int x, y, w, h;
};

inline constexpr std::array<ConditionalControl, 6> conditionalControls {{
    { "osc1.glide", 796, 234, 28, 28 },
    { "osc2.glide", 834, 234, 28, 28 },
    { "osc3.glide", 872, 234, 28, 28 },
    { "osc1.wavetable.position", 216, 184, 72, 28 },
    { "osc2.wavetable.position", 456, 184, 72, 28 },
    { "osc3.wavetable.position", 696, 184, 72, 28 },
}};

inline constexpr std::array<const char*, 6> conditionalRefs { "KN-209", "KN-210", "KN-211", "VAL-039", "VAL-040", "VAL-041" };

inline constexpr const char* r26Schema = "quarmelo-r26-surface-inventory/v1";
inline constexpr int r26SurfaceCount = 203;
inline constexpr int r25SurfaceCount = 198;

inline constexpr const char* unboundDelayMenuRef = "MENU-016";
inline constexpr const char* presetGlassRef = "DSP-001";
} // namespace vornith::skin::r25::routetables

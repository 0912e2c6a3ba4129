/*
 * Holds the plug-in's parameters as one compile-time constant array and the lookups that read it
 * by id. The shared ranges feed the row makers, which turn every entry into a full record, and the
 * array is sized by parameterCount, so a row too many fails to compile. Both forms of parameter()
 * hand back a reference into the array; the one-id form goes through rowOf, the two-part form
 * searches on its own. The default helpers at the end build on the one-id form and read the
 * stored-state column, not the host's. Lookups are consteval, so ids are resolved while compiling
 * and no search happens at run time.
 */
#pragma once

#include "Parameters/Parameter.h"
#include "Parameters/ParameterCount.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vornith::parameters
{

//==============================================================================
// Ranges several parameters share.
inline constexpr Bounds unitInterval { 0.0f, 1.0f };
// Values in this range are percentages as they stand, not fractions, and nothing in the row
// rescales them. That matters between the filters: filter.resonance and filter2.resonance run over
// unitInterval, but filter3.resonance uses this range, so 0.5 is half of the range for the first
// two and only half a percent for the third. Many rows share the constant, so narrowing it reaches
// far. With a maximum of 50, the middle of a linear knob would mean 25 instead of 50, and a stored
// 75 would no longer pass Bounds::contains. Steps differ by row: 0.1 for many, 0 for the wavetable
// positions.
inline constexpr Bounds percent { 0.0f, 100.0f };
// Zero lies in the middle of this range and is the default of the rows that use it: the oscillator
// pans, sat.tone and the matrix depths. A default of 0 therefore means half of a linear knob's
// travel, not its low end. defaultFractionOf does not suit these rows, since it divides by the
// maximum alone: for osc1.pan it gives 0 / 100 = 0, where the travel is (0 + 100) / 200 = 0.5. The
// filter envelope amounts have the same limits but take them from envelopeAmountPercent in
// Parameter.h, so a change here does not reach them.
inline constexpr Bounds bipolarPercent { -100.0f, 100.0f };
// The three filters share these limits but not the knob curve. filter.frequency is a linear curve
// with a skew of 0.25, while filter2.frequency and filter3.frequency use logHz, so equal knob
// positions on them need not give equal frequencies. On the logarithmic curve the middle is the
// geometric mean, the square root of 20 * 20000, or about 632 Hz, and the whole travel covers a
// ratio of 1000, just under ten octaves. The minimum has to stay above zero for that curve,
// because a range starting at 0 Hz has no finite number of octaves.
inline constexpr Bounds audibleHz { 20.0f, 20000.0f };
// The range is lopsided: 12 dB below zero and 36 dB above, 48 dB in all. The default of 0 dB
// therefore sits at (0 + 12) / 48 = 0.25 of a linear knob's travel, not at its middle. Filter 1
// and filter 2 share it, though only filter 1's row gives the host a step of 0.01; filter 2 is
// continuous in both columns. Filter C's drive writes its own 0 to 12 range in its row, so a
// change here leaves that filter as it is, and a value such as -6 is legal for the first two but
// not for Filter C.
inline constexpr Bounds filterDriveDb { -12.0f, 36.0f };
// One octave down to one octave up, used by the three oscillator semitone rows. Those rows are
// made with number() and a step of 0, not with integer(), so the value is continuous: 0.5, a
// quarter tone, is as legal as 1, and code that reads the value must not assume a whole number.
// Whole octaves and fine tuning are separate parameters with limits of their own, written in their
// rows as -2 to 2 and -50 to 50, so widening this range does not change them.
inline constexpr Bounds semitones { -12.0f, 12.0f };
// These are linear gain factors, not decibels. The upper end is 10 to the power 2 / 20, or
// 1.2589254, and the lower end is a gain of 0, which has no finite decibel value, so code that
// converts to decibels must treat it apart. Unity gain lies at 1 / 1.2589254, about 0.794 of the
// range. The stored defaults are gains too: 0.71320194 for oscillator 1 is about -2.94 dB, and
// 0.55471259 for the other two is about -5.12 dB. master.output does not use this range; it stops
// at 1.
inline constexpr Bounds rowLevelGain { 0.0f, 1.2589254f }; // up to +2 dB
// Signed bend of an envelope stage, with 0 as both the middle and the default in every row that
// uses it. Each of the six envelopes, amp, filter, filter2, filter3, aux and aux2, has three such
// rows, for attack, decay and release; sustain is a level and has none. The step is 0, so
// intermediate values such as 0.123 are not tied to a grid. Bounds::contains includes both ends,
// so exactly -1 and exactly 1 are legal and code using the value has to cope with them. A NaN
// fails both comparisons and counts as outside.
inline constexpr Bounds curvature { -1.0f, 1.0f };
// The three LFO rate rows pair this range with a centre of 2 Hz. An unskewed linear knob would
// have its middle at (0.02 + 20) / 2 = 10.01 Hz and squeeze the slow rates into a small part of
// the travel; the centre gives half of the knob to rates below 2 Hz. That centre must stay
// strictly between the two limits, since no skew can move an end point to the middle. The minimum
// is above zero, so a cycle has a finite length: 50 seconds at 0.02 Hz and 50 milliseconds at 20
// Hz. The mod and arpeggiator rates have ranges of their own.
inline constexpr Bounds lfoRateHz { 0.02f, 20.0f };
inline constexpr Bounds phaseDegrees { 0.0f, 360.0f };
// The floor of 15 keeps the delay drift rate and the lo-fi rate from ever being set to zero;
// engine.drift.rate, by contrast, uses the plain percent range and can reach 0. Because the range
// does not start at 0, a value divided by the maximum is not its place on the knob. The delay's
// default of 60 lies at (60 - 15) / 85, about 0.53 of the travel, where defaultFractionOf would
// give 0.6. The lo-fi default of 80 lies at about 0.76. Lowering the floor would move the meaning
// of every knob position short of the top.
inline constexpr Bounds driftRatePercent { 15.0f, 100.0f };
// The 128 MIDI note numbers, used through integer(), so the step is 1. It serves the key-tracking
// centre, which defaults to 60, and the lowest and highest key of each oscillator, whose defaults
// of 0 and 127 cover the whole keyboard. Each row is checked on its own, and the table has no rule
// between rows: a low key of 100 together with a high key of 20 satisfies both ranges, so code
// that reads a pair has to decide what a reversed one means. The macro controller rows do not use
// it, as they run from -1 to 119.
inline constexpr Bounds midiNotes { 0.0f, 127.0f };

/** The name of a parameter whose host name is its id. */
inline constexpr std::string_view byId {};

//==============================================================================
/** Every host parameter, in host order. A parameter's row is one number
    everywhere: host parameter index, control number, row of every table derived
    from this one and position in the stored state. The ids are stored in host
    projects and preset files and the rows are positions in stored states, so
    neither an id nor the order ever changes; new parameters go at the end.

    A row reads: maker (id, host name, version hint, range or labels, [step,]
    [centre or skew,] default), then what the host does differently. */
inline constexpr std::array<Parameter, parameterCount> table {
    choice ("osc1.type", "OSC 1 Type", 1, labels::waveform, 1), // 0
    integer ("osc1.octave", "OSC 1 Octave", 1, { -2.0f, 2.0f }, 0), // 1
    number ("osc1.semitone", "OSC 1 Semitone", 1, semitones, 0.0f, 0.0f), // 2
    number ("osc1.fine", "OSC 1 Fine", 1, { -50.0f, 50.0f }, 0.01f, -7.0f), // 3
    number ("osc1.pan", "OSC 1 Pan", 1, bipolarPercent, 0.0f, 0.0f).withHostStep (0.01f), // 4
    integer ("osc1.voices", "OSC 1 Voices", 1, { 1.0f, 8.0f }, 1), // 5
    number ("osc1.unison", "OSC 1 Unison", 1, percent, 0.0f, 0.0f).withHostStep (0.01f), // 6
    number ("osc1.spread", "OSC 1 Spread", 1, { 0.0f, 50.0f }, 0.0f, 0.0f).withHostStep (0.01f), // 7
    number ("osc1.level", "OSC 1 Level", 1, rowLevelGain, 0.0f, 0.71320194f), // 8
    choice ("osc2.type", "OSC 2 Type", 1, labels::waveform, 2), // 9
    integer ("osc2.octave", "OSC 2 Octave", 1, { -2.0f, 2.0f }, 0), // 10
    number ("osc2.semitone", "OSC 2 Semitone", 1, semitones, 0.0f, 0.0f), // 11
    number ("osc2.fine", "OSC 2 Fine", 1, { -50.0f, 50.0f }, 0.01f, 0.0f), // 12
    number ("osc2.pan", "OSC 2 Pan", 1, bipolarPercent, 0.0f, 0.0f).withHostStep (0.01f), // 13
    integer ("osc2.voices", "OSC 2 Voices", 1, { 1.0f, 8.0f }, 1), // 14
    number ("osc2.unison", "OSC 2 Unison", 1, percent, 0.0f, 0.0f).withHostStep (0.01f), // 15
    number ("osc2.spread", "OSC 2 Spread", 1, { 0.0f, 50.0f }, 0.0f, 0.0f).withHostStep (0.01f), // 16
    number ("osc2.level", "OSC 2 Level", 1, rowLevelGain, 0.0f, 0.55471259f), // 17
    choice ("osc3.type", "OSC 3 Type", 1, labels::waveform, 0), // 18
    integer ("osc3.octave", "OSC 3 Octave", 1, { -2.0f, 2.0f }, 0), // 19
    number ("osc3.semitone", "OSC 3 Semitone", 1, semitones, 0.0f, 0.0f), // 20
    number ("osc3.fine", "OSC 3 Fine", 1, { -50.0f, 50.0f }, 0.01f, 7.0f), // 21
    number ("osc3.pan", "OSC 3 Pan", 1, bipolarPercent, 0.0f, 0.0f).withHostStep (0.01f), // 22
    integer ("osc3.voices", "OSC 3 Voices", 1, { 1.0f, 8.0f }, 1), // 23
    number ("osc3.unison", "OSC 3 Unison", 1, percent, 0.0f, 0.0f).withHostStep (0.01f), // 24
    number ("osc3.spread", "OSC 3 Spread", 1, { 0.0f, 50.0f }, 0.0f, 0.0f).withHostStep (0.01f), // 25
    number ("osc3.level", "OSC 3 Level", 1, rowLevelGain, 0.0f, 0.55471259f), // 26
    number ("engine.drift", "Oscillator Drift", 1, unitInterval, 0.0f, 0.0f), // 27
    // A host starts the filter at 1300 Hz; a stored state without the value
    // has always been filled with 1000 Hz.
    skewed ("filter.frequency", "Filter Frequency", 1, audibleHz, 0.25f, 1000.0f).withHostDefault (1300.0f), // 28
    number ("filter.resonance", "Filter Resonance", 1, unitInterval, 0.0f, 0.0f), // 29
    number ("filter.drive", "Filter Drive", 1, filterDriveDb, 0.0f, 0.0f).withHostStep (0.01f), // 30
    envelopeTime ("amp.attack", "Amp Attack", 1, 0.01f), // 31
    envelopeTime ("amp.decay", "Amp Decay", 1, 0.02f), // 32
    number ("amp.sustain", "Amp Sustain", 1, unitInterval, 0.0f, 0.7f), // 33
    envelopeTime ("amp.release", "Amp Release", 1, 0.03f), // 34
    envelopeTime ("filter.env.attack", "Filter Env Attack", 1, 0.01f), // 35
    envelopeTime ("filter.env.decay", "Filter Env Decay", 1, 0.2f), // 36
    number ("filter.env.sustain", "Filter Env Sustain", 1, unitInterval, 0.0f, 0.0f), // 37
    envelopeTime ("filter.env.release", "Filter Env Release", 1, 0.2f), // 38
    centred ("delay.time", "Delay Time", 1, { 20.0f, 2000.0f }, 0.1f, 375.0f, 375.0f), // 39
    number ("delay.feedback", "Delay Feedback", 1, { 0.0f, 90.0f }, 0.1f, 35.0f), // 40
    choice ("delay.division", "Delay Division", 1, labels::delayDivision, 2), // 41
    number ("delay.mix", "Delay Mix", 1, percent, 0.1f, 20.0f), // 42
    toggle ("delay.active", "Delay Active", 1, true), // 43
    choice ("delay.sync", "Delay Free / Sync", 1, labels::delaySync, 0), // 44
    number ("stability.drift", "Delay Drift", 1, percent, 0.1f, 0.0f), // 45
    number ("stability.rate", "Delay Drift Rate", 1, driftRatePercent, 0.1f, 60.0f), // 46
    number ("stability.color", "Delay Drift Color", 1, percent, 0.1f, 0.0f), // 47
    number ("master.output", "Master Output", 1, unitInterval, 0.0f, 1.0f), // 48
    envelopeAmount ("filter.env.amount", "Filter Env Amount", 2, 0.0f).shownAs (Text::signedPercent, "%"), // 49
    choice ("voice.mode", "Voice Mode", 2, labels::voiceMode, 1), // 50
    filterModel ("filter.mode", "Filter Mode", 3), // 51
    toggle ("reverb.active", "Reverb Active", 3, false), // 52
    choice ("reverb.mode", "Reverb Mode", 3, labels::reverbMode, 11), // 53
    number ("reverb.mix", "Reverb Mix", 3, percent, 0.1f, 30.0f), // 54
    centred ("reverb.decay", "Reverb Decay", 3, { 0.2f, 20.0f }, 0.01f, 3.0f, 3.0f), // 55
    number ("reverb.predelay", "Reverb Predelay", 3, { 0.0f, 250.0f }, 0.1f, 20.0f), // 56
    number ("reverb.size", "Reverb Size", 3, percent, 0.1f, 75.0f), // 57
    skewed ("reverb.tone", "Reverb Tone", 3, { 1000.0f, 20000.0f }, 0.3f, 8000.0f), // 58
    number ("reverb.drift", "Reverb Drift", 3, percent, 0.1f, 0.0f), // 59
    toggle ("sat.active", "Saturation Active", 3, false), // 60
    choice ("sat.type", "Saturation Type", 3, labels::saturationType, 0), // 61
    number ("sat.drive", "Saturation Drive", 3, percent, 0.1f, 30.0f), // 62
    number ("sat.tone", "Saturation Tone", 3, bipolarPercent, 0.1f, 0.0f), // 63
    number ("sat.mix", "Saturation Mix", 3, percent, 0.1f, 100.0f), // 64
    number ("sat.output", "Saturation Output", 3, { -24.0f, 12.0f }, 0.1f, 0.0f), // 65
    toggle ("lofi.active", "Lo-Fi Active", 3, false), // 66
    number ("lofi.drift", "Lo-Fi Drift", 3, percent, 0.1f, 0.0f), // 67
    number ("lofi.rate", "Lo-Fi Rate", 3, driftRatePercent, 0.1f, 80.0f), // 68
    number ("lofi.mix", "Lo-Fi Mix", 3, percent, 0.1f, 100.0f), // 69
    number ("lofi.spread", "Lo-Fi Spread", 3, percent, 0.1f, 0.0f), // 70
    number ("lofi.color", "Lo-Fi Color", 3, percent, 0.1f, 0.0f), // 71
    toggle ("mod.active", "Mod Active", 3, false), // 72
    choice ("mod.type", "Mod Type", 3, labels::modulationType, 0), // 73
    centred ("mod.rate", "Mod Rate", 3, { 0.05f, 50.0f }, 0.0f, 1.0f, 0.5f), // 74
    number ("mod.depth", "Mod Depth", 3, percent, 0.1f, 50.0f), // 75
    number ("mod.feedback", "Mod Feedback", 3, { -90.0f, 90.0f }, 0.1f, 0.0f), // 76
    number ("mod.mix", "Mod Mix", 3, percent, 0.1f, 50.0f), // 77
    centred ("lfo1.rate", "LFO 1 Rate", 3, lfoRateHz, 0.0f, 2.0f, 2.0f), // 78
    number ("lfo1.depth", "LFO 1 Depth", 3, percent, 0.1f, 0.0f), // 79
    choice ("lfo1.shape", "LFO 1 Shape", 3, labels::lfoShape, 0), // 80
    choice ("lfo1.dest", "LFO 1 Destination", 3, labels::modulationDestination, 0), // 81
    choice ("lfo1.sync", "LFO 1 Free / Sync", 3, labels::freeSync, 0), // 82
    choice ("lfo1.division", "LFO 1 Division", 3, labels::tempoDivision, 3), // 83
    centred ("lfo2.rate", "LFO 2 Rate", 3, lfoRateHz, 0.0f, 2.0f, 0.5f), // 84
    number ("lfo2.depth", "LFO 2 Depth", 3, percent, 0.1f, 0.0f), // 85
    choice ("lfo2.shape", "LFO 2 Shape", 3, labels::lfoShape, 1), // 86
    choice ("lfo2.dest", "LFO 2 Destination", 3, labels::modulationDestination, 3), // 87
    choice ("lfo2.sync", "LFO 2 Free / Sync", 3, labels::freeSync, 0), // 88
    choice ("lfo2.division", "LFO 2 Division", 3, labels::tempoDivision, 3), // 89
    number ("engine.drift.rate", "Oscillator Drift Rate", 3, percent, 0.1f, 50.0f), // 90
    number ("voice.glide", "Glide", 3, percent, 0.1f, 0.0f), // 91
    logHz ("reverb.damp", "Reverb Damp", 4, { 1000.0f, 12000.0f }, 6000.0f).shownAs (Text::standard, "Hz"), // 92
    choice ("mod.flux.range", "Mod Range", 4, labels::fluxRange, 1), // 93
    number ("mod.flux.time", "Mod Time", 4, percent, 0.1f, 50.0f), // 94
    choice ("mod.flux.shape", "Mod LFO Shape", 4, labels::fluxShape, 0), // 95
    number ("mod.flux.drive", "Mod Drive", 4, percent, 0.1f, 0.0f), // 96
    choice ("mod.flux.stereo", "Mod Stereo", 4, labels::fluxStereo, 1), // 97
    choice ("mod.flux.sync", "Mod Sync", 4, labels::freeSync, 0), // 98
    choice ("mod.flux.division", "Mod Division", 4, labels::tempoDivision, 3), // 99
    envelopeTime ("aux.env.attack", "Aux Env Attack", 5, 0.01f), // 100
    envelopeTime ("aux.env.decay", "Aux Env Decay", 5, 0.2f), // 101
    number ("aux.env.sustain", "Aux Env Sustain", 5, unitInterval, 0.0f, 0.0f), // 102
    envelopeTime ("aux.env.release", "Aux Env Release", 5, 0.2f), // 103
    number ("macro1.value", "Macro 1", 5, percent, 0.1f, 0.0f), // 104
    number ("macro2.value", "Macro 2", 5, percent, 0.1f, 0.0f), // 105
    number ("macro3.value", "Macro 3", 5, percent, 0.1f, 0.0f), // 106
    number ("macro4.value", "Macro 4", 5, percent, 0.1f, 0.0f), // 107
    integer ("keytrack.center", "Key Track Center", 5, midiNotes, 60), // 108
    choice ("matrix01.source", "Matrix 01 Source", 5, labels::modulationSource, 0), // 109
    choice ("matrix01.dest", "Matrix 01 Destination", 5, labels::modulationDestination, 0), // 110
    number ("matrix01.depth", "Matrix 01 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 111
    choice ("matrix01.mode", "Matrix 01 Mode", 5, labels::matrixMode, 0), // 112
    choice ("matrix02.source", "Matrix 02 Source", 5, labels::modulationSource, 0), // 113
    choice ("matrix02.dest", "Matrix 02 Destination", 5, labels::modulationDestination, 0), // 114
    number ("matrix02.depth", "Matrix 02 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 115
    choice ("matrix02.mode", "Matrix 02 Mode", 5, labels::matrixMode, 0), // 116
    choice ("matrix03.source", "Matrix 03 Source", 5, labels::modulationSource, 0), // 117
    choice ("matrix03.dest", "Matrix 03 Destination", 5, labels::modulationDestination, 0), // 118
    number ("matrix03.depth", "Matrix 03 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 119
    choice ("matrix03.mode", "Matrix 03 Mode", 5, labels::matrixMode, 0), // 120
    choice ("matrix04.source", "Matrix 04 Source", 5, labels::modulationSource, 0), // 121
    choice ("matrix04.dest", "Matrix 04 Destination", 5, labels::modulationDestination, 0), // 122
    number ("matrix04.depth", "Matrix 04 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 123
    choice ("matrix04.mode", "Matrix 04 Mode", 5, labels::matrixMode, 0), // 124
    choice ("matrix05.source", "Matrix 05 Source", 5, labels::modulationSource, 0), // 125
    choice ("matrix05.dest", "Matrix 05 Destination", 5, labels::modulationDestination, 0), // 126
    number ("matrix05.depth", "Matrix 05 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 127
    choice ("matrix05.mode", "Matrix 05 Mode", 5, labels::matrixMode, 0), // 128
    choice ("matrix06.source", "Matrix 06 Source", 5, labels::modulationSource, 0), // 129
    choice ("matrix06.dest", "Matrix 06 Destination", 5, labels::modulationDestination, 0), // 130
    number ("matrix06.depth", "Matrix 06 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 131
    choice ("matrix06.mode", "Matrix 06 Mode", 5, labels::matrixMode, 0), // 132
    choice ("matrix07.source", "Matrix 07 Source", 5, labels::modulationSource, 0), // 133
    choice ("matrix07.dest", "Matrix 07 Destination", 5, labels::modulationDestination, 0), // 134
    number ("matrix07.depth", "Matrix 07 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 135
    choice ("matrix07.mode", "Matrix 07 Mode", 5, labels::matrixMode, 0), // 136
    choice ("matrix08.source", "Matrix 08 Source", 5, labels::modulationSource, 0), // 137
    choice ("matrix08.dest", "Matrix 08 Destination", 5, labels::modulationDestination, 0), // 138
    number ("matrix08.depth", "Matrix 08 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 139
    choice ("matrix08.mode", "Matrix 08 Mode", 5, labels::matrixMode, 0), // 140
    choice ("matrix09.source", "Matrix 09 Source", 5, labels::modulationSource, 0), // 141
    choice ("matrix09.dest", "Matrix 09 Destination", 5, labels::modulationDestination, 0), // 142
    number ("matrix09.depth", "Matrix 09 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 143
    choice ("matrix09.mode", "Matrix 09 Mode", 5, labels::matrixMode, 0), // 144
    choice ("matrix10.source", "Matrix 10 Source", 5, labels::modulationSource, 0), // 145
    choice ("matrix10.dest", "Matrix 10 Destination", 5, labels::modulationDestination, 0), // 146
    number ("matrix10.depth", "Matrix 10 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 147
    choice ("matrix10.mode", "Matrix 10 Mode", 5, labels::matrixMode, 0), // 148
    choice ("matrix11.source", "Matrix 11 Source", 5, labels::modulationSource, 0), // 149
    choice ("matrix11.dest", "Matrix 11 Destination", 5, labels::modulationDestination, 0), // 150
    number ("matrix11.depth", "Matrix 11 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 151
    choice ("matrix11.mode", "Matrix 11 Mode", 5, labels::matrixMode, 0), // 152
    choice ("matrix12.source", "Matrix 12 Source", 5, labels::modulationSource, 0), // 153
    choice ("matrix12.dest", "Matrix 12 Destination", 5, labels::modulationDestination, 0), // 154
    number ("matrix12.depth", "Matrix 12 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 155
    choice ("matrix12.mode", "Matrix 12 Mode", 5, labels::matrixMode, 0), // 156
    choice ("matrix13.source", "Matrix 13 Source", 5, labels::modulationSource, 0), // 157
    choice ("matrix13.dest", "Matrix 13 Destination", 5, labels::modulationDestination, 0), // 158
    number ("matrix13.depth", "Matrix 13 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 159
    choice ("matrix13.mode", "Matrix 13 Mode", 5, labels::matrixMode, 0), // 160
    choice ("matrix14.source", "Matrix 14 Source", 5, labels::modulationSource, 0), // 161
    choice ("matrix14.dest", "Matrix 14 Destination", 5, labels::modulationDestination, 0), // 162
    number ("matrix14.depth", "Matrix 14 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 163
    choice ("matrix14.mode", "Matrix 14 Mode", 5, labels::matrixMode, 0), // 164
    choice ("matrix15.source", "Matrix 15 Source", 5, labels::modulationSource, 0), // 165
    choice ("matrix15.dest", "Matrix 15 Destination", 5, labels::modulationDestination, 0), // 166
    number ("matrix15.depth", "Matrix 15 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 167
    choice ("matrix15.mode", "Matrix 15 Mode", 5, labels::matrixMode, 0), // 168
    choice ("matrix16.source", "Matrix 16 Source", 5, labels::modulationSource, 0), // 169
    choice ("matrix16.dest", "Matrix 16 Destination", 5, labels::modulationDestination, 0), // 170
    number ("matrix16.depth", "Matrix 16 Depth", 5, bipolarPercent, 0.1f, 0.0f), // 171
    choice ("matrix16.mode", "Matrix 16 Mode", 5, labels::matrixMode, 0), // 172
    choice ("matrix17.source", "Matrix 17 Source", 6, labels::modulationSource, 0), // 173
    choice ("matrix17.dest", "Matrix 17 Destination", 6, labels::modulationDestination, 0), // 174
    number ("matrix17.depth", "Matrix 17 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 175
    choice ("matrix17.mode", "Matrix 17 Mode", 6, labels::matrixMode, 0), // 176
    choice ("matrix18.source", "Matrix 18 Source", 6, labels::modulationSource, 0), // 177
    choice ("matrix18.dest", "Matrix 18 Destination", 6, labels::modulationDestination, 0), // 178
    number ("matrix18.depth", "Matrix 18 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 179
    choice ("matrix18.mode", "Matrix 18 Mode", 6, labels::matrixMode, 0), // 180
    choice ("matrix19.source", "Matrix 19 Source", 6, labels::modulationSource, 0), // 181
    choice ("matrix19.dest", "Matrix 19 Destination", 6, labels::modulationDestination, 0), // 182
    number ("matrix19.depth", "Matrix 19 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 183
    choice ("matrix19.mode", "Matrix 19 Mode", 6, labels::matrixMode, 0), // 184
    choice ("matrix20.source", "Matrix 20 Source", 6, labels::modulationSource, 0), // 185
    choice ("matrix20.dest", "Matrix 20 Destination", 6, labels::modulationDestination, 0), // 186
    number ("matrix20.depth", "Matrix 20 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 187
    choice ("matrix20.mode", "Matrix 20 Mode", 6, labels::matrixMode, 0), // 188
    choice ("matrix21.source", "Matrix 21 Source", 6, labels::modulationSource, 0), // 189
    choice ("matrix21.dest", "Matrix 21 Destination", 6, labels::modulationDestination, 0), // 190
    number ("matrix21.depth", "Matrix 21 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 191
    choice ("matrix21.mode", "Matrix 21 Mode", 6, labels::matrixMode, 0), // 192
    choice ("matrix22.source", "Matrix 22 Source", 6, labels::modulationSource, 0), // 193
    choice ("matrix22.dest", "Matrix 22 Destination", 6, labels::modulationDestination, 0), // 194
    number ("matrix22.depth", "Matrix 22 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 195
    choice ("matrix22.mode", "Matrix 22 Mode", 6, labels::matrixMode, 0), // 196
    choice ("matrix23.source", "Matrix 23 Source", 6, labels::modulationSource, 0), // 197
    choice ("matrix23.dest", "Matrix 23 Destination", 6, labels::modulationDestination, 0), // 198
    number ("matrix23.depth", "Matrix 23 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 199
    choice ("matrix23.mode", "Matrix 23 Mode", 6, labels::matrixMode, 0), // 200
    choice ("matrix24.source", "Matrix 24 Source", 6, labels::modulationSource, 0), // 201
    choice ("matrix24.dest", "Matrix 24 Destination", 6, labels::modulationDestination, 0), // 202
    number ("matrix24.depth", "Matrix 24 Depth", 6, bipolarPercent, 0.1f, 0.0f), // 203
    choice ("matrix24.mode", "Matrix 24 Mode", 6, labels::matrixMode, 0), // 204
    choice ("voice.glide.mode", "Glide Mode", 6, labels::glideMode, 0), // 205
    number ("osc1.glide", "Osc 1 Glide", 6, percent, 0.1f, 0.0f), // 206
    number ("osc2.glide", "Osc 2 Glide", 6, percent, 0.1f, 0.0f), // 207
    number ("osc3.glide", "Osc 3 Glide", 6, percent, 0.1f, 0.0f), // 208
    filterModel ("filter2.mode", "Filter 2 Mode", 6), // 209
    logHz ("filter2.frequency", "Filter 2 Frequency", 6, audibleHz, 1000.0f), // 210
    number ("filter2.resonance", "Filter 2 Resonance", 6, unitInterval, 0.0f, 0.0f), // 211
    number ("filter2.drive", "Filter 2 Drive", 6, filterDriveDb, 0.0f, 0.0f), // 212
    envelopeAmount ("filter2.env.amount", "Filter 2 Envelope Amount", 6, 0.0f), // 213
    choice ("osc1.filter", "Osc 1 Filter", 6, labels::oscillatorFilter, 0), // 214
    choice ("osc2.filter", "Osc 2 Filter", 6, labels::oscillatorFilter, 0), // 215
    choice ("osc3.filter", "Osc 3 Filter", 6, labels::oscillatorFilter, 0), // 216
    choice ("lfo1.phase.mode", "LFO 1 Phase Mode", 7, labels::phaseMode, 0), // 217
    number ("lfo1.phase.position", "LFO 1 Phase Position", 7, phaseDegrees, 0.0f, 0.0f).shownAs (Text::degrees, "degrees"), // 218
    choice ("lfo2.phase.mode", "LFO 2 Phase Mode", 7, labels::phaseMode, 0), // 219
    number ("lfo2.phase.position", "LFO 2 Phase Position", 7, phaseDegrees, 0.0f, 0.0f).shownAs (Text::degrees, "degrees"), // 220
    // A host starts with poly glide on; a stored state without the value
    // has always been filled with it off.
    toggle ("voice.poly.glide", "Poly Glide", 8, false).withHostDefault (1.0f), // 221
    choice ("osc1.mode", byId, 9, labels::oscillatorMode, 0), // 222
    choice ("osc1.wavetable.table", byId, 9, labels::wavetable, 0), // 223
    number ("osc1.wavetable.position", byId, 9, percent, 0.0f, 0.0f), // 224
    choice ("osc2.mode", byId, 9, labels::oscillatorMode, 0), // 225
    choice ("osc2.wavetable.table", byId, 9, labels::wavetable, 0), // 226
    number ("osc2.wavetable.position", byId, 9, percent, 0.0f, 0.0f), // 227
    choice ("osc3.mode", byId, 9, labels::oscillatorMode, 0), // 228
    choice ("osc3.wavetable.table", byId, 9, labels::wavetable, 0), // 229
    number ("osc3.wavetable.position", byId, 9, percent, 0.0f, 0.0f), // 230
    toggle ("filter2.env.link", byId, 9, true), // 231
    envelopeTime ("filter2.env.attack", byId, 9, 0.01f), // 232
    envelopeTime ("filter2.env.decay", byId, 9, 0.2f), // 233
    number ("filter2.env.sustain", byId, 9, unitInterval, 0.0f, 0.0f), // 234
    envelopeTime ("filter2.env.release", byId, 9, 0.2f), // 235
    number ("amp.curve.attack", byId, 9, curvature, 0.0f, 0.0f), // 236
    number ("amp.curve.decay", byId, 9, curvature, 0.0f, 0.0f), // 237
    number ("amp.curve.release", byId, 9, curvature, 0.0f, 0.0f), // 238
    number ("filter.env.curve.attack", byId, 9, curvature, 0.0f, 0.0f), // 239
    number ("filter.env.curve.decay", byId, 9, curvature, 0.0f, 0.0f), // 240
    number ("filter.env.curve.release", byId, 9, curvature, 0.0f, 0.0f), // 241
    number ("filter2.env.curve.attack", byId, 9, curvature, 0.0f, 0.0f), // 242
    number ("filter2.env.curve.decay", byId, 9, curvature, 0.0f, 0.0f), // 243
    number ("filter2.env.curve.release", byId, 9, curvature, 0.0f, 0.0f), // 244
    choice ("lfo1.pitch.snap", byId, 9, labels::pitchSnap, 0), // 245
    choice ("lfo2.pitch.snap", byId, 9, labels::pitchSnap, 0), // 246
    toggle ("lfo1.shape.editable", byId, 9, false), // 247
    toggle ("lfo2.shape.editable", byId, 9, false), // 248
    choice ("lfo1.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 249
    choice ("lfo2.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 250
    choice ("matrix01.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 251
    choice ("matrix02.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 252
    choice ("matrix03.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 253
    choice ("matrix04.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 254
    choice ("matrix05.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 255
    choice ("matrix06.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 256
    choice ("matrix07.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 257
    choice ("matrix08.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 258
    choice ("matrix09.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 259
    choice ("matrix10.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 260
    choice ("matrix11.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 261
    choice ("matrix12.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 262
    choice ("matrix13.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 263
    choice ("matrix14.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 264
    choice ("matrix15.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 265
    choice ("matrix16.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 266
    choice ("matrix17.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 267
    choice ("matrix18.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 268
    choice ("matrix19.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 269
    choice ("matrix20.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 270
    choice ("matrix21.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 271
    choice ("matrix22.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 272
    choice ("matrix23.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 273
    choice ("matrix24.dest.extended", byId, 9, labels::wavetablePositionLayer, 0), // 274
    toggle ("matrix01.source.filterB", byId, 9, false), // 275
    toggle ("matrix02.source.filterB", byId, 9, false), // 276
    toggle ("matrix03.source.filterB", byId, 9, false), // 277
    toggle ("matrix04.source.filterB", byId, 9, false), // 278
    toggle ("matrix05.source.filterB", byId, 9, false), // 279
    toggle ("matrix06.source.filterB", byId, 9, false), // 280
    toggle ("matrix07.source.filterB", byId, 9, false), // 281
    toggle ("matrix08.source.filterB", byId, 9, false), // 282
    toggle ("matrix09.source.filterB", byId, 9, false), // 283
    toggle ("matrix10.source.filterB", byId, 9, false), // 284
    toggle ("matrix11.source.filterB", byId, 9, false), // 285
    toggle ("matrix12.source.filterB", byId, 9, false), // 286
    toggle ("matrix13.source.filterB", byId, 9, false), // 287
    toggle ("matrix14.source.filterB", byId, 9, false), // 288
    toggle ("matrix15.source.filterB", byId, 9, false), // 289
    toggle ("matrix16.source.filterB", byId, 9, false), // 290
    toggle ("matrix17.source.filterB", byId, 9, false), // 291
    toggle ("matrix18.source.filterB", byId, 9, false), // 292
    toggle ("matrix19.source.filterB", byId, 9, false), // 293
    toggle ("matrix20.source.filterB", byId, 9, false), // 294
    toggle ("matrix21.source.filterB", byId, 9, false), // 295
    toggle ("matrix22.source.filterB", byId, 9, false), // 296
    toggle ("matrix23.source.filterB", byId, 9, false), // 297
    toggle ("matrix24.source.filterB", byId, 9, false), // 298
    number ("aux.env.curve.attack", byId, 9, curvature, 0.0f, 0.0f), // 299
    number ("aux.env.curve.decay", byId, 9, curvature, 0.0f, 0.0f), // 300
    number ("aux.env.curve.release", byId, 9, curvature, 0.0f, 0.0f), // 301
    envelopeTime ("aux2.env.attack", byId, 10, 0.01f), // 302
    envelopeTime ("aux2.env.decay", byId, 10, 0.2f), // 303
    number ("aux2.env.sustain", byId, 10, unitInterval, 0.0f, 0.0f), // 304
    envelopeTime ("aux2.env.release", byId, 10, 0.2f), // 305
    number ("aux2.env.curve.attack", byId, 10, curvature, 0.0f, 0.0f), // 306
    number ("aux2.env.curve.decay", byId, 10, curvature, 0.0f, 0.0f), // 307
    number ("aux2.env.curve.release", byId, 10, curvature, 0.0f, 0.0f), // 308
    centred ("lfo3.rate", "LFO 3 Rate", 10, lfoRateHz, 0.0f, 2.0f, 2.0f), // 309
    number ("lfo3.depth", "LFO 3 Depth", 10, percent, 0.1f, 0.0f), // 310
    choice ("lfo3.shape", "LFO 3 Shape", 10, labels::lfoShape, 0), // 311
    choice ("lfo3.dest", "LFO 3 Destination", 10, labels::modulationDestination, 0), // 312
    choice ("lfo3.sync", "LFO 3 Free / Sync", 10, labels::freeSync, 0), // 313
    choice ("lfo3.division", "LFO 3 Division", 10, labels::tempoDivision, 3), // 314
    choice ("lfo3.phase.mode", "LFO 3 Phase Mode", 10, labels::phaseMode, 0), // 315
    number ("lfo3.phase.position", "LFO 3 Phase Position", 10, phaseDegrees, 0.0f, 0.0f).shownAs (Text::degrees, "degrees"), // 316
    choice ("lfo3.pitch.snap", byId, 10, labels::pitchSnap, 0), // 317
    toggle ("lfo3.shape.editable", byId, 10, false), // 318
    choice ("lfo3.dest.extended", byId, 10, labels::wavetablePositionLayer, 0), // 319
    choice ("lfo3.dest.filter3", byId, 10, labels::filter3Layer, 0), // 320
    choice ("matrix01.source.extended046", byId, 10, labels::sourceLayer, 0), // 321
    choice ("matrix02.source.extended046", byId, 10, labels::sourceLayer, 0), // 322
    choice ("matrix03.source.extended046", byId, 10, labels::sourceLayer, 0), // 323
    choice ("matrix04.source.extended046", byId, 10, labels::sourceLayer, 0), // 324
    choice ("matrix05.source.extended046", byId, 10, labels::sourceLayer, 0), // 325
    choice ("matrix06.source.extended046", byId, 10, labels::sourceLayer, 0), // 326
    choice ("matrix07.source.extended046", byId, 10, labels::sourceLayer, 0), // 327
    choice ("matrix08.source.extended046", byId, 10, labels::sourceLayer, 0), // 328
    choice ("matrix09.source.extended046", byId, 10, labels::sourceLayer, 0), // 329
    choice ("matrix10.source.extended046", byId, 10, labels::sourceLayer, 0), // 330
    choice ("matrix11.source.extended046", byId, 10, labels::sourceLayer, 0), // 331
    choice ("matrix12.source.extended046", byId, 10, labels::sourceLayer, 0), // 332
    choice ("matrix13.source.extended046", byId, 10, labels::sourceLayer, 0), // 333
    choice ("matrix14.source.extended046", byId, 10, labels::sourceLayer, 0), // 334
    choice ("matrix15.source.extended046", byId, 10, labels::sourceLayer, 0), // 335
    choice ("matrix16.source.extended046", byId, 10, labels::sourceLayer, 0), // 336
    choice ("matrix17.source.extended046", byId, 10, labels::sourceLayer, 0), // 337
    choice ("matrix18.source.extended046", byId, 10, labels::sourceLayer, 0), // 338
    choice ("matrix19.source.extended046", byId, 10, labels::sourceLayer, 0), // 339
    choice ("matrix20.source.extended046", byId, 10, labels::sourceLayer, 0), // 340
    choice ("matrix21.source.extended046", byId, 10, labels::sourceLayer, 0), // 341
    choice ("matrix22.source.extended046", byId, 10, labels::sourceLayer, 0), // 342
    choice ("matrix23.source.extended046", byId, 10, labels::sourceLayer, 0), // 343
    choice ("matrix24.source.extended046", byId, 10, labels::sourceLayer, 0), // 344
    choice ("lfo1.dest.filter3", byId, 10, labels::filter3Layer, 0), // 345
    choice ("lfo2.dest.filter3", byId, 10, labels::filter3Layer, 0), // 346
    choice ("matrix01.dest.filter3", byId, 10, labels::filter3Layer, 0), // 347
    choice ("matrix02.dest.filter3", byId, 10, labels::filter3Layer, 0), // 348
    choice ("matrix03.dest.filter3", byId, 10, labels::filter3Layer, 0), // 349
    choice ("matrix04.dest.filter3", byId, 10, labels::filter3Layer, 0), // 350
    choice ("matrix05.dest.filter3", byId, 10, labels::filter3Layer, 0), // 351
    choice ("matrix06.dest.filter3", byId, 10, labels::filter3Layer, 0), // 352
    choice ("matrix07.dest.filter3", byId, 10, labels::filter3Layer, 0), // 353
    choice ("matrix08.dest.filter3", byId, 10, labels::filter3Layer, 0), // 354
    choice ("matrix09.dest.filter3", byId, 10, labels::filter3Layer, 0), // 355
    choice ("matrix10.dest.filter3", byId, 10, labels::filter3Layer, 0), // 356
    choice ("matrix11.dest.filter3", byId, 10, labels::filter3Layer, 0), // 357
    choice ("matrix12.dest.filter3", byId, 10, labels::filter3Layer, 0), // 358
    choice ("matrix13.dest.filter3", byId, 10, labels::filter3Layer, 0), // 359
    choice ("matrix14.dest.filter3", byId, 10, labels::filter3Layer, 0), // 360
    choice ("matrix15.dest.filter3", byId, 10, labels::filter3Layer, 0), // 361
    choice ("matrix16.dest.filter3", byId, 10, labels::filter3Layer, 0), // 362
    choice ("matrix17.dest.filter3", byId, 10, labels::filter3Layer, 0), // 363
    choice ("matrix18.dest.filter3", byId, 10, labels::filter3Layer, 0), // 364
    choice ("matrix19.dest.filter3", byId, 10, labels::filter3Layer, 0), // 365
    choice ("matrix20.dest.filter3", byId, 10, labels::filter3Layer, 0), // 366
    choice ("matrix21.dest.filter3", byId, 10, labels::filter3Layer, 0), // 367
    choice ("matrix22.dest.filter3", byId, 10, labels::filter3Layer, 0), // 368
    choice ("matrix23.dest.filter3", byId, 10, labels::filter3Layer, 0), // 369
    choice ("matrix24.dest.filter3", byId, 10, labels::filter3Layer, 0), // 370
    toggle ("osc1.filterC", byId, 10, false), // 371
    toggle ("osc2.filterC", byId, 10, false), // 372
    toggle ("osc3.filterC", byId, 10, false), // 373
    choice ("filter3.mode", "Filter C Mode", 10, labels::utilityFilterMode, 0), // 374
    logHz ("filter3.frequency", "Filter C Frequency", 10, audibleHz, 1000.0f), // 375
    number ("filter3.resonance", "Filter C Resonance", 10, percent, 0.0f, 0.0f), // 376
    number ("filter3.drive", "Filter C Drive", 10, { 0.0f, 12.0f }, 0.0f, 0.0f), // 377
    envelopeAmount ("filter3.env.amount", "Filter C Envelope Amount", 10, 0.0f), // 378
    envelopeTime ("filter3.env.attack", byId, 10, 0.01f), // 379
    envelopeTime ("filter3.env.decay", byId, 10, 0.2f), // 380
    number ("filter3.env.sustain", byId, 10, unitInterval, 0.0f, 0.0f), // 381
    envelopeTime ("filter3.env.release", byId, 10, 0.2f), // 382
    number ("filter3.env.curve.attack", byId, 10, curvature, 0.0f, 0.0f), // 383
    number ("filter3.env.curve.decay", byId, 10, curvature, 0.0f, 0.0f), // 384
    number ("filter3.env.curve.release", byId, 10, curvature, 0.0f, 0.0f), // 385
    choice ("filter.env.source", byId, 10, labels::envelopeSource, 1), // 386
    // Filter 2 follows its own envelope by default; a stored state keeps
    // index 0, the link to filter 1 that older states meant when they had no value.
    choice ("filter2.env.source", byId, 10, labels::filter2EnvelopeSource, 0).withHostDefault (3.0f), // 387
    choice ("filter3.env.source", byId, 10, labels::envelopeSource, 3), // 388
    number ("master.age", "Master Age", 11, percent, 0.1f, 0.0f), // 389
    choice ("lfo1.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 390
    choice ("lfo2.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 391
    choice ("lfo3.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 392
    choice ("matrix01.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 393
    choice ("matrix02.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 394
    choice ("matrix03.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 395
    choice ("matrix04.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 396
    choice ("matrix05.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 397
    choice ("matrix06.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 398
    choice ("matrix07.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 399
    choice ("matrix08.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 400
    choice ("matrix09.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 401
    choice ("matrix10.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 402
    choice ("matrix11.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 403
    choice ("matrix12.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 404
    choice ("matrix13.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 405
    choice ("matrix14.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 406
    choice ("matrix15.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 407
    choice ("matrix16.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 408
    choice ("matrix17.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 409
    choice ("matrix18.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 410
    choice ("matrix19.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 411
    choice ("matrix20.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 412
    choice ("matrix21.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 413
    choice ("matrix22.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 414
    choice ("matrix23.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 415
    choice ("matrix24.dest.semitone", byId, 12, labels::semitoneLayer, 0), // 416
    toggle ("osc1.fx.delay", byId, 12, true), // 417
    toggle ("osc1.fx.reverb", byId, 12, true), // 418
    toggle ("osc1.fx.sat", byId, 12, true), // 419
    toggle ("osc1.fx.lofi", byId, 12, true), // 420
    toggle ("osc1.fx.mod", byId, 12, true), // 421
    toggle ("osc2.fx.delay", byId, 12, true), // 422
    toggle ("osc2.fx.reverb", byId, 12, true), // 423
    toggle ("osc2.fx.sat", byId, 12, true), // 424
    toggle ("osc2.fx.lofi", byId, 12, true), // 425
    toggle ("osc2.fx.mod", byId, 12, true), // 426
    toggle ("osc3.fx.delay", byId, 12, true), // 427
    toggle ("osc3.fx.reverb", byId, 12, true), // 428
    toggle ("osc3.fx.sat", byId, 12, true), // 429
    toggle ("osc3.fx.lofi", byId, 12, true), // 430
    toggle ("osc3.fx.mod", byId, 12, true), // 431
    toggle ("filter.vintage", byId, 13, false), // 432
    toggle ("filter2.vintage", byId, 13, false), // 433
    toggle ("arp.sync", "ARP Tempo Sync", 14, true), // 434
    centred ("arp.rateHz", "ARP Free Rate", 14, { 0.1f, 40.0f }, 0.0f, 8.0f, 8.0f), // 435
    integer ("osc1.key.low", byId, 15, midiNotes, 0), // 436
    integer ("osc1.key.high", byId, 15, midiNotes, 127), // 437
    integer ("osc2.key.low", byId, 15, midiNotes, 0), // 438
    integer ("osc2.key.high", byId, 15, midiNotes, 127), // 439
    integer ("osc3.key.low", byId, 15, midiNotes, 0), // 440
    integer ("osc3.key.high", byId, 15, midiNotes, 127), // 441
    choice ("lfo1.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 442
    choice ("lfo2.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 443
    choice ("lfo3.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 444
    choice ("matrix01.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 445
    choice ("matrix02.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 446
    choice ("matrix03.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 447
    choice ("matrix04.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 448
    choice ("matrix05.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 449
    choice ("matrix06.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 450
    choice ("matrix07.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 451
    choice ("matrix08.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 452
    choice ("matrix09.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 453
    choice ("matrix10.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 454
    choice ("matrix11.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 455
    choice ("matrix12.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 456
    choice ("matrix13.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 457
    choice ("matrix14.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 458
    choice ("matrix15.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 459
    choice ("matrix16.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 460
    choice ("matrix17.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 461
    choice ("matrix18.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 462
    choice ("matrix19.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 463
    choice ("matrix20.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 464
    choice ("matrix21.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 465
    choice ("matrix22.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 466
    choice ("matrix23.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 467
    choice ("matrix24.dest.modulator", byId, 15, labels::modulatorLayer, 0), // 468
    integer ("macro1.midi.cc", byId, 15, { -1.0f, 119.0f }, -1), // 469
    integer ("macro2.midi.cc", byId, 15, { -1.0f, 119.0f }, -1), // 470
    integer ("macro3.midi.cc", byId, 15, { -1.0f, 119.0f }, -1), // 471
    integer ("macro4.midi.cc", byId, 15, { -1.0f, 119.0f }, -1), // 472
    toggle ("osc1.oneshot.enabled", byId, 16, false), // 473
    toggle ("osc2.oneshot.enabled", byId, 16, false), // 474
    toggle ("osc3.oneshot.enabled", byId, 16, false), // 475
    toggle ("lfo1.dest.aftertouch", byId, 17, false), // 476
    toggle ("lfo2.dest.aftertouch", byId, 17, false), // 477
    toggle ("lfo3.dest.aftertouch", byId, 17, false), // 478
    toggle ("matrix01.dest.aftertouch", byId, 17, false), // 479
    toggle ("matrix02.dest.aftertouch", byId, 17, false), // 480
    toggle ("matrix03.dest.aftertouch", byId, 17, false), // 481
    toggle ("matrix04.dest.aftertouch", byId, 17, false), // 482
    toggle ("matrix05.dest.aftertouch", byId, 17, false), // 483
    toggle ("matrix06.dest.aftertouch", byId, 17, false), // 484
    toggle ("matrix07.dest.aftertouch", byId, 17, false), // 485
    toggle ("matrix08.dest.aftertouch", byId, 17, false), // 486
    toggle ("matrix09.dest.aftertouch", byId, 17, false), // 487
    toggle ("matrix10.dest.aftertouch", byId, 17, false), // 488
    toggle ("matrix11.dest.aftertouch", byId, 17, false), // 489
    toggle ("matrix12.dest.aftertouch", byId, 17, false), // 490
    toggle ("matrix13.dest.aftertouch", byId, 17, false), // 491
    toggle ("matrix14.dest.aftertouch", byId, 17, false), // 492
    toggle ("matrix15.dest.aftertouch", byId, 17, false), // 493
    toggle ("matrix16.dest.aftertouch", byId, 17, false), // 494
    toggle ("matrix17.dest.aftertouch", byId, 17, false), // 495
    toggle ("matrix18.dest.aftertouch", byId, 17, false), // 496
    toggle ("matrix19.dest.aftertouch", byId, 17, false), // 497
    toggle ("matrix20.dest.aftertouch", byId, 17, false), // 498
    toggle ("matrix21.dest.aftertouch", byId, 17, false), // 499
    toggle ("matrix22.dest.aftertouch", byId, 17, false), // 500
    toggle ("matrix23.dest.aftertouch", byId, 17, false), // 501
    toggle ("matrix24.dest.aftertouch", byId, 17, false), // 502
    integer ("pitchbend.range.up", byId, 17, { 0.0f, 24.0f }, 2), // 503
    integer ("pitchbend.range.down", byId, 17, { 0.0f, 24.0f }, 2), // 504
    number ("aftertouch.amount", byId, 17, { 0.0f, 200.0f }, 0.1f, 100.0f), // 505
};

//==============================================================================
/** The row of the parameter `id`; an unknown id does not compile. */
consteval std::size_t rowOf (std::string_view id)
{
    // Compares whole ids from row 0 upwards and returns the first match, so ids have to be unique;
    // a second row with the same id could never be found by name. The comparison is exact,
    // including case, and a prefix is not enough: "filter" matches nothing although many ids begin
    // with it. For "filter.drive" rows 0 to 29 fail and the result is 30. That index is also the
    // parameter's host index and its position in the stored state, so the result can be used for
    // either. The scan is linear, but it costs only compile time.
    for (std::size_t row = 0; row < table.size(); ++row)
    if (table[row].id == id)
        return row;

    // Reached only when the loop has run through the table without a match. A throw cannot be part
    // of a constant expression, and a consteval call has to be one, so the compiler rejects the
    // call and nothing is ever thrown in the running plug-in. rowOf ("filter.cutoff"), for
    // instance, ends here, because that row is called "filter.frequency". Returning a sentinel
    // such as table.size() instead would let a mistyped id compile and be used as an index.
    throw "no parameter has this id";
}

/** The parameter `id`; an unknown id does not compile. */
consteval const Parameter& parameter (std::string_view id)
{
    // The index cannot be out of range, since rowOf either returns a row below table.size() or
    // stops the compilation. The result refers to the table element itself, not to a copy; a
    // compile-time call may return such a reference because the table has static storage and lives
    // as long as the program. parameter ("delay.time") is therefore table[39], with a minimum of
    // 20 and a stored default of 375. The with... functions of Parameter return changed copies, so
    // calling one on this result leaves the table as it was.
    return table[rowOf (id)];
}

/** The parameter `family`.`member`, as "filter.env" and "attack" name
    "filter.env.attack"; an unknown id does not compile. */
consteval const Parameter& parameter (std::string_view family, std::string_view member)
{
    // Matches the joined id without building a string. The length test comes first for two
    // reasons: it leaves exactly one character between prefix and suffix, and it makes the index
    // family.size() valid before the dot is read. For "filter.env" and "attack" the length must be
    // 10 + 1 + 6 = 17, which "filter.env.attack" has and "filter2.env.attack", with 18, does not.
    // Either part may contain dots, so "filter" with "env.attack" finds the same row, and
    // "filter.env" with "curve.attack" finds row 239. The loop variable must stay a reference,
    // because the function returns it.
    for (const auto& p : table)
        if (p.id.size() == family.size() + 1 + member.size() && p.id.starts_with (family)
            && p.id[family.size()] == '.' && p.id.ends_with (member))
            return p;

    // As in rowOf, arriving here makes the call fail to compile. The two parts must add up to the
    // full id with one dot between them, and levels cannot be left out: "filter" with "attack"
    // asks for "filter.attack", which no row has, and does not fall back to "filter.env.attack".
    // The dot must not be passed along either; "amp." with "attack" would need an id of 11
    // characters with two dots, while "amp.attack" has 10. The message is the same as in rowOf, so
    // the place of the call in the compiler's error tells which parts were wrong.
    throw "no parameter has this id";
}

//==============================================================================
// Stored defaults as the sound engine's records start from them.

consteval float defaultOf (std::string_view id) { return parameter (id).defaultValue; }
// Meant for choice and integer rows, whose makers store a whole number as a float; numbers this
// small are exact in a float, so the cast loses nothing. "delay.division" gives 2, the label
// "1/8", and "macro1.midi.cc" gives -1. The kind is not checked: on a continuous row the cast cuts
// towards zero, so "amp.sustain" with 0.7 would give 0. Where the columns differ, this is the
// stored one: "filter2.env.source" gives 0, although a host starts that parameter at 3.
consteval int defaultIndexOf (std::string_view id) { return static_cast<int> (parameter (id).defaultValue); }
// toggle() stores exactly 0 or 1, so 0.5 simply separates the two without comparing floats for
// equality. A two-label choice also works, with true meaning index 1: "voice.mode" gives true,
// which is "POLY". Other kinds compile as well but tell nothing useful, as "delay.mix" with its 20
// percent would also count as on. "voice.poly.glide" gives false here, because the engine's
// records start from the stored default while a host shows the switch as on.
consteval bool isOnByDefault (std::string_view id) { return parameter (id).defaultValue >= 0.5f; }

/** The default of a parameter that runs from 0 to its maximum, as a fraction of that maximum. */
consteval double defaultFractionOf (std::string_view id)
{
    // The id is a function parameter and not itself a constant, yet it may be passed on to another
    // consteval function because this function is consteval too; in an ordinary or merely
    // constexpr function the same call would not compile. Binding a reference reads both numbers
    // from the one table row without copying the record or searching twice. An unknown id stops
    // the compilation inside this call, before the division is reached.
    const auto& p = parameter (id);
    // Both floats are widened first, so the division is done in double: "reverb.size" gives 75 /
    // 100 = 0.75 and "osc1.level" about 0.5665. Widening does not restore lost digits, so
    // "amp.sustain" gives the float nearest to 0.7, about 0.69999999, which is not equal to the
    // double 0.7. The minimum and the knob's curve are ignored. For "reverb.tone" the result would
    // be 8000 / 20000 = 0.4, although the value lies at 7000 / 19000, about 0.37 of its range. A
    // maximum of 0 would be a division by zero and would not compile.
    return static_cast<double> (p.defaultValue) / static_cast<double> (p.maximum());
}

} // namespace vornith::parameters

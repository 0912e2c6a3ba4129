#include "State/Parameters/ParameterLayout.h"

#include "State/Parameters/GeneratedParameterRows.h"
#include "State/Parameters/LayoutBuilder.h"
#include "State/Parameters/ParameterChoices.h"
#include "State/Parameters/ParameterCurves.h"
#include "State/Parameters/ParameterTables.h"

// Rows 0 to 221 are declared here family by family; later rows are generated
// from the parameter tables (GeneratedParameterRows.cpp). The version hint of a
// family is the plug-in version that introduced it, so hosts can tell old
// projects from new ones.
//
// The tables in ParameterTables.cpp differ from these parameters in a few rows,
// on purpose, because stored states depend on the tables' exact columns:
//   - the oscillators' pan, unison and spread and "filter.drive" move in steps of
//     0.01 here but are continuous in the tables;
//   - "filter.frequency" starts at 1300 Hz here, the table's default is 1000;
//   - "voice.poly.glide" starts on here, the table's default is 0;
//   - "filter2.env.source" starts at index 3 here, the table's default is 0.

namespace vornith::state
{

namespace
{
    using Range = juce::NormalisableRange<float>;

    juce::String numbered (const juce::String& head, int number, const juce::String& tail)
    {
        return head + juce::String (number) + tail;
    }

    juce::String matrixSlot (int slot)
    {
        return juce::String (slot).paddedLeft ('0', 2);
    }

    //==========================================================================
    void addOscillatorRows (LayoutBuilder& builder)
    {
        constexpr int version = 1;
        constexpr int defaultWaveforms[] { 1, 2, 0 };       // "Saw", "Square 50%", "Triangle"
        constexpr float defaultFine[] { -7.0f, 0.0f, 7.0f }; // a slight spread between the rows
        constexpr float highestLevel = 1.2589254f;           // +2 dB as a linear gain
        constexpr float defaultLevels[] { 0.71320194f, 0.55471259f, 0.55471259f };

        for (int n = 1; n <= 3; ++n)
        {
            const auto id = [n] (const char* suffix) { return numbered ("osc", n, suffix); };
            const auto name = [n] (const char* part) { return numbered ("OSC ", n, " ") + part; };
            const auto index = static_cast<std::size_t> (n - 1);

            builder.addChoice (id (".type"), version, name ("Type"), choices::waveform(), defaultWaveforms[index]);
            builder.addInteger (id (".octave"), version, name ("Octave"), -2, 2, 0);
            builder.addFloat (id (".semitone"), version, name ("Semitone"), Range (-12.0f, 12.0f, 0.0f), 0.0f);
            builder.addFloat (id (".fine"), version, name ("Fine"), Range (-50.0f, 50.0f, 0.01f), defaultFine[index]);
            builder.addFloat (id (".pan"), version, name ("Pan"), Range (-100.0f, 100.0f, 0.01f), 0.0f);
            builder.addInteger (id (".voices"), version, name ("Voices"), 1, 8, 1);
            builder.addFloat (id (".unison"), version, name ("Unison"), Range (0.0f, 100.0f, 0.01f), 0.0f);
            builder.addFloat (id (".spread"), version, name ("Spread"), Range (0.0f, 50.0f, 0.01f), 0.0f);
            builder.addFloat (id (".level"), version, name ("Level"), Range (0.0f, highestLevel, 0.0f), defaultLevels[index]);
        }
    }

    void addFilterAndEnvelopeRows (LayoutBuilder& builder)
    {
        builder.addFloat ("engine.drift", 1, "Oscillator Drift", Range (0.0f, 1.0f, 0.0f), 0.0f);
        builder.addFloat ("filter.frequency", 1, "Filter Frequency", Range (20.0f, 20000.0f, 0.0f, 0.25f), 1300.0f);
        builder.addFloat ("filter.resonance", 1, "Filter Resonance", Range (0.0f, 1.0f, 0.0f), 0.0f);
        builder.addFloat ("filter.drive", 1, "Filter Drive", Range (-12.0f, 36.0f, 0.01f), 0.0f);
        builder.addFloat ("amp.attack", 1, "Amp Attack", makeEnvelopeTimeRange(), 0.01f);
        builder.addFloat ("amp.decay", 1, "Amp Decay", makeEnvelopeTimeRange(), 0.02f);
        builder.addFloat ("amp.sustain", 1, "Amp Sustain", Range (0.0f, 1.0f, 0.0f), 0.7f);
        builder.addFloat ("amp.release", 1, "Amp Release", makeEnvelopeTimeRange(), 0.03f);
        builder.addFloat ("filter.env.attack", 1, "Filter Env Attack", makeEnvelopeTimeRange(), 0.01f);
        builder.addFloat ("filter.env.decay", 1, "Filter Env Decay", makeEnvelopeTimeRange(), 0.2f);
        builder.addFloat ("filter.env.sustain", 1, "Filter Env Sustain", Range (0.0f, 1.0f, 0.0f), 0.0f);
        builder.addFloat ("filter.env.release", 1, "Filter Env Release", makeEnvelopeTimeRange(), 0.2f);
    }

    void addDelayRows (LayoutBuilder& builder)
    {
        builder.addFloat ("delay.time", 1, "Delay Time", makeCentredRange (20.0f, 2000.0f, 0.1f, 375.0f), 375.0f);
        builder.addFloat ("delay.feedback", 1, "Delay Feedback", Range (0.0f, 90.0f, 0.1f), 35.0f);
        builder.addChoice ("delay.division", 1, "Delay Division", choices::delayDivision(), 2);
        builder.addFloat ("delay.mix", 1, "Delay Mix", Range (0.0f, 100.0f, 0.1f), 20.0f);
        builder.addSwitch ("delay.active", 1, "Delay Active", true);
        builder.addChoice ("delay.sync", 1, "Delay Free / Sync", choices::delaySync(), 0);
        builder.addFloat ("stability.drift", 1, "Delay Drift", Range (0.0f, 100.0f, 0.1f), 0.0f);
        builder.addFloat ("stability.rate", 1, "Delay Drift Rate", Range (15.0f, 100.0f, 0.1f), 60.0f);
        builder.addFloat ("stability.color", 1, "Delay Drift Color", Range (0.0f, 100.0f, 0.1f), 0.0f);
        builder.addFloat ("master.output", 1, "Master Output", Range (0.0f, 1.0f, 0.0f), 1.0f);
    }

    void addVoiceAndFilterModelRows (LayoutBuilder& builder, vornith::model::AtomicSinglePolivoksModes& modes)
    {
        builder.addFloat ("filter.env.amount", 2, "Filter Env Amount", makeEnvelopeAmountRange(), 0.0f, signedPercentAttributes());
        builder.addChoice ("voice.mode", 2, "Voice Mode", choices::voiceMode(), 1);
        builder.addFilterModel ("filter.mode", 3, "Filter Mode", modes, false);
    }

    void addReverbRows (LayoutBuilder& builder)
    {
        constexpr int silkPlate = 11; // the reverb's own default mode

        builder.addSwitch ("reverb.active", 3, "Reverb Active", false);
        builder.addChoice ("reverb.mode", 3, "Reverb Mode", choices::reverbMode(), silkPlate);
        builder.addFloat ("reverb.mix", 3, "Reverb Mix", Range (0.0f, 100.0f, 0.1f), 30.0f);
        builder.addFloat ("reverb.decay", 3, "Reverb Decay", makeCentredRange (0.2f, 20.0f, 0.01f, 3.0f), 3.0f);
        builder.addFloat ("reverb.predelay", 3, "Reverb Predelay", Range (0.0f, 250.0f, 0.1f), 20.0f);
        builder.addFloat ("reverb.size", 3, "Reverb Size", Range (0.0f, 100.0f, 0.1f), 75.0f);
        builder.addFloat ("reverb.tone", 3, "Reverb Tone", Range (1000.0f, 20000.0f, 0.0f, 0.3f), 8000.0f);
        builder.addFloat ("reverb.drift", 3, "Reverb Drift", Range (0.0f, 100.0f, 0.1f), 0.0f);
    }

    void addSaturationAndLoFiRows (LayoutBuilder& builder)
    {
        builder.addSwitch ("sat.active", 3, "Saturation Active", false);
        builder.addChoice ("sat.type", 3, "Saturation Type", choices::saturationType(), 0);
        builder.addFloat ("sat.drive", 3, "Saturation Drive", Range (0.0f, 100.0f, 0.1f), 30.0f);
        builder.addFloat ("sat.tone", 3, "Saturation Tone", Range (-100.0f, 100.0f, 0.1f), 0.0f);
        builder.addFloat ("sat.mix", 3, "Saturation Mix", Range (0.0f, 100.0f, 0.1f), 100.0f);
        builder.addFloat ("sat.output", 3, "Saturation Output", Range (-24.0f, 12.0f, 0.1f), 0.0f);

        builder.addSwitch ("lofi.active", 3, "Lo-Fi Active", false);
        builder.addFloat ("lofi.drift", 3, "Lo-Fi Drift", Range (0.0f, 100.0f, 0.1f), 0.0f);
        builder.addFloat ("lofi.rate", 3, "Lo-Fi Rate", Range (15.0f, 100.0f, 0.1f), 80.0f);
        builder.addFloat ("lofi.mix", 3, "Lo-Fi Mix", Range (0.0f, 100.0f, 0.1f), 100.0f);
        builder.addFloat ("lofi.spread", 3, "Lo-Fi Spread", Range (0.0f, 100.0f, 0.1f), 0.0f);
        builder.addFloat ("lofi.color", 3, "Lo-Fi Color", Range (0.0f, 100.0f, 0.1f), 0.0f);
    }

    void addModulationEffectRows (LayoutBuilder& builder)
    {
        builder.addSwitch ("mod.active", 3, "Mod Active", false);
        builder.addChoice ("mod.type", 3, "Mod Type", choices::modulationType(), 0);
        builder.addFloat ("mod.rate", 3, "Mod Rate", makeCentredRange (0.05f, 50.0f, 0.0f, 1.0f), 0.5f);
        builder.addFloat ("mod.depth", 3, "Mod Depth", Range (0.0f, 100.0f, 0.1f), 50.0f);
        builder.addFloat ("mod.feedback", 3, "Mod Feedback", Range (-90.0f, 90.0f, 0.1f), 0.0f);
        builder.addFloat ("mod.mix", 3, "Mod Mix", Range (0.0f, 100.0f, 0.1f), 50.0f);
    }

    void addFirstLfoRows (LayoutBuilder& builder)
    {
        constexpr int version = 3;
        constexpr float defaultRates[] { 2.0f, 0.5f };
        constexpr int defaultShapes[] { 0, 1 };       // "SINE", "TRI"
        constexpr int defaultDestinations[] { 0, 3 }; // "CUTOFF", "PITCH"
        constexpr int quarterNote = 3;

        for (int n = 1; n <= 2; ++n)
        {
            const auto id = [n] (const char* suffix) { return numbered ("lfo", n, suffix); };
            const auto name = [n] (const char* part) { return numbered ("LFO ", n, " ") + part; };
            const auto index = static_cast<std::size_t> (n - 1);

            builder.addFloat (id (".rate"), version, name ("Rate"), makeCentredRange (0.02f, 20.0f, 0.0f, 2.0f), defaultRates[index]);
            builder.addFloat (id (".depth"), version, name ("Depth"), Range (0.0f, 100.0f, 0.1f), 0.0f);
            builder.addChoice (id (".shape"), version, name ("Shape"), choices::lfoShape(), defaultShapes[index]);
            builder.addChoice (id (".dest"), version, name ("Destination"), choices::modulationDestination(), defaultDestinations[index]);
            builder.addChoice (id (".sync"), version, name ("Free / Sync"), choices::freeSync(), 0);
            builder.addChoice (id (".division"), version, name ("Division"), choices::tempoDivision(), quarterNote);
        }
    }

    void addDriftGlideAndFluxRows (LayoutBuilder& builder)
    {
        builder.addFloat ("engine.drift.rate", 3, "Oscillator Drift Rate", Range (0.0f, 100.0f, 0.1f), 50.0f);
        builder.addFloat ("voice.glide", 3, "Glide", Range (0.0f, 100.0f, 0.1f), 0.0f);
        builder.addFloat ("reverb.damp", 4, "Reverb Damp", makeLogHzRange (1000.0f, 12000.0f), 6000.0f,
                          juce::AudioParameterFloatAttributes().withLabel ("Hz"));
        builder.addChoice ("mod.flux.range", 4, "Mod Range", choices::fluxRange(), 1);
        builder.addFloat ("mod.flux.time", 4, "Mod Time", Range (0.0f, 100.0f, 0.1f), 50.0f);
        builder.addChoice ("mod.flux.shape", 4, "Mod LFO Shape", choices::fluxShape(), 0);
        builder.addFloat ("mod.flux.drive", 4, "Mod Drive", Range (0.0f, 100.0f, 0.1f), 0.0f);
        builder.addChoice ("mod.flux.stereo", 4, "Mod Stereo", choices::fluxStereo(), 1);
        builder.addChoice ("mod.flux.sync", 4, "Mod Sync", choices::freeSync(), 0);
        builder.addChoice ("mod.flux.division", 4, "Mod Division", choices::tempoDivision(), 3);
    }

    void addAuxEnvelopeAndMacroRows (LayoutBuilder& builder)
    {
        builder.addFloat ("aux.env.attack", 5, "Aux Env Attack", makeEnvelopeTimeRange(), 0.01f);
        builder.addFloat ("aux.env.decay", 5, "Aux Env Decay", makeEnvelopeTimeRange(), 0.2f);
        builder.addFloat ("aux.env.sustain", 5, "Aux Env Sustain", Range (0.0f, 1.0f, 0.0f), 0.0f);
        builder.addFloat ("aux.env.release", 5, "Aux Env Release", makeEnvelopeTimeRange(), 0.2f);

        for (int m = 1; m <= 4; ++m)
            builder.addFloat (numbered ("macro", m, ".value"), 5, numbered ("Macro ", m, {}), Range (0.0f, 100.0f, 0.1f), 0.0f);

        builder.addInteger ("keytrack.center", 5, "Key Track Center", 0, 127, 60);
    }

    void addMatrixRows (LayoutBuilder& builder)
    {
        for (int slot = 1; slot <= 24; ++slot)
        {
            const auto version = slot <= 16 ? 5 : 6; // slots 17 to 24 came one version later
            const auto id = [slot] (const char* suffix) { return "matrix" + matrixSlot (slot) + suffix; };
            const auto name = [slot] (const char* part) { return "Matrix " + matrixSlot (slot) + " " + part; };

            builder.addChoice (id (".source"), version, name ("Source"), choices::modulationSource(), 0);
            builder.addChoice (id (".dest"), version, name ("Destination"), choices::modulationDestination(), 0);
            builder.addFloat (id (".depth"), version, name ("Depth"), Range (-100.0f, 100.0f, 0.1f), 0.0f);
            builder.addChoice (id (".mode"), version, name ("Mode"), choices::matrixMode(), 0);
        }
    }

    void addGlideAndSecondFilterRows (LayoutBuilder& builder, vornith::model::AtomicSinglePolivoksModes& modes)
    {
        builder.addChoice ("voice.glide.mode", 6, "Glide Mode", choices::glideMode(), 0);

        for (int n = 1; n <= 3; ++n)
            builder.addFloat (numbered ("osc", n, ".glide"), 6, numbered ("Osc ", n, " Glide"), Range (0.0f, 100.0f, 0.1f), 0.0f);

        builder.addFilterModel ("filter2.mode", 6, "Filter 2 Mode", modes, true);
        builder.addFloat ("filter2.frequency", 6, "Filter 2 Frequency", makeLogHzRange (20.0f, 20000.0f), 1000.0f);
        builder.addFloat ("filter2.resonance", 6, "Filter 2 Resonance", Range (0.0f, 1.0f, 0.0f), 0.0f);
        builder.addFloat ("filter2.drive", 6, "Filter 2 Drive", Range (-12.0f, 36.0f, 0.0f), 0.0f);
        builder.addFloat ("filter2.env.amount", 6, "Filter 2 Envelope Amount", makeEnvelopeAmountRange(), 0.0f);

        for (int n = 1; n <= 3; ++n)
            builder.addChoice (numbered ("osc", n, ".filter"), 6, numbered ("Osc ", n, " Filter"), choices::oscillatorFilter(), 0);
    }

    void addPhaseAndPolyGlideRows (LayoutBuilder& builder)
    {
        for (int n = 1; n <= 2; ++n)
        {
            builder.addChoice (numbered ("lfo", n, ".phase.mode"), 7, numbered ("LFO ", n, " Phase Mode"), choices::phaseMode(), 0);
            builder.addFloat (numbered ("lfo", n, ".phase.position"), 7, numbered ("LFO ", n, " Phase Position"),
                              Range (0.0f, 360.0f, 0.0f), 0.0f, degreeAttributes());
        }

        builder.addSwitch ("voice.poly.glide", 8, "Poly Glide", true);
    }
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (vornith::model::AtomicSinglePolivoksModes& modes)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    LayoutBuilder builder { layout };

    addOscillatorRows (builder);                   // rows 0 to 26
    addFilterAndEnvelopeRows (builder);            // 27 to 38
    addDelayRows (builder);                        // 39 to 48
    addVoiceAndFilterModelRows (builder, modes);   // 49 to 51
    addReverbRows (builder);                       // 52 to 59
    addSaturationAndLoFiRows (builder);            // 60 to 71
    addModulationEffectRows (builder);             // 72 to 77
    addFirstLfoRows (builder);                     // 78 to 89
    addDriftGlideAndFluxRows (builder);            // 90 to 99
    addAuxEnvelopeAndMacroRows (builder);          // 100 to 108
    addMatrixRows (builder);                       // 109 to 204
    addGlideAndSecondFilterRows (builder, modes);  // 205 to 216
    addPhaseAndPolyGlideRows (builder);            // 217 to 221
    addGeneratedRows (builder);                    // 222 to 505

    jassert (builder.nextRow() == parameterCount);
    return layout;
}

} // namespace vornith::state

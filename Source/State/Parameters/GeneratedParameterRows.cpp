/*
 * Adds the table-driven host parameters to the layout, one for each remaining row. A row's id is
 * looked up in an ordered rule list, and the rule found decides which kind of parameter is built,
 * its labels and its display name. Numbers come from the parameter tables at the same row, except
 * where a rule or a fixed curve replaces them. The builder keeps the row count, so the
 * hand-declared rows must already be in place when this starts.
 */
#include "State/Parameters/GeneratedParameterRows.h"

#include "State/Parameters/LayoutBuilder.h"
#include "State/Parameters/ParameterChoices.h"
#include "State/Parameters/ParameterCurves.h"
#include "State/Parameters/ParameterTables.h"

#include <string_view>

namespace vornith::state
{

namespace
{
    // Selects the builder call and the value range in addGeneratedRow; a new form needs a case
    // there too.
    enum class Form
    {
        linear,         // table minimum to maximum, skew 1
        centred,        // linear, skewed so that `centre` sits at the knob's middle
        envelopeTime,
        envelopeAmount,
        logHz,
        degrees,        // linear 0..360 with the degree text
        choice,
        toggle,
        integer
    };

    // How a rule's pattern is compared with an id. The comparison is case-sensitive in each form.
    enum class Match
    {
        exact,
        suffix,
        contains
    };

    // Rules are filled in by position, so a field added in the middle would shift the values of
    // the entries below. The trailing fields have defaults, which lets a plain suffix rule stop
    // after its form or labels.
    struct Rule
    {
        Match match;
        std::string_view pattern;
        Form form;
        // Required for Form::choice, where it is called without a null test; the other forms do
        // not read it.
        juce::StringArray (*labels)() = nullptr;
        const char* name = nullptr;  // the id is the name unless one is given
        // Read by Form::centred alone. It must lie strictly between the row's table minimum and
        // maximum, because the skew is computed from the logarithm of its relative position.
        float centre = 0.0f;
        // Any negative value means "use the table", so that 0 remains available as a real
        // override.
        int hostDefault = -1;        // a choice default that differs from the table
    };

    // The first matching rule gives a row's kind, so exact ids come before the
    // suffixes they would also match (".mode", ".attack", ...).
    const Rule rules[] {
        { Match::exact, "lfo3.rate", Form::centred, nullptr, "LFO 3 Rate", 2.0f },
        { Match::exact, "lfo3.depth", Form::linear, nullptr, "LFO 3 Depth" },
        { Match::exact, "lfo3.shape", Form::choice, choices::lfoShape, "LFO 3 Shape" },
        { Match::exact, "lfo3.dest", Form::choice, choices::modulationDestination, "LFO 3 Destination" },
        { Match::exact, "lfo3.sync", Form::choice, choices::freeSync, "LFO 3 Free / Sync" },
        { Match::exact, "lfo3.division", Form::choice, choices::tempoDivision, "LFO 3 Division" },
        { Match::exact, "lfo3.phase.mode", Form::choice, choices::phaseMode, "LFO 3 Phase Mode" },
        { Match::exact, "lfo3.phase.position", Form::degrees, nullptr, "LFO 3 Phase Position" },
        { Match::exact, "filter3.mode", Form::choice, choices::utilityFilterMode, "Filter C Mode" },
        { Match::exact, "filter3.frequency", Form::logHz, nullptr, "Filter C Frequency" },
        { Match::exact, "filter3.resonance", Form::linear, nullptr, "Filter C Resonance" },
        { Match::exact, "filter3.drive", Form::linear, nullptr, "Filter C Drive" },
        { Match::exact, "filter3.env.amount", Form::envelopeAmount, nullptr, "Filter C Envelope Amount" },
        // Filter 2 follows its own envelope by default; the table keeps index 0,
        // the link to filter 1 that older states meant when they had no value.
        { Match::exact, "filter2.env.source", Form::choice, choices::filter2EnvelopeSource, nullptr, 0.0f, 3 },
        { Match::exact, "master.age", Form::linear, nullptr, "Master Age" },
        { Match::exact, "arp.sync", Form::toggle, nullptr, "ARP Tempo Sync" },
        { Match::exact, "arp.rateHz", Form::centred, nullptr, "ARP Free Rate", 8.0f },
        { Match::exact, "filter2.env.link", Form::toggle },
        { Match::exact, "aftertouch.amount", Form::linear },

        { Match::suffix, ".env.source", Form::choice, choices::envelopeSource },
        { Match::suffix, ".mode", Form::choice, choices::oscillatorMode },
        { Match::suffix, ".wavetable.table", Form::choice, choices::wavetable },
        { Match::suffix, ".wavetable.position", Form::linear },
        { Match::contains, ".curve.", Form::linear },
        { Match::suffix, ".attack", Form::envelopeTime },
        { Match::suffix, ".decay", Form::envelopeTime },
        { Match::suffix, ".release", Form::envelopeTime },
        { Match::suffix, ".sustain", Form::linear },
        { Match::suffix, ".pitch.snap", Form::choice, choices::pitchSnap },
        { Match::suffix, ".shape.editable", Form::toggle },
        { Match::suffix, ".dest.extended", Form::choice, choices::wavetablePositionLayer },
        { Match::suffix, ".dest.filter3", Form::choice, choices::filter3Layer },
        { Match::suffix, ".dest.semitone", Form::choice, choices::semitoneLayer },
        { Match::suffix, ".dest.modulator", Form::choice, choices::modulatorLayer },
        { Match::suffix, ".dest.aftertouch", Form::toggle },
        { Match::suffix, ".source.filterB", Form::toggle },
        { Match::suffix, ".source.extended046", Form::choice, choices::sourceLayer },
        { Match::suffix, ".filterC", Form::toggle },
        { Match::contains, ".fx.", Form::toggle },
        { Match::suffix, ".vintage", Form::toggle },
        { Match::suffix, ".key.low", Form::integer },
        { Match::suffix, ".key.high", Form::integer },
        { Match::suffix, ".midi.cc", Form::integer },
        { Match::suffix, ".oneshot.enabled", Form::toggle },
        { Match::contains, "pitchbend.range.", Form::integer },
    };

    // An empty suffix or contains pattern would match every id and hide all the rules after it.
    bool matches (const Rule& rule, std::string_view id) noexcept
    {
        switch (rule.match)
        {
            case Match::exact:    return id == rule.pattern;
            case Match::suffix:   return id.ends_with (rule.pattern);
            case Match::contains: return id.find (rule.pattern) != std::string_view::npos;
        }

        return false;
    }

    // Walks the list from the top and stops at the first hit. Order also matters among the
    // patterns: an id that contains ".curve." and ends in ".attack" becomes linear, because the
    // curve rule stands above the envelope time rule.
    const Rule& ruleFor (std::string_view id) noexcept
    {
        for (const auto& rule : rules)
            if (matches (rule, id))
                return rule;

        // In a release build the assertion does nothing, and the unmatched row becomes a plain
        // linear float named after its id.
        jassertfalse; // a new generated row needs a rule
        // Static because the function returns a reference, which must stay valid after the return.
        static const Rule plainFloat { Match::exact, {}, Form::linear };
        return plainFloat;
    }

    // Adds exactly one parameter in every case of the switch, which keeps the caller's loop
    // counter and the builder's own row in step.
    void addGeneratedRow (LayoutBuilder& builder, int row)
    {
        const auto index = static_cast<std::size_t> (row);
        const auto id = parameterIds[index];
        const auto& rule = ruleFor (id);

        // The length is passed along because a string_view need not end in a null character.
        const juce::String idText { id.data(), id.size() };
        const juce::String name = rule.name != nullptr ? juce::String (rule.name) : idText;
        const auto version = versionHintForGeneratedRow (row);

        const auto minimum = parameterMinimums[index];
        const auto maximum = parameterMaximums[index];
        const auto step = parameterSteps[index];
        const auto tableDefault = parameterDefaults[index];
        // Used by the choice and integer forms. For "filter2.env.source" the override makes it 3
        // although the table says 0. Without an override the cast drops any fraction of the table
        // value.
        const auto wholeDefault = rule.hostDefault >= 0 ? rule.hostDefault : static_cast<int> (tableDefault);

        switch (rule.form)
        {
            case Form::linear:
                builder.addFloat (idText, version, name, { minimum, maximum, step }, tableDefault);
                break;
            case Form::centred:
                builder.addFloat (idText, version, name, makeCentredRange (minimum, maximum, step, rule.centre), tableDefault);
                break;
            case Form::envelopeTime:
                // The table's minimum, maximum and step are not used here or for envelope amounts;
                // the curve brings its own limits.
                builder.addFloat (idText, version, name, makeEnvelopeTimeRange(), tableDefault);
                break;
            case Form::envelopeAmount:
                builder.addFloat (idText, version, name, makeEnvelopeAmountRange(), tableDefault);
                break;
            case Form::logHz:
                // Both limits must be above zero for the logarithmic curve, and the table step is
                // ignored.
                builder.addFloat (idText, version, name, makeLogHzRange (minimum, maximum), tableDefault);
                break;
            case Form::degrees:
                builder.addFloat (idText, version, name, { minimum, maximum, step }, tableDefault, degreeAttributes());
                break;
            case Form::choice:
                builder.addChoice (idText, version, name, rule.labels(), wholeDefault);
                break;
            case Form::toggle:
                // The table stores switches as numbers; a default of exactly 0.5 counts as off.
                builder.addSwitch (idText, version, name, tableDefault > 0.5f);
                break;
            case Form::integer:
                builder.addInteger (idText, version, name, static_cast<int> (minimum), static_cast<int> (maximum), wholeDefault);
                break;
        }
    }
} // namespace

// The hint becomes part of the JUCE parameter id, and JUCE uses it to keep Audio Unit parameters
// in order when later versions add more. A row that has been released should therefore keep its
// hint, and new rows need a band of their own at the end.
int versionHintForGeneratedRow (int row) noexcept
{
    // Each band of rows arrived with one plug-in version.
    if (row <= 301) return 9;
    // The tests run upwards, so an upper bound is enough for each band: row 302 fails the first
    // test and gets 10, row 389 alone gets 11, and row 390 gets 12.
    if (row <= 388) return 10;
    if (row == 389) return 11;
    if (row <= 431) return 12;
    if (row <= 433) return 13;
    if (row <= 435) return 14;
    if (row <= 472) return 15;
    if (row <= 475) return 16;
    return 17;
}

void addGeneratedRows (LayoutBuilder& builder)
{
    // Rows 0 to 221 must have been appended through this same builder.
    jassert (builder.nextRow() == firstGeneratedRow);

    // The start row is read once; after that the loop and the builder each advance by one per
    // parameter.
    for (int row = builder.nextRow(); row < parameterCount; ++row)
        addGeneratedRow (builder, row);
}

} // namespace vornith::state

#pragma once

#include "Parameters/ChoiceLabels.h"

#include <string_view>

namespace vornith::parameters
{

/** What a host parameter holds. */
enum class Kind : unsigned char
{
    floating,
    choice,      ///< an index into `labels`
    toggle,      ///< 0 off, 1 on
    integer,
    filterModel  ///< a filter's model, kept in the word both filters share
};

/** How a host knob's travel 0..1 maps onto the plain range. */
enum class Curve : unsigned char
{
    linear,         ///< minimum..maximum with `hostStep` and `skew`
    envelopeTime,   ///< the envelope time curve over 0..10 s
    envelopeAmount, ///< linear with the zero amount at the knob's middle
    logHz           ///< evenly spread in octaves
};

/** Text forms that show more than a plain number. */
enum class Text : unsigned char
{
    standard,
    signedPercent, ///< "+25.0%"
    degrees        ///< "90.0 degrees"
};

/** A closed plain range. */
struct Bounds
{
    float minimum;
    float maximum;

    constexpr bool contains (float value) const noexcept { return value >= minimum && value <= maximum; }
};

/** One host parameter: everything the layout, the stored state, the audio
    thread's reader and the sound engine know about it. Values are plain units
    (choice index; 0 or 1 for switches).

    Two columns come twice on purpose. `defaultValue` and `step` are what stored
    states are checked against and filled from, and were fixed when those states
    were written; `hostDefault` and `hostStep` are what a host shows and resets
    to. In a few rows they differ, and both must stay as they are. */
struct Parameter
{
    std::string_view id;
    std::string_view name;      ///< empty: the host shows the id
    int versionHint = 1;        ///< the plug-in version that introduced the parameter
    Kind kind = Kind::floating;
    Bounds bounds { 0.0f, 1.0f };
    float step = 0.0f;          ///< stored-state step (0 = continuous)
    float defaultValue = 0.0f;  ///< stored-state default
    float hostStep = 0.0f;
    float hostDefault = 0.0f;
    Curve curve = Curve::linear;
    float skew = 1.0f;          ///< of a linear curve
    float centre = 0.0f;        ///< when not 0: the value a linear curve puts at the knob's middle
    Text text = Text::standard;
    std::string_view unit;      ///< the label hosts show beside the value
    labels::List labels;        ///< of a choice

    constexpr float minimum() const noexcept { return bounds.minimum; }
    constexpr float maximum() const noexcept { return bounds.maximum; }
    constexpr std::string_view shownName() const noexcept { return name.empty() ? id : name; }

    //==========================================================================
    // Where the host's column parts from the stored one.
    constexpr Parameter withHostDefault (float value) const noexcept { auto p = *this; p.hostDefault = value; return p; }
    constexpr Parameter withHostStep (float value) const noexcept { auto p = *this; p.hostStep = value; return p; }
    constexpr Parameter shownAs (Text form, std::string_view label) const noexcept
    {
        auto p = *this;
        p.text = form;
        p.unit = label;
        return p;
    }
};

//==============================================================================
// Row makers, one per kind of knob. The host columns start equal to the stored
// ones.

constexpr Parameter number (std::string_view id, std::string_view name, int version,
                            Bounds bounds, float step, float defaultValue) noexcept
{
    Parameter p;
    p.id = id;
    p.name = name;
    p.versionHint = version;
    p.bounds = bounds;
    p.step = step;
    p.defaultValue = defaultValue;
    p.hostStep = step;
    p.hostDefault = defaultValue;
    return p;
}

/** A linear range skewed so that `centre` sits at the knob's middle. */
constexpr Parameter centred (std::string_view id, std::string_view name, int version,
                             Bounds bounds, float step, float centre, float defaultValue) noexcept
{
    auto p = number (id, name, version, bounds, step, defaultValue);
    p.centre = centre;
    return p;
}

constexpr Parameter skewed (std::string_view id, std::string_view name, int version,
                            Bounds bounds, float skew, float defaultValue) noexcept
{
    auto p = number (id, name, version, bounds, 0.0f, defaultValue);
    p.skew = skew;
    return p;
}

inline constexpr Bounds envelopeSeconds { 0.0f, 10.0f };
inline constexpr Bounds envelopeAmountPercent { -100.0f, 100.0f };
inline constexpr float envelopeAmountStep = 0.1f;

constexpr Parameter envelopeTime (std::string_view id, std::string_view name, int version, float defaultValue) noexcept
{
    auto p = number (id, name, version, envelopeSeconds, 0.0f, defaultValue);
    p.curve = Curve::envelopeTime;
    return p;
}

constexpr Parameter envelopeAmount (std::string_view id, std::string_view name, int version, float defaultValue) noexcept
{
    auto p = number (id, name, version, envelopeAmountPercent, envelopeAmountStep, defaultValue);
    p.curve = Curve::envelopeAmount;
    return p;
}

constexpr Parameter logHz (std::string_view id, std::string_view name, int version, Bounds bounds, float defaultValue) noexcept
{
    auto p = number (id, name, version, bounds, 0.0f, defaultValue);
    p.curve = Curve::logHz;
    return p;
}

constexpr Parameter choice (std::string_view id, std::string_view name, int version, labels::List list, int defaultIndex) noexcept
{
    auto p = number (id, name, version, { 0.0f, static_cast<float> (list.size()) - 1.0f }, 1.0f, static_cast<float> (defaultIndex));
    p.kind = Kind::choice;
    p.labels = list;
    return p;
}

constexpr Parameter toggle (std::string_view id, std::string_view name, int version, bool defaultOn) noexcept
{
    auto p = number (id, name, version, { 0.0f, 1.0f }, 1.0f, defaultOn ? 1.0f : 0.0f);
    p.kind = Kind::toggle;
    return p;
}

constexpr Parameter integer (std::string_view id, std::string_view name, int version, Bounds bounds, int defaultValue) noexcept
{
    auto p = number (id, name, version, bounds, 1.0f, static_cast<float> (defaultValue));
    p.kind = Kind::integer;
    return p;
}

/** The three filter models; the host parameter keeps its labels. */
constexpr Parameter filterModel (std::string_view id, std::string_view name, int version) noexcept
{
    auto p = number (id, name, version, { 0.0f, 2.0f }, 1.0f, 0.0f);
    p.kind = Kind::filterModel;
    return p;
}

} // namespace vornith::parameters

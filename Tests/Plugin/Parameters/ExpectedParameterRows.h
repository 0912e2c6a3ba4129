#pragma once

// The host parameters as the instrument promises them, written down on their
// own so that the tests never read back what the production tables say.

#include <string>
#include <vector>

namespace quarmelo::test
{

enum class Kind
{
    floating,
    choice,
    toggle,
    integer,
    filterModel
};

enum class Curve
{
    linear,         // start..end with `interval` and `skew`
    envelopeTime,
    envelopeAmount,
    logHz
};

enum class Text
{
    standard,
    signedPercent,
    degrees
};

struct ExpectedRow
{
    std::string id;
    std::string name;
    Kind kind = Kind::floating;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float interval = 0.0f;      // step of the host parameter
    float skew = 1.0f;
    Curve curve = Curve::linear;
    float hostDefault = 0.0f;   // plain units (index for choices, 0/1 for switches)
    int version = 0;
    std::string label;
    Text text = Text::standard;
    std::vector<std::string> labels;

    // The parallel tables: equal to the host parameter except in a few rows.
    float tableDefault = 0.0f;
    float tableStep = 0.0f;
};

/** All 506 rows in host order. */
const std::vector<ExpectedRow>& expectedRows();

/** Splits "a|b|c" into labels. */
std::vector<std::string> labelList (const std::string& joined);

} // namespace quarmelo::test

// The model's tables name parameters by id and by control number, and the
// host's destination choices name destination rows by label. These tests hold
// the two sides together.

#include "DSP/Modulation/DestinationLayers.h"
#include "DSP/Modulation/ModDestinations.h"
#include "Preview/Control.h"
#include "State/Parameters/ParameterChoices.h"
#include "State/Parameters/ParameterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using namespace vornith::dsp::mod;
using vornith::preview::controlIds;
using vornith::preview::indexOf;
using vornith::state::parameterIds;

// The returned position also indexes the minimum and maximum tables. An unknown id gives -1, which
// must be ruled out before the cast to an unsigned index.
int rowOfId (std::string_view id)
{
    const auto found = std::find (parameterIds.begin(), parameterIds.end(), id);
    return found == parameterIds.end() ? -1 : static_cast<int> (found - parameterIds.begin());
}

// A star stands for exactly one digit and all other characters must be equal. "osc*.pan" therefore
// matches "osc2.pan", but not "osc12.pan", whose length differs.
bool matchesPattern (std::string_view pattern, std::string_view id)
{
    if (pattern.size() != id.size())
        return false;
    for (std::size_t i = 0; i < id.size(); ++i)
    {
        const bool digit = id[i] >= '0' && id[i] <= '9';
        // The condition is true on a mismatch: a non-digit under the star, or a different
        // character elsewhere.
        if (pattern[i] == '*' ? ! digit : pattern[i] != id[i])
            return false;
    }
    return true;
}

// Converts to std::string so that the labels compare directly with the table's text.
std::vector<std::string> labelsOf (const juce::StringArray& list)
{
    std::vector<std::string> labels;
    for (const auto& label : list)
        labels.push_back (label.toStdString());
    return labels;
}

} // namespace

TEST (ModelAgainstParameters, EveryLayerChoiceShowsTheLabelOfItsDestination)
{
    namespace choices = vornith::state::choices;
    // Order matters: position in this list selects the layer rule. The list ends with the
    // modulator layer and has no entry for aftertouch.
    const std::vector<std::vector<std::string>> layerChoices {
        labelsOf (choices::modulationDestination()),
        labelsOf (choices::wavetablePositionLayer()),
        labelsOf (choices::filter3Layer()),
        labelsOf (choices::semitoneLayer()),
        labelsOf (choices::modulatorLayer()),
    };

    for (std::size_t layer = 0; layer < layerChoices.size(); ++layer)
    {
        const auto& rule = destinationLayerRules[layer];
        const auto& labels = layerChoices[layer];
        SCOPED_TRACE (std::string (rule.idSuffix));

        // One more than the rule's count, as choice 0 is included. It is fatal because the loop
        // below indexes up to that count.
        ASSERT_EQ (labels.size(), static_cast<std::size_t> (rule.count) + 1);
        if (layer > 0)
        {
            EXPECT_EQ (labels[0], "Legacy route");
        }

        // Starts at 1 above the base layer, where choice 0 names no destination. In the modulator
        // layer choice 1 must read like row 70 + 1.
        for (int k = layer == 0 ? 0 : 1; k <= rule.count; ++k)
            EXPECT_EQ (labels[static_cast<std::size_t> (k)],
                       destinations[static_cast<std::size_t> (rule.offset + k)].label) << "choice " << k;
    }
}

// A plain id must exist as a parameter, while a star id must match three of them.
TEST (ModelAgainstParameters, EveryDestinationDrivesExistingParameters)
{
    for (std::size_t i = 0; i < destinations.size(); ++i)
    {
        const auto id = destinations[i].parameterId;

        if (id.find ('*') == std::string_view::npos)
        {
            EXPECT_GE (rowOfId (id), 0) << "row " << i << " " << id;
            continue;
        }

        std::vector<std::string_view> matches;
        for (const auto& parameterId : parameterIds)
            if (matchesPattern (id, parameterId))
                matches.push_back (parameterId);

        // Fatal, as the loop below reads three matches. They are collected in parameter order, so
        // this also requires oscillators 1, 2 and 3 to follow one another in that order.
        ASSERT_EQ (matches.size(), 3u) << "row " << i << " " << id;
        for (std::size_t osc = 0; osc < 3; ++osc)
            EXPECT_EQ (matches[osc].substr (0, 4), "osc" + std::to_string (osc + 1));
    }
}

// Three LFOs and 24 matrix slots with six layers each make 162 parameters to find.
TEST (ModelAgainstParameters, LayerParametersExistForEveryLfoAndSlotWithTheLayerRanges)
{
    std::vector<std::string> owners { "lfo1", "lfo2", "lfo3" };
    // Slot numbers have two digits in the ids: slot 9 is "matrix09", slot 10 is "matrix10".
    for (int slot = 1; slot <= 24; ++slot)
        owners.push_back ((slot < 10 ? "matrix0" : "matrix") + std::to_string (slot));

    for (const auto& owner : owners)
        for (const auto& rule : destinationLayerRules)
        {
            const auto id = owner + std::string (rule.idSuffix);
            const auto row = rowOfId (id);
            // Has to stop the test, since -1 cast to an unsigned index would read far outside the
            // range tables.
            ASSERT_GE (row, 0) << id;
            // The range must run from 0 to the layer's count, so that a stored value is the choice
            // number itself: 0 to 38 for the modulator layer.
            EXPECT_EQ (vornith::state::parameterMinimums[static_cast<std::size_t> (row)], 0.0f) << id;
            EXPECT_EQ (vornith::state::parameterMaximums[static_cast<std::size_t> (row)],
                       static_cast<float> (rule.count)) << id;
        }
}

TEST (ModelAgainstParameters, LfoLayerControlsAreTheLfoLayerParameters)
{
    for (std::size_t lfo = 0; lfo < 3; ++lfo)
    {
        const auto head = "lfo" + std::to_string (lfo + 1);
        const auto& tier = vornith::preview::lfoDestinationTiers[lfo];
        // Listed in the order of the layer rules, because the loop below pairs the two by index.
        const vornith::preview::Control layers[] {
            tier.base, tier.extended, tier.filter3,
            vornith::preview::lfoSemitoneLayer (lfo),
            vornith::preview::lfoModulatorLayer (lfo),
            vornith::preview::lfoAftertouchLayer (lfo),
        };

        for (std::size_t layer = 0; layer < destinationLayerCount; ++layer)
            EXPECT_EQ (controlIds[indexOf (layers[layer])], head + std::string (destinationLayerRules[layer].idSuffix));
    }

    // Both mode controls come before both vintage controls, so entries i and i + 2 belong to the
    // same filter.
    const char* filterModeIds[] { "filter.mode", "filter2.mode", "filter.vintage", "filter2.vintage" };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ (controlIds[indexOf (vornith::preview::filterModeGroup[i])], filterModeIds[i]);
}

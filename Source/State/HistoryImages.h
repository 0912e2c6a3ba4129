#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

namespace vornith::state::history
{
/** Before- and after-images of an undo step: either one root property of the
    state tree or a group of parameters that one control moves together. */
inline const juce::Identifier rootPropertyType { "ROOT_PROPERTY" };
inline const juce::Identifier parameterGroupType { "PARAMETER_GROUP" };
inline const juce::Identifier keyProperty { "key" };
inline const juce::Identifier valueProperty { "value" };

using ParameterValues = std::vector<std::pair<juce::String, float>>;

juce::ValueTree makeRootPropertyImage (const juce::Identifier& key, const juce::var& value);

/** One "PARAM" child (id, value widened to double) per pair, in the given order. */
juce::ValueTree makeParameterGroupImage (const juce::String& groupKey, const ParameterValues& parameters);

/** The after-image of a before-image, read from the state tree at the end of
    the transaction, when the recorded item changed. Nothing when it did not,
    or when the state lacks the property or one of the parameters. */
std::optional<juce::ValueTree> changedAfterImage (const juce::ValueTree& beforeImage, const juce::ValueTree& state);
} // namespace vornith::state::history

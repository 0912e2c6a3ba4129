/*
 * Builds and compares the small ValueTrees that record what an undo step touched. A before-image
 * is made when the change begins, and changedAfterImage later uses it as a template: it copies the
 * image, fills in the values the state holds now and returns the copy only if something differs.
 * The image's type selects the path, and an unknown type gives nothing.
 */
#include "State/HistoryImages.h"

#include "State/StateIdentifiers.h"

namespace vornith::state::history
{
namespace
{
    std::optional<juce::ValueTree> changedRootProperty (const juce::ValueTree& before, const juce::ValueTree& state)
    {
        const auto key = before.getProperty (keyProperty).toString();
        // The empty key is ruled out first because a juce::Identifier must not be built from an
        // empty string.
        if (key.isEmpty() || ! state.hasProperty (juce::Identifier (key)))
            return std::nullopt;

        // A ValueTree is a handle to shared data, so only a deep copy keeps the before-image
        // unchanged.
        auto after = before.createCopy();
        after.setProperty (valueProperty, state.getProperty (juce::Identifier (key)), nullptr);
        if (before.getProperty (valueProperty) == after.getProperty (valueProperty))
            return std::nullopt;
        return after;
    }

    std::optional<juce::ValueTree> changedParameterGroup (const juce::ValueTree& before, const juce::ValueTree& state)
    {
        if (before.getNumChildren() == 0)
            return std::nullopt;

        auto after = before.createCopy();
        bool changed = false;
        // The loop variable is also a handle, so setting its property writes into the copied
        // group.
        for (auto parameter : after)
        {
            const auto current = state.getChildWithProperty (parameterIdProperty,
                                                             parameter.getProperty (parameterIdProperty));
            // One absent parameter discards the whole group, as a partial image could not be
            // restored as a unit.
            if (! current.isValid())
                return std::nullopt;
            const auto& value = current.getProperty (parameterValueProperty);
            if (parameter.getProperty (parameterValueProperty) != value)
                changed = true;
            // Unchanged values are kept too, so both images have the same children in the same
            // order, which applying a step relies on.
            parameter.setProperty (parameterValueProperty, value, nullptr);
        }
        if (! changed)
            return std::nullopt;
        return after;
    }
} // namespace

juce::ValueTree makeRootPropertyImage (const juce::Identifier& key, const juce::var& value)
{
    juce::ValueTree image (rootPropertyType);
    image.setProperty (keyProperty, key.toString(), nullptr);
    image.setProperty (valueProperty, value, nullptr);
    return image;
}

juce::ValueTree makeParameterGroupImage (const juce::String& groupKey, const ParameterValues& parameters)
{
    juce::ValueTree image (parameterGroupType);
    image.setProperty (keyProperty, groupKey, nullptr);
    for (const auto& [id, value] : parameters)
    {
        juce::ValueTree parameter (parameterType);
        parameter.setProperty (parameterIdProperty, id, nullptr);
        parameter.setProperty (parameterValueProperty, (double) value, nullptr);
        image.appendChild (parameter, nullptr);
    }
    return image;
}

std::optional<juce::ValueTree> changedAfterImage (const juce::ValueTree& beforeImage, const juce::ValueTree& state)
{
    if (beforeImage.hasType (rootPropertyType))
        return changedRootProperty (beforeImage, state);
    if (beforeImage.hasType (parameterGroupType))
        return changedParameterGroup (beforeImage, state);
    return std::nullopt;
}
} // namespace vornith::state::history

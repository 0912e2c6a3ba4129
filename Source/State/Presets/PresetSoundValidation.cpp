/*
 * Checks a value tree that describes a sound and decodes it into a ValidatedSound, refusing the
 * whole tree at the first thing it does not recognise. validateCurrentSoundTree looks at the
 * root's type, property names and schema, then hands the rack order, parameters and sample bundles
 * to one reader each. The readers fill a local result, which reaches the caller only when all of
 * them succeed. Callers get the validator through an atomic function pointer, so another can be
 * installed in its place.
 */
#include "State/Presets/PresetHost.h"

#include "State/Samples/OneShotState.h"
#include "State/StateIdentifiers.h"

#include <atomic>
#include <cmath>

namespace vornith::state
{
namespace
{
std::atomic<SoundTreeValidator>& validatorSlot()
{
    // Being local to the function, the slot is initialised on first use, even by another file's
    // static constructor. It starts with a real validator, so a load does not see null.
    static std::atomic<SoundTreeValidator> slot { &validateCurrentSoundTree };
    return slot;
}

// Preset header names pass only when `preset` is set; in any other tree they count as unknown and
// the tree is refused.
bool knownRootProperty (const juce::Identifier& name, bool preset)
{
    static const juce::Identifier sound[] { schemaVersionProperty, productVersionProperty, rackOrderProperty,
                                            editableShapesProperty, "oneShotsV1", "customWavetablesV1",
                                            macroNamesProperty, "oneNoteRoleRouting", "arpeggiator" };
    static const juce::Identifier header[] { presetNameProperty, presetCategoryProperty, presetAuthorProperty,
                                             presetCommentProperty, presetBankProperty };

    for (const auto& known : sound)
        if (name == known)
            return true;

    if (preset)
        for (const auto& known : header)
            if (name == known)
                return true;

    return false;
}

bool readRackOrder (const juce::var& value, std::array<std::uint8_t, 5>& order)
{
    // A missing order is allowed and leaves `order` as the caller passed it.
    if (value.isVoid())
        return true;

    const auto parts = juce::StringArray::fromTokens (value.toString(), ",", {});

    if (parts.size() != 5)
        return false;

    std::array<bool, 5> seen {};

    for (int i = 0; i < 5; ++i)
    {
        const auto& part = parts[i];

        // Exactly one digit per part, so "02", " 2" and "-1" are refused before conversion.
        if (part.length() != 1 || ! juce::CharacterFunctions::isDigit (part[0]))
            return false;

        const auto digit = part.getIntValue();

        // The range test must come first because it guards the index into `seen`. Five distinct
        // digits from 0 to 4 are a full permutation: "2,3,3,0,1" fails at its second 3.
        if (digit > 4 || seen[(size_t) digit])
            return false;

        seen[(size_t) digit] = true;
        order[(size_t) i] = (std::uint8_t) digit;
    }

    return true;
}

bool onStepGrid (double value, int index)
{
    const auto step = (double) parameterSteps[(size_t) index];

    // A step of zero or less marks a continuous parameter, which has no grid to miss.
    if (step <= 0.0)
        return true;

    // Counts steps from the minimum and allows a thousandth of a step for float rounding. With
    // minimum 0 and step 0.5, 1.25 is 2.5 steps and is refused.
    const auto steps = (value - (double) parameterMinimums[(size_t) index]) / step;
    return std::abs (steps - std::round (steps)) <= 1.0e-3;
}

// Children must match the parameter table one for one and in its order. On failure `values` may be
// partly written.
bool readParameters (const juce::ValueTree& tree, std::array<float, parameterCount>& values)
{
    if (tree.getNumChildren() != parameterCount)
        return false;

    for (int i = 0; i < parameterCount; ++i)
    {
        const auto child = tree.getChild (i);
        const auto& value = child.getProperty (parameterValueProperty);

        if (! child.hasType (parameterType) || child.getNumProperties() != 2
            || child.getProperty (parameterIdProperty).toString()
                   != juce::String (parameterIds[(size_t) i].data(), parameterIds[(size_t) i].size())
            || ! (value.isDouble() || value.isInt() || value.isInt64()))
            return false;

        const auto number = (double) value;

        // NaN compares false with both bounds, so without the isfinite test it would pass for a
        // continuous parameter.
        if (! std::isfinite (number) || number < (double) parameterMinimums[(size_t) i]
            || number > (double) parameterMaximums[(size_t) i] || ! onStepGrid (number, i))
            return false;

        values[(size_t) i] = (float) number;
    }

    return true;
}

bool readPayloads (const juce::ValueTree& tree, bool withSamples, ValidatedSound& result)
{
    juce::String error;

    for (const auto* name : { "oneShotsV1", "customWavetablesV1" })
    {
        const auto& text = tree.getProperty (name);

        if (text.isVoid())
            continue;

        // Without `withSamples`, a sample bundle makes the tree invalid; it is not skipped.
        if (! withSamples || ! text.isString())
            return false;

        const bool wavetables = juce::String (name) == "customWavetablesV1";
        auto bundle = wavetables ? OneShotState::decodeWavetables (text.toString(), error)
                                 : OneShotState::decode (text.toString(), error);

        if (bundle == nullptr)
            return false;

        (wavetables ? result.customWavetables : result.oneShots) = std::move (bundle);
    }

    return true;
}
} // namespace

SoundTreeValidator presetSoundValidator() noexcept
{
    // Pairs with the release store below, so the caller sees everything written before the
    // validator was installed.
    return validatorSlot().load (std::memory_order_acquire);
}

void installPresetSoundValidator (SoundTreeValidator validator) noexcept
{
    // Passing null puts the default validator back.
    validatorSlot().store (validator != nullptr ? validator : &validateCurrentSoundTree, std::memory_order_release);
}

bool validateCurrentSoundTree (const juce::ValueTree& tree, bool preset, bool withSamples, ValidatedSound& result)
{
    if (! tree.hasType (rootType))
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! knownRootProperty (tree.getPropertyName (i), preset))
            return false;

    const auto& schema = tree.getProperty (schemaVersionProperty);
    const auto& roleRouting = tree.getProperty ("oneNoteRoleRouting");

    // The schema must be stored as an int and match exactly; the same number as text is refused.
    if (! schema.isInt() || (int) schema != currentSchemaVersion
        || ! (roleRouting.isVoid() || roleRouting.isBool()))
        return false;

    ValidatedSound sound;

    // Only the type is checked here; the text itself is not parsed.
    for (const auto* textProperty : { "productVersion", "editableShapes", "macroNamesV1", "arpeggiator" })
        if (const auto& value = tree.getProperty (textProperty); ! (value.isVoid() || value.isString()))
            return false;

    // Bundles come last, so they are decoded only after the rack order and parameters have passed.
    if (! readRackOrder (tree.getProperty (rackOrderProperty), sound.rackOrder)
        || ! readParameters (tree, sound.values) || ! readPayloads (tree, withSamples, sound))
        return false;

    result = std::move (sound);
    return true;
}
} // namespace vornith::state

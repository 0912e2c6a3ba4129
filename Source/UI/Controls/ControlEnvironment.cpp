/*
 * Links controls to the model and parameter tree named by a shared environment record, and holds
 * the value, text and popup helpers they share. A registered control lists itself in the
 * environment's registry while it lives. Reads go from a normalised stored value to a choice
 * index, and edits go back to the model as a begin, set, end sequence. The parameter tree is used
 * for lookup, choice names and defaults, while values pass through the model. Absent pointers are
 * checked before use, so a partly filled record gives empty or zero results.
 */
#include "UI/Controls/ControlEnvironment.h"

#include "State/Parameters/ParameterTables.h"
#include "State/Parameters/SinglePolivoksParameter.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vornith::ui
{
// Keeps the environment's address, not a copy, so the record must outlive the control. The
// destructor reads the registry through it again, so that pointer must still name the same list by
// then.
RegisteredControl::RegisteredControl (const ControlEnvironment& environment)
    : boundEnvironment (&environment)
{
    if (boundEnvironment->registry != nullptr)
        boundEnvironment->registry->push_back (this);
}

RegisteredControl::~RegisteredControl()
{
    // A control may have been entered more than once (a page re-registering
    // what it already holds); none of its entries may outlive it.
    if (boundEnvironment->registry != nullptr)
        std::erase (*boundEnvironment->registry, static_cast<BoundControl*> (this));
}

juce::String controlIdText (preview::Control control)
{
    if (! preview::isValidControl (control))
        return {};
    const auto id = preview::controlIds[preview::indexOf (control)];
    return juce::String (id.data(), id.size());
}

preview::Control controlForId (std::string_view id)
{
    // Built once, on the first call. The keys are views of the text in preview::controlIds, so no
    // id is copied.
    static const auto byId = []
    {
        std::unordered_map<std::string_view, preview::Control> map;
        for (std::size_t i = 0; i < preview::controlCount; ++i)
            map.emplace (preview::controlIds[i], preview::controlAt (i));
        return map;
    }();
    const auto found = byId.find (id);
    return found != byId.end() ? found->second : preview::controlAt (preview::controlCount);
}

juce::RangedAudioParameter* parameterFor (const ControlEnvironment& environment, preview::Control control)
{
    if (environment.parameters == nullptr || ! preview::isValidControl (control))
        return nullptr;
    return environment.parameters->getParameter (controlIdText (control));
}

float storedValue (const ControlEnvironment& environment, preview::Control control)
{
    if (environment.model == nullptr)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, environment.model->getNormalizedValue (control));
}

void editAsOneGesture (const ControlEnvironment& environment, preview::Control control, float normalisedValue)
{
    // One local pointer serves all three calls, so the gesture ends on the model it began on even
    // if the owner points the record elsewhere meanwhile.
    auto* model = environment.model;
    if (model == nullptr)
        return;
    model->beginControlGesture (control);
    model->setNormalizedValue (control, juce::jlimit (0.0f, 1.0f, normalisedValue));
    model->endControlGesture (control);
}

double roundHalfToEven (double value) noexcept
{
    const auto below = std::floor (value);
    const auto fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    // An exact half goes to the even neighbour: 2.5 has below = 2 and stays 2, 3.5 has below = 3
    // and becomes 4, and -2.5 has below = -3 and becomes -2.
    return std::fmod (below, 2.0) == 0.0 ? below : below + 1.0;
}

int choiceIndexFor (float value, int count) noexcept
{
    if (count < 2)
        return 0;
    const auto last = count - 1;
    // With 4 names, 0.5 gives 1.5 and so index 2; with 6 names, 0.5 gives 2.5 and also index 2.
    const auto nearest = roundHalfToEven ((double) last * (double) value);
    // Written as a negated comparison so that NaN, which fails every comparison, lands on 0 along
    // with negative values instead of reaching the cast to int.
    if (! (nearest >= 0.0))
        return 0;
    return (int) std::min (nearest, (double) last);
}

// A null parameter fails both casts and gives the empty list.
juce::StringArray choiceNamesOf (const juce::RangedAudioParameter* parameter)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
        return choice->choices;
    if (const auto* filterModel = dynamic_cast<const state::SinglePolivoksParameter*> (parameter))
        return filterModel->choices;
    return {};
}

juce::PopupMenu::Options popupOptionsFor (const ControlEnvironment& environment, juce::Component* component,
                                          juce::PopupMenu::Options options)
{
    return popupOptionsFor (environment.popupAnchor, component, std::move (options));
}

juce::PopupMenu::Options popupOptionsFor (const ControlEnvironment::AnchorFunction& anchor,
                                          juce::Component* component, juce::PopupMenu::Options options)
{
    // The component has to be set first: withTargetComponent also sets the target area to the
    // component's own bounds, which would overwrite the anchor's area if it came second.
    auto targeted = options.withTargetComponent (component);
    if (component == nullptr || ! anchor)
        return targeted;
    const auto shownAt = anchor (*component);
    if (shownAt.getWidth() > 0 && shownAt.getHeight() > 0)
        return targeted.withTargetScreenArea (shownAt);
    return targeted;
}

void resetToHostDefault (const ControlEnvironment& environment, preview::Control control)
{
    const auto* parameter = parameterFor (environment, control);
    if (parameter == nullptr || environment.model == nullptr)
        return;
    // getDefaultValue is already normalised to 0..1, the scale the edit expects.
    editAsOneGesture (environment, control, parameter->getDefaultValue());
}

bool isOnDarkEditor (const juce::Component& component)
{
    // The walk starts at the component itself, and a false value on a child does not hide a true
    // one further up.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if ((bool) c->getProperties().getWithDefault ("quarmelo.dark.editor", false))
            return true;
    return false;
}
} // namespace vornith::ui

/*
 * Checks a recorded projection against the live page once, at construction, and answers routing
 * questions from what that check stored. measure() copies the projection, resolves and compares
 * each control, then keeps the reduced list, its text and the identity maps in one shared state.
 * The routing functions capture that state, not the handle. They look up the stored identities,
 * but resolve the widget afresh on each call, so a widget that has gone or left the page since
 * then yields an empty target.
 */
#include "UI/SkinSurface/NativeProjection.h"

#include "UI/SkinSurface/JsonNumber.h"

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace vornith::skin::native
{
struct NativeProjection::Impl
{
    juce::Component::SafePointer<juce::Component> root;
    juce::Component::SafePointer<juce::Component> popupOwner;
    juce::var projection;
    Resolver resolver;
    // The two maps mirror each other: recordIdentity() writes both or refuses, so ids and refs
    // pair one to one.
    std::map<juce::String, juce::String> refBySourceId;
    std::map<juce::String, juce::String> sourceIdByRef;
    /** The stored projection as the replacement check writes it. */
    juce::String projectionText;
};

namespace
{
[[noreturn]] void refuse (const juce::String& message)
{
    throw std::invalid_argument (message.toStdString());
}

// Both sides of the replacement check must go through this function, since the texts are compared
// character by character. Property order counts, and numbers are written with at most 15 decimal
// places.
juce::String jsonText (const juce::var& value)
{
    return juce::JSON::toString (value, false, 15);
}

bool isLiveInside (const juce::Component* page, const juce::Component* component)
{
    return page != nullptr && component != nullptr && page->isParentOf (component);
}

// A recorded coordinate truncated toward zero; nothing for a value that is
// no number or lies beyond int, which then can never match a measurement.
std::optional<int> recordedInt (const juce::var& value)
{
    const auto given = r27::finiteJsonNumber (value);

    if (! given)
        return std::nullopt;

    const auto number = std::trunc (*given);

    // Truncation comes first, so 2147483647.9 still passes as 2147483647, while 2147483648 gives
    // nothing.
    if (! (number >= (double) std::numeric_limits<int>::min() && number <= (double) std::numeric_limits<int>::max()))
        return std::nullopt;

    return (int) number;
}

// An empty optional never equals an int, so one unusable edge fails the whole frame. Fractions are
// dropped toward zero: a recorded 10.9 matches a measured 10, and -0.5 matches 0.
bool frameMatches (const juce::var& control, juce::Rectangle<int> measured)
{
    const auto& frame = control["frameNativeDocument"];
    const auto x = recordedInt (frame["x"]), y = recordedInt (frame["y"]);
    const auto width = recordedInt (frame["width"]), height = recordedInt (frame["height"]);

    return x == measured.getX() && y == measured.getY() && width == measured.getWidth()
           && height == measured.getHeight();
}

// The result refers into the given projection, which must stay alive and keep its list while the
// caller iterates. 512 controls pass, 513 or none are refused.
const juce::Array<juce::var>& projectedControls (const juce::var& projection)
{
    const auto* controls = projection["controls"].getArray();

    if (controls == nullptr || controls->isEmpty() || controls->size() > NativeProjection::mostControls)
        refuse ("Native skin projection has invalid surface coverage");

    return *controls;
}

void recordIdentity (NativeProjection::Impl& state, const juce::String& sourceId, const juce::String& ref)
{
    if (sourceId.isEmpty() || ref.isEmpty() || state.refBySourceId.count (sourceId) != 0
        || state.sourceIdByRef.count (ref) != 0)
        refuse ("Native skin projection has duplicate source identity");

    state.refBySourceId[sourceId] = ref;
    state.sourceIdByRef[ref] = sourceId;
}

// True when the control's widget takes input and matches its record; false
// when it is absent or paint-only and only the picture shows it.
bool measureControl (NativeProjection::Impl& state, juce::Component& page, const juce::var& control)
{
    const auto sourceId = control["sourceId"].toString();
    const auto ref = control["ref"].toString();
    const auto target = state.resolver (sourceId, ref);
    auto* component = target.component.getComponent();

    // This comes before the identity check, so controls without input may have empty or repeated
    // ids without the projection being refused.
    if (component == nullptr || target.paintOnly)
        return false;

    if (! page.isParentOf (component))
        refuse ("Projected control is outside its native owner");

    recordIdentity (state, sourceId, ref);

    // The target's region is in the widget's own coordinates; getLocalArea() brings it into the
    // page's, which the record uses.
    if (! frameMatches (control, page.getLocalArea (component, target.region)))
        refuse ("Native control frame differs from measured source plane: " + ref + " (" + sourceId + ")");

    return true;
}

std::shared_ptr<const NativeProjection::Impl> measure (juce::Component& page, const juce::var& projection,
                                                       NativeProjection::Resolver resolver,
                                                       juce::Component* popupOwner)
{
    if (! resolver)
        refuse ("Native skin projection needs a live resolver");

    auto state = std::make_shared<NativeProjection::Impl>();
    state->root = &page;
    state->popupOwner = popupOwner;
    state->resolver = std::move (resolver);
    // A deep copy, so neither the reduction below changes the caller's projection nor later edits
    // by the caller change this one.
    state->projection = projection.clone();

    juce::Array<juce::var> kept;

    for (const auto& control : projectedControls (state->projection))
        if (measureControl (*state, page, control))
            kept.add (control);

    if (kept.isEmpty())
        refuse ("No measured surfaces resolve to native controls");

    // The list is replaced only after the loop, which walks the old one by reference. The object
    // exists, because a "controls" array was already read from it.
    state->projection.getDynamicObject()->setProperty ("controls", kept);
    // Taken after the reduction, so if a control was dropped, even the projection first given no
    // longer passes as a replacement.
    state->projectionText = jsonText (state->projection);
    return state;
}
} // namespace

NativeProjection::NativeProjection (juce::Component& root, const juce::var& projection, Resolver resolver,
                                    juce::Component* popupOwner)
    : impl (measure (root, projection, std::move (resolver), popupOwner))
{
}

const juce::var& NativeProjection::contract() const noexcept
{
    return impl->projection;
}

juce::Component& NativeProjection::page() const
{
    auto* root = impl->root.getComponent();

    if (root == nullptr)
        refuse ("Native skin page has been destroyed");

    return *root;
}

std::unique_ptr<r27::ProjectedInteraction> NativeProjection::createInteraction() const
{
    auto& root = page();
    return std::make_unique<r27::ProjectedInteraction> (root, layerRouting(), contract());
}

r27::ProjectedInteraction::Routing NativeProjection::layerRouting() const
{
    r27::ProjectedInteraction::Routing routing;
    routing.expectedRoutes = impl->refBySourceId.size();
    routing.popupOwner = impl->popupOwner;

    // Unknown ids and a destroyed page give an empty target instead of an exception, unlike
    // page(). The stored ref is passed on, so the resolver gets the same pair as during the
    // measurement.
    routing.resolve = [state = impl] (juce::StringRef sourceId) -> Target {
        const auto kept = state->refBySourceId.find (juce::String (sourceId));

        if (state->root == nullptr || kept == state->refBySourceId.end())
            return {};

        auto target = state->resolver (sourceId, kept->second);

        // A widget moved out of the page since the measurement takes no input.
        if (! isLiveInside (state->root.getComponent(), target.component.getComponent()))
            return {};

        return target;
    };

    routing.sourceIdForRef = [state = impl] (juce::StringRef ref) -> juce::String {
        const auto found = state->sourceIdByRef.find (juce::String (ref));
        return found != state->sourceIdByRef.end() ? found->second : juce::String();
    };

    routing.checkReplacement = [state = impl] (const juce::var& projection) {
        if (jsonText (projection) != state->projectionText)
            refuse ("Skin projection replacement needs a new measured adapter");
    };

    return routing;
}
} // namespace vornith::skin::native

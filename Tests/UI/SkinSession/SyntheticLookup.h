#pragma once

#include "SyntheticPage.h"

#include "UI/SkinSession/NativePageLookup.h"

#include <functional>

namespace quarmelo::test
{
/** The lookups a skin session makes, over a synthetic page: source ids by
    the widgets' "r73.sourceId" property, refs by the first visible widget
    whose "r73.sourceRef" matches. Nothing is found once `alive` is false,
    as on a destroyed page. */
struct SyntheticLookup
{
    explicit SyntheticLookup (SyntheticPage& page);

    vornith::skin::native::NativePageLookup lookup();

    SyntheticPage& page;
    bool alive = true;
};

juce::Component* findVisibleByRef (juce::Component& root, const juce::String& ref);

/** The what() text of the std::exception the call throws (of any kind,
    logic errors included), or "" when it returns normally. */
juce::String failureOf (const std::function<void()>& call);
} // namespace quarmelo::test

#pragma once

#include "UI/SkinSession/NativeSkinInk.h"

namespace vornith::skin::native::paint
{
/** Paints a page button in the skin's style by its ref, source id, component
    id or text; some are left to the photograph and paint nothing. */
void paintButtonContent (const SkinInk& ink, juce::Button& button, const juce::String& ref, juce::Rectangle<float> area);
} // namespace vornith::skin::native::paint

#pragma once

#include "UI/Controls/ControlEnvironment.h"

#include <optional>

namespace vornith::ui
{
/** Edits two controls that belong together as one undo step: both gestures
    open, then the values (the first only when given), then both close,
    innermost first. Nothing without a model. */
inline void editPairAsOneGesture (const ControlEnvironment& environment, preview::Control first,
                                  std::optional<float> firstValue, preview::Control second, float secondValue)
{
    auto* model = environment.model;
    if (model == nullptr)
        return;
    model->beginControlGesture (first);
    model->beginControlGesture (second);
    if (firstValue.has_value())
        model->setNormalizedValue (first, *firstValue);
    model->setNormalizedValue (second, secondValue);
    model->endControlGesture (second);
    model->endControlGesture (first);
}
} // namespace vornith::ui

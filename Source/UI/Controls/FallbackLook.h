#pragma once

#include "UI/Controls/ControlEnvironment.h"
#include "UI/Look/QuarmeloLookAndFeel.h"

namespace vornith::ui
{
/** The look a control of class `Owner` draws with when its environment has
    none: one process-wide instance per class, made on first use. */
template <typename Owner>
wireframe::QuarmeloLookAndFeel& fallbackLookFor()
{
    static wireframe::QuarmeloLookAndFeel look;
    return look;
}

/** The environment's look, or the class's fallback. */
template <typename Owner>
wireframe::QuarmeloLookAndFeel& lookFor (const ControlEnvironment& environment)
{
    return environment.lookAndFeel != nullptr ? *environment.lookAndFeel : fallbackLookFor<Owner>();
}
} // namespace vornith::ui

#pragma once

#include "UI/Controls/ControlEnvironment.h"

namespace vornith::ui044
{
/** The engraved caption naming the envelope that drives filter 3
    (filter3.env.source). */
class FilterEnvelopeSourceCaption : public juce::Component, public ui::RegisteredControl
{
public:
    explicit FilterEnvelopeSourceCaption (const ui::ControlEnvironment& environment);

    void refreshFromModel() override;

    int getIndex() const noexcept { return index; }

    /** "ENV OFF", "FILTER ENV 1" .. "FILTER ENV 3", "ENV1", "ENV2" by index
        (clamped to 0..5). */
    static juce::String captionFor (int index);

    void paint (juce::Graphics&) override;

private:
    int index = -1;
};
} // namespace vornith::ui044

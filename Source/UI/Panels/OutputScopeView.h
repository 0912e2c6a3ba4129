#pragma once

#include "DSP/OutputScope.h"
#include "UI/Panels/ScopeDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::ui044
{
/** The output scope ("output.scope"): the owner writes the frame, the frame
    counter and the gain, then repaints. Clicks pass through it.

    Interim: it draws the classic trace; the visualiser views and their
    preference come with the scope's own part of the editor. */
class OutputScopeView : public juce::Component
{
public:
    OutputScopeView();
    ~OutputScopeView() override;

    ui::orbelisk::Display display;
    /** The factor the trace applies to samples. */
    float gain = 20.0f;
    dsp::OutputScopeSnapshot frame;
    /** Raised by one whenever the frame is replaced. */
    std::uint64_t frameCounter = 1;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputScopeView)
};
} // namespace vornith::ui044

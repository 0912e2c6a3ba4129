#pragma once

#include "UI/SkinSession/NativePageLookup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vornith::skin::native
{
/** Fits a skin's recorded projection to the live synth page before it is
    measured: twins for controls recorded under a prefixed alias, the
    settings menu's buttons mapped from its measured rectangle, and measured
    planes for live widgets the recording covers only through a neighbouring
    template (the One Note header, the bank button, the LFO destination and
    the glide banks). Everything is appended to the projection's "controls". */
class NativeProjectionAdaptation
{
public:
    /** The design canvas the settings menu's rectangles are given in when
        the projection names none. */
    static constexpr int defaultLogicalWidth = 1536;
    static constexpr int defaultLogicalHeight = 872;

    NativeProjectionAdaptation (NativePageLookup page, juce::Point<int> canvas);

    /** Appends the additions to `projection`["controls"]; nothing when that
        is not an array. Throws std::invalid_argument (or the display plane's
        runtime errors) when a template's plane cannot carry a measured one. */
    void adapt (const juce::var& projection) const;

    /** A deep copy of `templateControl` renamed to `sourceId` and `ref`,
        framed at `bounds` and with its picture quad carried from the
        template's plane: each corner placed at the same relative position
        within the template's frame. Throws "Missing parent plane frame"
        when the template has no positive frame. */
    static juce::var measuredControl (const juce::var& templateControl, const juce::String& sourceId,
                                      const juce::String& ref, juce::Rectangle<int> bounds, juce::Point<int> canvas);

private:
    void addPrefixedAliases (juce::Array<juce::var>& controls) const;
    void addSettingsMenu (const juce::var& projection, juce::Array<juce::var>& controls) const;
    void addMeasuredControls (juce::Array<juce::var>& controls) const;
    void appendMeasured (juce::Array<juce::var>& controls, const juce::var& templateControl, juce::Component* node,
                         const juce::String& sourceId, const juce::String& ref) const;

    NativePageLookup page;
    juce::Point<int> canvas;
};
} // namespace vornith::skin::native

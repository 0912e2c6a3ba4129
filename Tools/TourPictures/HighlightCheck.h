#pragma once

#include "TourSituations.h"

#include <ostream>

namespace quarmelo::tools::tour
{
/** What lies under one highlight of a tour step in the picture it shows. */
struct HighlightFinding
{
    int step = 0;
    int highlight = 0;
    juce::Rectangle<int> area;        ///< the highlight, in the picture
    juce::String expected;            ///< the widget the step talks about; a row of them joined by '|'
    juce::String found;               ///< the named widget under the highlight's centre
    juce::Rectangle<int> widgetArea;  ///< where the expected widget (or row) lies in the picture, empty when absent
    bool present = false;             ///< the expected widget (every one of a row) is part of this editor
    bool matches = false;             ///< the highlight lies over the expected widget (or row)

    enum class Verdict
    {
        placed,   ///< lies over its widget
        mismatch, ///< misses its widget
        absent,   ///< the widget it points at is not in the picture
        pending,  ///< the widget it points at is not part of this editor yet
        unnamed   ///< no widget is listed for it
    };
    Verdict verdict() const;
};

/** Stages the picture of every step the tool can show and names the widget
    under each highlight. Steps whose picture the tool does not make are left
    out. */
std::vector<HighlightFinding> checkHighlights (const juce::File& workFolder);

/** One line per highlight with its verdict and the rectangle its widget
    takes in the picture. */
void printFindings (const std::vector<HighlightFinding>& findings, std::ostream& out);
/** Every named, visible widget of each picture with the rectangle it takes
    there: what a highlight can point at. */
void printWidgets (const juce::File& workFolder, std::ostream& out);
} // namespace quarmelo::tools::tour

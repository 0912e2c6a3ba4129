#pragma once

#include "TourStage.h"

#include <functional>
#include <vector>

namespace quarmelo::tools::tour
{
/** One picture of the welcome tour: the file it is written to (the tour's
    resource name is the file name with '.' as '_') and how the instrument is
    arranged for it. */
struct Situation
{
    const char* fileName;
    std::function<void (TourStage&, const juce::File& workFolder)> arrange;
};

/** Every situation the tool can show today, in file-name order. */
const std::vector<Situation>& situations();

/** The resource name of a picture file ("main.jpg" -> "main_jpg"). */
juce::String resourceNameOf (const juce::String& fileName);
} // namespace quarmelo::tools::tour

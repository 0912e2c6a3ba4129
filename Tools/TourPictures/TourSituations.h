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

/** Installs the factory library where the instrument looks for it, as a
    user's installation has it: every picture shows an instrument that lists
    its presets, the browser and the save card its banks. Call once, inside
    the tool's own home, before the first stage; throws when it cannot. */
void installFactoryLibrary();

/** The resource name of a picture file ("main.jpg" -> "main_jpg"). */
juce::String resourceNameOf (const juce::String& fileName);
} // namespace quarmelo::tools::tour

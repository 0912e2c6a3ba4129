/*
 * Turns the arguments into a SkinRootJob, runs the skin root's parts on it with the built-in
 * recipes, and reports the outcome as a line of text and an exit code.
 */
#include "WriteCommand.h"

#include "SkinParts.h"

#include <iostream>

namespace quarmelo::skinart
{
namespace
{
constexpr const char* usage = "usage: quarmelo-skin-artwork write --out <root> [--scale s] [--fx-v2]\n";

/** The job the arguments ask for; an error sentence when they do not make one. */
juce::String parseWriteArguments (const juce::StringArray& arguments, SkinRootJob& job)
{
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // An option that needs a value but comes last matches neither value branch and is reported
        // as an unexpected argument. The `++i` in those branches steps over the value.
        const bool hasValue = i + 1 < arguments.size();

        if (argument == "--out" && hasValue)
            job.root = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[++i]);
        else if (argument == "--scale" && hasValue)
        {
            const auto text = arguments[++i];
            const auto scale = text.getDoubleValue();
            // getDoubleValue reads a leading number and ignores what follows, so 0.5x would pass
            // as 0.5 without the character check. That check also turns away signs and exponents;
            // an empty text reads as 0 and fails the range.
            if (! text.containsOnly ("0123456789.") || ! (scale > 0.0 && scale <= 1.0))
                return "--scale takes a number above 0 and at most 1, not '" + text + "'";
            job.scale = scale;
        }
        else if (argument == "--fx-v2")
            job.effectsVersion2 = true;
        else
            return "unexpected argument '" + argument + "'";
    }
    if (job.root == juce::File())
        return "--out <root> is required";
    return {};
}
} // namespace

int runWriteCommand (const juce::StringArray& arguments)
{
    SkinRootJob job;
    if (const auto problem = parseWriteArguments (arguments, job); problem.isNotEmpty())
    {
        std::cerr << "quarmelo-skin-artwork: " << problem << "\n" << usage;
        return 2;
    }

    const auto started = juce::Time::getMillisecondCounterHiRes();
    if (const auto result = skinRootParts().run (job, builtInSkinRecipes()); result.failed())
    {
        std::cerr << "quarmelo-skin-artwork: " << result.getErrorMessage() << "\n";
        return 1;
    }
    std::cout << "Wrote the skin root " << job.root.getFullPathName() << " at scale " << job.scale << " in "
              << juce::String ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0, 1) << " s\n";
    return 0;
}
} // namespace quarmelo::skinart

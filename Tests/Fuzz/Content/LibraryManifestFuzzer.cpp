// Feeds arbitrary bytes to content review as the "library.json" of a small
// package (a preset bound to a one-shot, the one-shot and a wavetable). Any
// crash, hang, sanitizer report or unbounded allocation is a finding, and so
// is a refusal without a sentence or staging left behind.

#include "ContentFuzzPackage.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                 .getChildFile ("quarmelo-manifest-fuzz-" + juce::String ((int) ::getpid()));
    work.deleteRecursively (false);
    const auto user = work.getChildFile ("Presets/User");
    user.createDirectory();

    const auto package = work.getChildFile ("Package");
    quarmelo::fuzz::ContentFuzzPackage::writeFiles (package);
    package.getChildFile ("library.json").replaceWithData (data, size);

    quarmelo::fuzz::reviewAndCheck (package, user, 0);
    return 0;
}

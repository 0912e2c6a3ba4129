// Feeds arbitrary bytes to content review as the file a user dropped. The
// first byte picks the extension (zip, quarmelobank, quarmelolibrary,
// quarmeloskin) and what unlabelled audio is; the rest is the file. Any
// crash, hang, sanitizer report or unbounded allocation is a finding, and so
// is a refusal without a sentence or staging left behind.

#include "ContentFuzzPackage.h"

#include "UI/Skin/ExpansionBankSkinChecks.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    static const auto work = []
    {
        vornith::skin::native::ExpansionBankSkinChecks::installForProcess();
        return juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getChildFile ("quarmelo-content-fuzz-" + juce::String ((int) ::getpid()));
    }();
    work.deleteRecursively (false);
    const auto user = work.getChildFile ("Presets/User");
    user.createDirectory();

    const char* extensions[] { ".zip", ".quarmelobank", ".quarmelolibrary", ".quarmeloskin" };
    const unsigned int kinds[] { 0, 4, 8 };
    const auto source = work.getChildFile (juce::String ("Input") + extensions[data[0] % 4]);
    source.replaceWithData (data + 1, size - 1);

    quarmelo::fuzz::reviewAndCheck (source, user, kinds[(data[0] / 4) % 3]);
    return 0;
}

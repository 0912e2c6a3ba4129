#pragma once

// The tour pictures show a fresh install, whoever builds them: before JUCE
// starts, the process gets an empty home of its own, so no installed skin,
// saved default sound, preference or preset of the person building changes a
// picture, and nothing is written where they keep their work.

#include <juce_core/juce_core.h>

namespace quarmelo::tools
{
/** A temporary folder made the process's HOME and XDG folders, with the
    instrument's own location variables cleared; removed when it goes. */
class IsolatedHome
{
public:
    IsolatedHome();
    ~IsolatedHome();

    bool isReady() const noexcept { return ready; }
    /** A folder inside the home for the tool's own files. */
    juce::File workFolder() const { return root.getChildFile ("work"); }

private:
    juce::File root;
    bool ready = false;

    JUCE_DECLARE_NON_COPYABLE (IsolatedHome)
};
} // namespace quarmelo::tools

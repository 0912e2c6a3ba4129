#include "UI/Tour/TourFirstRun.h"

namespace vornith::ui::tour
{
namespace
{
// One string for the whole process: once an editor has finished the check
// for an installation, later editors in the same host stop early instead of
// reading the marker again.
juce::String& presentedId()
{
    static juce::String id;
    return id;
}

juce::String readTrimmed (const juce::File& file)
{
    return file.existsAsFile() ? file.loadFileAsString().trim() : juce::String();
}
} // namespace

const juce::String& TourFirstRun::presentedInstallationId()
{
    return presentedId();
}

TourFirstRun::TourFirstRun (FirstRunPlaces placesToUse) : places (std::move (placesToUse)) {}

TourFirstRun::Next TourFirstRun::check()
{
    if (installerId.isEmpty())
        installerId = readTrimmed (places.installerIdFile);

    if (installerId.isEmpty())
        return attemptCount++ > 2 ? Next::finish : Next::retryRead;

    if (presentedId() == installerId)
        return Next::finish;

    juce::InterProcessLock lock (places.lockName);

    if (! lock.enter (0))
        return attemptCount++ < 7 ? Next::retryLock : Next::finish;

    const auto next = decideUnderLock();
    lock.exit();
    return next;
}

TourFirstRun::Next TourFirstRun::decideUnderLock()
{
    const auto shown = readTrimmed (places.markerFile) != installerId;

    // A marker that cannot be written is not reported: the tour still shows,
    // and shows again in the next process.
    if (shown && writeMarker())
        attemptCount = 0;

    presentedId() = installerId;
    return shown ? Next::present : Next::finish;
}

bool TourFirstRun::writeMarker() const
{
    if (places.markerFile == juce::File() || places.markerFile.getParentDirectory().createDirectory().failed())
        return false;

    return places.markerFile.replaceWithText (installerId, false, false, nullptr);
}
} // namespace vornith::ui::tour

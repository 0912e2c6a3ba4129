#pragma once

// Whether this editor is the one that shows the welcome tour for a fresh
// installation.

#include <juce_core/juce_core.h>

namespace vornith::ui::tour
{
/** Where the first-run check looks. */
struct FirstRunPlaces
{
    /** The id the factory installer writes, one per installation. */
    juce::File installerIdFile;
    /** The lock that lets one editor of all running hosts decide at a time. */
    juce::String lockName;
    /** The id of the installation the tour was last shown for. */
    juce::File markerFile;

    /** The installer's "installation-id" beside the factory library, the
        lock "Trelm-QUARMELO-install-tour" and "tour-installation-id" beside
        the appearance settings file. */
    static FirstRunPlaces standard();
};

/** The tour shows itself once per installation, across every host and
    instance: the first editor to open after the installer ran reads the
    installation id, takes the lock, compares the id with the marker the tour
    keeps and, when they differ, shows the tour and writes the marker.

    Each call to check() is one attempt; its answer says what the caller's
    timer does next. Reading the installer's file and taking the lock share
    one budget of attempts: four reads, eight tries at the lock. */
class TourFirstRun
{
public:
    enum class Next
    {
        /** Show the tour; the check is done. */
        present,
        /** Nothing to show; the check is done. */
        finish,
        /** The installer's id was not there: look again in a second. */
        retryRead,
        /** Another editor holds the lock: try again in half a second. */
        retryLock
    };

    static constexpr int readRetryMs = 1000;
    static constexpr int lockRetryMs = 500;

    explicit TourFirstRun (FirstRunPlaces places);

    Next check();

    int attempts() const { return attemptCount; }
    const juce::String& installationId() const { return installerId; }

    /** The installation this process has finished the check for. Message
        thread only. */
    static const juce::String& presentedInstallationId();

private:
    Next decideUnderLock();
    bool writeMarker() const;

    FirstRunPlaces places;
    juce::String installerId;
    int attemptCount = 0;
};
} // namespace vornith::ui::tour

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vornith::skin::native
{
struct Package;
struct EffectsSkinPackage;
} // namespace vornith::skin::native

namespace vornith::skin
{
/** The decoded main-page and effects-page art of the one skin family shown
    last, kept for the whole process while any plug-in instance lives, so the
    next editor window of any instance shows that skin without decoding it.

    Keeping and adopting only move, copy or swap pointers and short strings
    under the lock; art that is replaced or dropped is freed after the lock
    is let go, never while it is held. Message thread, except clear(), which
    runs on whichever thread destroys the last instance. */
struct RetainedSkinArt
{
    struct Main
    {
        juce::String loadKey;
        juce::String manifestSha256;
        std::shared_ptr<const native::Package> package;
        juce::String manifest;
        juce::var projection;
        bool allowProof = false;
    };

    struct Effects
    {
        juce::String loadKey;
        juce::String manifestSha256;
        std::shared_ptr<const native::EffectsSkinPackage> package;
        juce::String manifest;
        bool allowProof = false;
    };

    /** An empty family means nothing is retained. */
    struct Snapshot
    {
        juce::String family;
        Main main;
        Effects effects;
    };

    struct Storage
    {
        Storage();

        std::mutex mutex;
        Snapshot snapshot;
        /** The skin preference identity the snapshot was kept under. */
        juce::String preference;
    };

    /** The one storage of the process, made on first use. */
    static Storage& storage();

    /** Keeps main-page art; the art it replaces comes back in `main` and is
        freed when the call returns. Nothing is kept for an empty family or
        while no instance lives. */
    static void keepMain (const juce::String& family, const juce::String& preference, Main main);
    static void keepEffects (const juce::String& family, const juce::String& preference, Effects effects);

    /** The shared body of both: another family drops everything kept first,
        then `apply` works on the snapshot under the lock. */
    static void keep (const juce::String& family, const juce::String& preference,
                      const std::function<void (Snapshot&)>& apply);

    /** The art kept under this preference (its projection a copy of its own),
        or an empty snapshot; asking under another preference means the user
        chose another skin, so the art is dropped. */
    static Snapshot adopt (const juce::String& preference);

    static void clear();
};

/** Counts the live plug-in instances; when the last one ends, the retained
    art is freed through the releaser that the art's storage registers. */
struct RetainedSkinArtLifetime
{
    /** A processor member: one live instance for its whole life. */
    class InstanceToken
    {
    public:
        InstanceToken() noexcept;
        ~InstanceToken();

        InstanceToken (const InstanceToken&) = delete;
        InstanceToken& operator= (const InstanceToken&) = delete;
    };

    static std::atomic<int>& instances();
    static std::mutex& mutex();
    static std::function<void()>& releaser();

    static void setReleaser (std::function<void()> release);
};
} // namespace vornith::skin

#pragma once

#include "State/Content/ContentItem.h"
#include "State/Content/ContentPlan.h"
#include "State/Content/ContentResult.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace vornith::state
{
/** The installed side of the content library: where installed packages and
    the factory library live, what they hold, and a cached catalogue of it
    that any thread may read without waiting for file work. */
class ContentLibrary
{
public:
    using Item = content::Item;
    using Plan = content::Plan;
    using Stage = content::Stage;
    using Result = content::Result;
    using CancelTest = std::function<bool()>;
    using Progress = std::function<void (const juce::String& phase, juce::int64 done, juce::int64 total)>;

    /** The sentence that starts a refusal of audio whose kind the user has
        not chosen; the import dialog offers the choice when it sees it. */
    static constexpr const char* audioKindRequiredPrefix = "AUDIO_KIND_REQUIRED: ";

    /** One read of the installed content of a user preset folder; never
        changed once stored. */
    struct Catalog
    {
        std::vector<Item> items;
        juce::String error;
        bool ready = false;
        /** Damaged packages left out of `items`, one sentence each; they
            hide nothing else. */
        juce::StringArray notices;
    };

    /** The digests that vouch for the factory library: of the exact bytes of
        its index, and the "digest" its package receipt carries. */
    struct FactoryDigests
    {
        juce::String index;
        juce::String package;
    };

    /** The current catalogue of the folder; queues a re-read when there is
        none yet or it is older than two seconds. Never blocks, never fails. */
    static std::shared_ptr<const Catalog> catalog (const juce::File& userFolder);

    /** Queues a re-read of the folder's catalogue on the worker pool. */
    static void refreshCatalog (const juce::File& userFolder);

    /** "QUARMELO Content" beside the user preset folder. */
    static juce::File rootForUser (const juce::File& userFolder);

    /** Factory items first, then each package's, newest receipt first,
        without repeats. A damaged package (or factory library) is left out
        and hides nothing else; content::readInstalledContent names it.
        Throws std::runtime_error with one sentence only when the content
        root itself is linked or not a folder. */
    static std::vector<Item> installed (const juce::File& userFolder);

    /** The verified factory library's items; empty when it is not installed.
        Throws std::runtime_error with one sentence. */
    static std::vector<Item> factoryInstalled();

    /** The factory library folder; empty when the setting is not absolute. */
    static juce::File bundledFactoryFolder();

    /** The content worker pool (two threads). */
    static juce::ThreadPool& workers();

    /** Creates the process-wide caches before any pool that uses them, so
        they outlive the pools at process exit. */
    static void initialiseWorkerCaches();

    /** Reviews a dropped or chosen file or folder on the calling content
        worker: stages a copy, reads and verifies everything in it and returns
        the plan to install from. `audioKind` says what unlabelled audio is:
        0 not chosen, 4 one-shot, 8 wavetable. Throws std::runtime_error with
        one sentence for the user; nothing outside the staging folder changes
        but the content root's creation and the removal of stale staging. */
    static std::shared_ptr<Plan> inspect (const juce::File& source, const juce::File& userFolder,
                                          unsigned int audioKind, const CancelTest& cancel,
                                          const Progress& progress);

    /** One preset file as a content item; throws with one sentence. */
    static Item inspectPreset (const juce::File& file, const juce::String& bank);

    /** The text to install for a preset item, with its declared sound
        dependencies resolved against `available` and embedded; throws on any
        refusal. */
    static juce::String portablePreset (const Item& preset, const std::vector<Item>& available);

    /** Installs the chosen kinds of a reviewed plan as one transaction under
        the library lock: staged in a hidden folder of the content root,
        verified file by file, described by its receipt and published by one
        rename that never replaces anything. `kinds` ORs 1 presets, 2 skins,
        4 one-shots and 8 wavetables. Runs on a content worker; the cancel
        test is asked before each item, file, copy chunk and the rename.
        Throws std::runtime_error with one sentence; before the rename
        nothing a reader can see has changed. */
    static Result publish (const Plan& plan, unsigned int kinds, const juce::File& userFolder,
                           const CancelTest& cancel, const Progress& progress);

    /** Removes every installed copy of an expansion skin, under the library
        lock: its items in the installed packages (a package left empty goes
        whole) and the skin folders of the user's banks. A package is changed
        completely or not at all; the first failure ends the removal, and its
        sentence says how many copies were already gone. Presets, samples,
        wavetables, the factory library and the built-in skins are never
        touched. Throws std::runtime_error with one sentence. */
    static Result removeSkin (const juce::File& userFolder, const juce::String& skinId, const CancelTest& cancel);

    /** The process-wide free-space probe; tests put their own in its place. */
    static std::function<juce::int64 (const juce::File&)>& freeSpaceProbe();

    /** The digests the factory content is checked against: built in, and
        replaceable as a whole for another library. */
    static FactoryDigests& factoryDigests();
};
} // namespace vornith::state

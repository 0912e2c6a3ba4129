#pragma once

#include "Plugin/Editor/ContentImport/ImportResultServices.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <functional>

namespace vornith::plugin
{
/** What the editor does once an import panel has installed content: the
    presets are rescanned, the expansion skin list is rebuilt and, when the
    installation brought exactly one skin and the user still watches the
    panel that ran it with the skin chosen when it began, that skin is
    cached, applied, the panel closed and the user told.

    Installed content is always handled here, even when its panel was
    cancelled or replaced meanwhile: only the skin is applied solely for the
    panel that is still showing. Message thread only. */
class ContentImportResults
{
public:
    using Result = state::content::Result;
    using Callback = std::function<void (const Result&)>;

    /** What the handling asks of the editor's import panel slot. Imports
        are told apart by the number the slot gave each. */
    class Panels
    {
    public:
        virtual ~Panels() = default;
        /** Whether the panel of import `import` exists and is visible. */
        virtual bool isShowing (std::uint64_t import) const = 0;
        /** Closes the panel of import `import` if it still exists. */
        virtual void dismiss (std::uint64_t import) = 0;
    };

    ContentImportResults (ImportResultServices& services, Panels& panels);

    ContentImportResults (const ContentImportResults&) = delete;
    ContentImportResults& operator= (const ContentImportResults&) = delete;

    /** The result callback for import number `import`, begun while
        `skinAtStart` was the current skin. It may run after its panel and
        after this object are gone; then it does nothing. */
    Callback callbackFor (std::uint64_t import, const juce::String& skinAtStart);

    /** Handles one successful installation of import `import`. */
    void handle (std::uint64_t import, const juce::String& skinAtStart, const Result& result);

    /** The cache entry of an installed skin's decoded main-page artwork. */
    static MainArtworkCache cacheEntryFor (const Result::MainArtwork& artwork);
    /** The entry's identity: skin id, manifest path, manifest digest and
        validation key, one per line, then "playback". */
    static juce::String identityOf (const Result::MainArtwork& artwork);

    static constexpr const char* importedNotice = "Content imported. Your current sound is unchanged.";
    static constexpr int importedNoticeMilliseconds = 7000;

private:
    /** What a handled result leaves for the moment the skin list is rebuilt. */
    struct FollowUp
    {
        std::uint64_t import = 0;
        juce::String skinWhenInstalled;
        juce::String singleSkin;
        bool apply = false;
        Result::MainArtwork artwork;
    };

    void followUp (const FollowUp& step);
    bool canApplySkin (const FollowUp& step) const;
    void applySkin (const FollowUp& step);
    void reloadExpansionSkinIn (const juce::String& current);
    juce::String currentSkin() const;

    ImportResultServices& services;
    Panels& panels;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContentImportResults)
};
} // namespace vornith::plugin

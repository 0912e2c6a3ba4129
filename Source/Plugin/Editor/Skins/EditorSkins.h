#pragma once

#include "Plugin/Editor/Skins/EditorSkinServices.h"
#include "Plugin/Editor/Skins/NativeSkinReadiness.h"
#include "Plugin/Editor/Skins/SkinArtworkCaches.h"
#include "Plugin/Editor/Skins/SkinSelection.h"
#include "UI/SettingsMenu/SettingsMenuContent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace vornith::plugin
{
/** The arguments of the load a session was last given. */
struct PendingSkinArt
{
    juce::String family;
    juce::String artKey;
    juce::String manifest;
    juce::String manifestSha256;
    /** Void for the pedal board. */
    juce::var projection;
    bool allowProof = false;
};

/** What the editor knows of its skins between calls. */
struct EditorSkinState
{
    /** Moved on by every reload and every close; a job's result of another
        generation is dropped. The token is the copy the jobs hold. */
    std::uint64_t skinGeneration = 0;
    skin::SkinGenerationToken generationToken = std::make_shared<std::atomic<std::uint64_t>> (0);

    /** A reload job is running. */
    bool skinLoading = false;
    /** The last reload's error; empty when it succeeded. */
    juce::String skinStatusText;
    /** The family whose art a session shows. */
    juce::String displayedSkinFamily;
    /** The load in flight or started last (pendingSkinFamily, pendingArtKey, ...). */
    PendingSkinArt pending;
    /** The family shown last and the selection it was shown under; they
        outlive the sessions and decide whether a page may mount warm. */
    juce::String mountedSkinFamily;
    juce::String mountedSelection;
    /** The load key of the last warm mount. */
    juce::String warmArtKey;
    /** The last expansion validated; the next job need not validate it again. */
    juce::String lastValidationKey;
    std::uint64_t warmMountCount = 0;
};

/** The editor's skins: which one is selected, the one session laid over the
    open main page or pedal board, the background reload that finds the
    selected skin's artwork, and the decoded art kept so that a page opening
    again - in this editor or a later one of the process - shows at once.

    The page keeps the shell's fit under the chrome band in every mode and
    the session lies over it in the page's own frame, so the picture is
    scaled into the area below the band; without any artwork the page stays
    fully usable. Every change of
    what the loading status shows is announced through onStatusChanged.
    Message thread only; jobs come back through weak references and are
    dropped once a newer reload or a close has moved the generation on. */
class EditorSkins : private juce::ChangeListener
{
public:
    using PopupAnchor = std::function<juce::Rectangle<int> (juce::Component&)>;

    /** What the skins act on in the editor. */
    struct Host
    {
        juce::Component& editor;
        skin::SkinPreference& preference;
        /** The settings menu's skin lines. */
        skin::SettingsMenuContent& menu;
        /** Where the artboard's controls open their popups; empty restores
            the controls' own placement. */
        std::function<void (PopupAnchor)> setPopupAnchor;
        /** Tells once per process and skin that a chosen skin cannot show. */
        std::function<void (const juce::String& chosen, const juce::String& shown)> noteMissingSkin;
    };

    EditorSkins (Host host, EditorSkinServices services);
    ~EditorSkins() override;

    /** Puts other services in place; only while no page is mounted. */
    void useServices (EditorSkinServices replacement);

    /** Runs after every reload start, reload result, session report and
        close: the loading status reads getNativeSkinReadiness() again. */
    std::function<void()> onStatusChanged;

    SkinSelection& selection() noexcept { return selected; }

    /** Lays a session over the opened page, closing any other first, shows
        kept art at once when it may, and reloads. */
    void mountNativeSkin (ui::r73::MainPage& page);
    void mountNativeEffectsSkin (ui::r73::EffectsPage& page);
    /** Drops the session and every result still on its way; kept art and
        what was shown last stay for the next mount. */
    void closeNativeSkin();
    /** Places the page under the band and lays the session over it. */
    void resizeNativeSkin();
    /** Asks the background again which skin the mounted page shows. */
    void reloadNativeSkin();

    /** Starts the session on art this editor (or an earlier one) kept for the
        family shown last, when the selection has not changed since; true
        when it did. */
    bool mountWarmArtwork (bool effects);
    /** Takes over art an earlier editor of the process retained under the
        current selection. */
    void adoptRetainedArtwork();
    /** Lets go of every other family's art, on the disposal pool. */
    void retainNativeArtworkFamily (const juce::String& family);
    /** Keeps main-page art decoded elsewhere (a skin just installed) for
        `family`, so its next load under the same key shows without decoding
        it again; the art it replaces goes to the disposal pool. */
    void cacheMainArtwork (const juce::String& family, MainArtworkCache entry);

    /** Closes the session and stops listening and reporting: the editor is
        being destroyed. */
    void shutDown();

    NativeSkinReadiness getNativeSkinReadiness() const;
    const EditorSkinState& state() const noexcept { return current; }
    const SkinArtworkCaches& artworkCaches() const noexcept { return caches; }
    MainSkinSessionPort* mainSession() const noexcept { return mainSkinSession.get(); }
    EffectsSkinSessionPort* effectsSession() const noexcept { return effectsSkinSession.get(); }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    bool hasSession() const noexcept { return mainSkinSession != nullptr || effectsSkinSession != nullptr; }
    /** Puts a new session in front of `page` on the page's overlay, shows
        kept art when it may and reloads. */
    void showMounted (juce::Component& session, juce::Component& page, bool effects);
    void installPopupAnchor();
    /** Fits `page` under the chrome band and lays `session` over it in the
        page's own frame. */
    void placeOverPage (juce::Component& session, juce::Component* page);
    void restoreVectorPlacement();
    void statusChanged();
    std::uint64_t advanceGeneration();

    // The reload (EditorSkinReload.cpp).
    skin::SkinReloadRequest reloadRequest();
    void showWithoutSkinRoot();
    void completeReload (skin::SkinReloadResult& result);
    bool isCurrent (const skin::SkinReloadResult& result) const;
    void updateSkinMenu (skin::SkinReloadResult& result);
    void storeExpansionName (const skin::SkinReloadResult& result);
    void applyResolvedSkin (const skin::SkinReloadResult& result);
    bool sameLoadInFlight (const juce::String& loadKey, const juce::String& family) const;
    void startLoad (const skin::SkinReloadResult& result, const juce::String& loadKey);

    // Art shown and kept (EditorSkinArtwork.cpp).
    void mainSessionReported();
    void effectsSessionReported();
    /** The bookkeeping both pages share once their art shows. */
    void artShown (skin::SkinArtDisposal::Batch replaced, const std::function<void()>& retain);
    void dispose (skin::SkinArtDisposal::Batch batch);

    Host host;
    EditorSkinServices services;
    SkinSelection selected;
    EditorSkinState current;
    SkinArtworkCaches caches;
    std::unique_ptr<MainSkinSessionPort> mainSkinSession;
    std::unique_ptr<EffectsSkinSessionPort> effectsSkinSession;
    juce::Component::SafePointer<juce::Component> mountedPage;
    bool shutting = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorSkins)
    JUCE_DECLARE_NON_COPYABLE (EditorSkins)
};
} // namespace vornith::plugin

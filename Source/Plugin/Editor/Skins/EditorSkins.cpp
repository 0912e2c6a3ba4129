// The editor's skins: services, selection listener, mounting and closing
// the one session, placement over the page and the readiness the loading
// status reads. The reload lives in EditorSkinReload.cpp, the art shown and
// kept in EditorSkinArtwork.cpp.

#include "Plugin/Editor/Skins/EditorSkins.h"

#include "Plugin/Editor/EditorLayout.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"

namespace vornith::plugin
{
EditorSkins::EditorSkins (Host editorHost, EditorSkinServices editorServices)
    : host (std::move (editorHost)),
      services (std::move (editorServices)),
      selected (host.preference)
{
    host.preference.addChangeListener (this);
}

EditorSkins::~EditorSkins()
{
    shutDown();
}

void EditorSkins::useServices (EditorSkinServices replacement)
{
    jassert (! hasSession());
    services = std::move (replacement);
}

void EditorSkins::shutDown()
{
    if (shutting)
        return;
    // Nothing is announced any more: what listens is part of the ending editor.
    shutting = true;
    closeNativeSkin();
    host.preference.removeChangeListener (this);
}

void EditorSkins::changeListenerCallback (juce::ChangeBroadcaster*)
{
    reloadNativeSkin();
    host.editor.repaint();
}

//==============================================================================
void EditorSkins::mountNativeSkin (ui::r73::MainPage& page)
{
    closeNativeSkin();
    if (shutting || services.makeMainSession == nullptr)
        return;

    mainSkinSession = services.makeMainSession (page);
    mainSkinSession->setStatusCallback ([this] { mainSessionReported(); });
    showMounted (mainSkinSession->component(), page, false);
}

void EditorSkins::mountNativeEffectsSkin (ui::r73::EffectsPage& page)
{
    closeNativeSkin();
    if (shutting || services.makeEffectsSession == nullptr)
        return;

    effectsSkinSession = services.makeEffectsSession (page);
    effectsSkinSession->setStatusCallback ([this] { effectsSessionReported(); });
    showMounted (effectsSkinSession->component(), page, true);
}

void EditorSkins::showMounted (juce::Component& session, juce::Component& page, bool effects)
{
    mountedPage = &page;
    if (auto* overlay = page.getParentComponent())
        overlay->addAndMakeVisible (session);

    installPopupAnchor();
    resizeNativeSkin();
    mountWarmArtwork (effects);
    reloadNativeSkin();
}

void EditorSkins::installPopupAnchor()
{
    if (host.setPopupAnchor == nullptr)
        return;

    host.setPopupAnchor ([weak = juce::WeakReference<EditorSkins> (this)] (juce::Component& live)
    {
        auto* skins = weak.get();
        if (skins == nullptr)
            return juce::Rectangle<int>();
        if (auto* main = skins->mainSession())
            return main->projectedScreenBoundsFor (live);
        if (auto* effects = skins->effectsSession())
            return effects->projectedScreenBoundsFor (live);
        return juce::Rectangle<int>();
    });
}

void EditorSkins::closeNativeSkin()
{
    advanceGeneration();
    current.skinLoading = false;

    // Both sessions are gone before anything is told, so a listener never
    // sees a session whose page is closing.
    effectsSkinSession.reset();
    mainSkinSession.reset();
    restoreVectorPlacement();

    current.displayedSkinFamily.clear();
    current.pending.family.clear();
    current.pending.artKey.clear();
    current.skinStatusText.clear();

    if (host.setPopupAnchor != nullptr)
        host.setPopupAnchor (nullptr);
    statusChanged();
}

std::uint64_t EditorSkins::advanceGeneration()
{
    ++current.skinGeneration;
    current.generationToken->store (current.skinGeneration);
    return current.skinGeneration;
}

//==============================================================================
void EditorSkins::resizeNativeSkin()
{
    if (mainSkinSession != nullptr)
        placeOverPage (mainSkinSession->component(), mountedPage.getComponent());
    if (effectsSkinSession != nullptr)
        placeOverPage (effectsSkinSession->component(), mountedPage.getComponent());
}

void EditorSkins::placeOverPage (juce::Component& session, juce::Component* page)
{
    if (page == nullptr)
        return;

    // The page keeps the fit under the chrome band whether or not a picture
    // shows, so its top strip is never covered; the session takes the page's
    // own frame, so the picture, its hit tests and its popups land exactly
    // where the live widgets are.
    page->setTransform (editorlayout::mainPageUnderBand());
    session.setBounds (page->getBounds());
    session.setTransform (page->getTransform());
    session.toFront (false);
}

void EditorSkins::restoreVectorPlacement()
{
    if (auto* page = mountedPage.getComponent())
        page->setTransform (editorlayout::mainPageUnderBand());
    mountedPage = nullptr;
}

void EditorSkins::statusChanged()
{
    if (shutting)
        return;
    resizeNativeSkin();
    if (onStatusChanged != nullptr)
        onStatusChanged();
}

NativeSkinReadiness EditorSkins::getNativeSkinReadiness() const
{
    NativeSkinReadiness readiness;
    readiness.loading = current.skinLoading;
    readiness.error = current.skinStatusText;

    SkinSessionReport report;
    if (effectsSkinSession != nullptr)
        report = effectsSkinSession->report();
    else if (mainSkinSession != nullptr)
        report = mainSkinSession->report();
    else
        return readiness;

    readiness.loading = readiness.loading || report.loading;
    readiness.ready = report.ready();
    if (readiness.error.isEmpty())
        readiness.error = report.error;
    return readiness;
}
} // namespace vornith::plugin

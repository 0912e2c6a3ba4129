/*
 * Opens, wires and closes the modulation matrix page. openModMatrix closes the other pages, builds
 * this one and, in production mode, puts it on a backdrop under the chrome band. The page's
 * callbacks lead out through leaveMatrixPage, which destroys it and, in production mode, brings
 * the main page back. The selected source is kept in the Artboard, so it outlives the page and is
 * handed to the next one.
 */
#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/DeferredPageSwitch.h"

#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/EditorLayout.h"
#include "UI/Pages/Matrix/ModMatrixPage.h"

using Artboard = VornithAudioProcessorEditor::Artboard;
using ModMatrixPage = vornith::ui::ModMatrixPage;

namespace
{
    constexpr int pageWidth = ModMatrixPage::designWidth;
    constexpr int pageHeight = ModMatrixPage::designHeight;

} // namespace

void Artboard::openModMatrix (int slot)
{
    closeRouting();
    closeProductionPanel();
    closeEffects();

    // A second call while the page is open keeps the page and its state and only flashes the
    // requested slot.
    if (matrixPage != nullptr)
    {
        matrixPage->flashSlot (slot);
        return;
    }

    // Closing the main page released its held notes; open gestures of the
    // companion knobs end too, so no gesture stays open behind the page.
    prepareForPage();

    matrixPage = std::make_unique<ModMatrixPage> (environment, &processor, production);
    auto& page = *matrixPage;
    page.setBounds (64, 16, pageWidth, 796);
    page.setSelectedSource (selectedSource);
    wireMatrixPage (page);

    if (production)
    {
        // Replaces the bounds set above: the page now sits at its backdrop's origin, and the
        // transform does the placing.
        page.setBounds (0, 0, pageWidth, pageHeight);
        // The same frame under the chrome band as the routing page.
        page.setTransform (vornith::plugin::editorlayout::matrixPageUnderBand());
        matrixBackdrop = std::make_unique<vornith::plugin::EffectsBackdrop>();
        matrixBackdrop->setComponentID ("production.matrix.page");
        matrixBackdrop->setBounds (getLocalBounds());
        addAndMakeVisible (*matrixBackdrop);
        matrixBackdrop->addAndMakeVisible (page);
    }
    else
    {
        addAndMakeVisible (page);
    }

    page.toFront (false);
    // JUCE expects a component to be showing before it is asked to take keyboard focus.
    if (page.isShowing())
        page.grabKeyboardFocus();
    page.refreshFromModel (tables.snapshot());
    page.flashSlot (slot);

    // Runs last, when matrixPage is set and filled, so a listener finds the finished page.
    if (production && onPageChanged)
        onPageChanged();
}

void Artboard::closeModMatrix()
{
    if (matrixPage == nullptr)
        return;
    destroyMatrixPage();
    refreshFromModel();
    if (isShowing())
        grabKeyboardFocus();
}

void Artboard::destroyMatrixPage()
{
    // A JUCE parent does not own its children, so both are released here. The page goes first and
    // detaches itself from the backdrop.
    matrixPage.reset();
    matrixBackdrop.reset();
}

void Artboard::wireMatrixPage (ModMatrixPage& page)
{
    page.onClose = [this, &page]
    {
        // Leaving destroys the page that holds this callback, so the close must not run directly
        // inside it.
        vornith::plugin::postWhilePageIsOpen (*this, page, &Artboard::getMatrixPage,
                                             [] (Artboard& artboard) { artboard.leaveMatrixPage (false); });
    };
    page.onEditUtilityEnvelope = [this, &page]
    {
        vornith::plugin::postWhilePageIsOpen (*this, page, &Artboard::getMatrixPage,
                                             [] (Artboard& artboard) { artboard.leaveMatrixPage (true); });
    };
    page.onSourceSelected = [this] (int source) { selectSource (source); };
}

void Artboard::leaveMatrixPage (bool toUtilityEnvelope)
{
    // The matrix goes first, so the panel opened next does not find it still in place.
    closeModMatrix();
    if (production)
    {
        // The editor's own page command, so the chrome follows the switch.
        if (auto* editor = findParentComponentOfClass<VornithAudioProcessorEditor>())
            editor->openProductionPanel();
        else
            openProductionPanel();
    }
    if (! toUtilityEnvelope)
        return;

    envelopePanel->setTab (0);
    envelopePanel->refresh();
    // One turn later, so the main page that just opened has settled first.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<Artboard> (this)]
    {
        if (safeThis != nullptr)
            safeThis->envelopePanel->openExpanded();
    });
}

void Artboard::selectSource (int source)
{
    // Valid sources are 0 to 18, so -1 and 19 are ignored. Choosing the current source again also
    // stops here and does not mark the tables dirty.
    if (source < 0 || source > 18 || source == selectedSource)
        return;
    selectedSource = source;
    // The tables are built for the selected source, so a new choice makes their content stale
    // until the next update.
    tables.markDirty();
    if (matrixPage != nullptr)
        matrixPage->setSelectedSource (source);
}

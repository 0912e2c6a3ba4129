/*
 * Runs the editor window: it builds the artboard and chrome, switches from classic to production
 * mode and keeps size, open page and stored view in step. A page button goes through
 * runPageCommand() to the artboard, and the chrome is then laid out again from whatever page the
 * artboard reports open. Laying out the chrome in production mode also stores the view, so page
 * changes and resizes reach the processor by the same path. The restoring flag holds that writing
 * back while a stored view is being opened. The artboard can be replaced at run time, so its
 * hooks, model and projected input are set up separately from its construction.
 */
#include "Plugin/Editor/PluginEditor.h"

#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/Artboard.h"
#include "Plugin/Editor/CoveredChildren.h"
#include "Plugin/Editor/EditorLayout.h"
#include "Plugin/Editor/EditorProjectedInput.h"
#include "Plugin/Editor/ViewWordRules.h"
#include "UI/Dialogs/PresetDialog.h"
#include "UI/Preferences/InterfaceSizePreference.h"

#include <cmath>

namespace layout = vornith::plugin::editorlayout;

namespace
{
    // Lower resize limits for the classic mode only; enterProductionMode() replaces both.
    constexpr int classicMinimumWidth = 1008;
    constexpr int classicMinimumHeight = 603;
    /** The matrix page's chrome button and its page in the view word. */
    constexpr int matrixPageIndex = 2;
} // namespace

// The artboard and the projected input are made in the initialiser list because resized() uses
// both without a null check. The setSize() at the end runs the first full layout, after the
// children and hooks are in place.
VornithAudioProcessorEditor::VornithAudioProcessorEditor (VornithAudioProcessor& p, Layout chosenLayout)
    : juce::AudioProcessorEditor (p),
      processor (p),
      editorLayout (chosenLayout),
      artboard (std::make_unique<Artboard> (p, chosenLayout == Layout::alternative)),
      projectedInput (std::make_unique<vornith::plugin::EditorProjectedInput>())
{
    chrome.addTo (*this);
    notices.addTo (*this);
    tooltipWindow.setLookAndFeel (&editorLook);
    tooltipWindow.setComponentID ("quarmelo.tooltip");

    setOpaque (true);
    setResizable (true, false);
    setResizeLimits (classicMinimumWidth, classicMinimumHeight, Artboard::buildWidth, Artboard::buildHeight);
    getConstrainer()->setFixedAspectRatio ((double) Artboard::buildWidth / (double) Artboard::buildHeight);
    wireArtboard (-1);

    wireChrome();
    wireSettingsMenu();
    wireContentImport();
    wireSkins();
    refreshLightCpuControl();
    installHistoryObserver();
    addTour();
    addChildComponent (aboutPanel);
    setSize (1210, 724);
}

// The order matters: dialogs and callbacks that could reach back into the editor go first, then
// the skin sessions, the projected layer and last the artboard they rest on.
VornithAudioProcessorEditor::~VornithAudioProcessorEditor()
{
    vornith::ui::PresetDialog::dismissAllFor (*this);
    aboutPanel.onClose = nullptr;
    tooltipWindow.setLookAndFeel (nullptr);
    unwireSettingsMenu();
    unwireContentImport();
    // The sessions lie over the pages the artboard is about to close.
    skins->shutDown();
    // The history belongs to the processor, which outlives this editor, so the observer must not
    // stay behind.
    processor.getEditHistory().onHistoryChanged = nullptr;
    // The layer lives on the artboard and resolves into it: it goes first.
    projectedInput->clear (*artboard);
    // Members are destroyed in reverse order of declaration, which would take the skins and the
    // chrome before the artboard. The explicit reset closes the artboard while those still exist.
    artboard.reset();
}

// Runs once for each artboard, since the hooks live on the artboard and are lost with it. The
// constructor passes -1 to add it in front; rebuildArtboard() passes the old one's index to keep
// its place.
void VornithAudioProcessorEditor::wireArtboard (int zOrder)
{
    addAndMakeVisible (*artboard, zOrder);

    artboard->onMainPageOpened = [this] (vornith::ui::r73::MainPage&) { resizeSkinSettings(); };
    artboard->onMainPageClosing = [] {};
    artboard->onEffectsPageOpened = [this] (vornith::ui::r73::EffectsPage&) { resizeSkinSettings(); };
    artboard->onEffectsPageClosing = [] {};
    artboard->onPageChanged = [this] { resizeProductionChrome(); };
    wireSkinHooks();
}

void VornithAudioProcessorEditor::wireChrome()
{
    chrome.onPageButton = [this] (int index) { runPageCommand (index); };
    chrome.onUndo = [this] { processor.undoEdit(); refreshEditHistoryButtons(); };
    chrome.onRedo = [this] { processor.redoEdit(); refreshEditHistoryButtons(); };
    chrome.onLightCpu = [this] { toggleLightCpu(); };

    // A page button whose page is not part of this editor yet has nothing to
    // open and is shown disabled.
    for (int i = 0; i < vornith::plugin::EditorChrome::pageCount; ++i)
        chrome.pageButtons[(size_t) i].setEnabled (hasPage (i));
}

// Has to agree with runPageCommand(): an index accepted here enables its chrome button, so it
// needs a branch there as well.
bool VornithAudioProcessorEditor::hasPage (int index)
{
    switch (index)
    {
        case 0:
        case 1:
        case matrixPageIndex:
        case 3:
            return true;
        default:
            return false;
    }
}

void VornithAudioProcessorEditor::installHistoryObserver()
{
    // The safe pointer turns null when the editor is deleted, so a late notification does nothing.
    processor.getEditHistory().onHistoryChanged = [safeThis = juce::Component::SafePointer<VornithAudioProcessorEditor> (this)]
    {
        if (safeThis != nullptr)
            safeThis->refreshEditHistoryButtons();
    };
    // Sets the buttons' first state without waiting for a notification.
    refreshEditHistoryButtons();
}

//==============================================================================
void VornithAudioProcessorEditor::setPreviewUiModel (vornith::preview::UiModel* model)
{
    // Kept so that rebuildArtboard() can hand the model to the new artboard. The editor does not
    // own it.
    previewModel = model;
    artboard->setUiModel (model);
}

int VornithAudioProcessorEditor::preferredWidth() const
{
    return vornith::ui::InterfaceSizePreference::width();
}

void VornithAudioProcessorEditor::enterProductionMode()
{
    // Set before any resizing, because resized() picks its layout by the mode.
    mode = Mode::production;
    // The smallest height is the exact quotient rounded down: a VST3 host's
    // size check works in fractions, and 431 (768 / 1.7825 rounded) would
    // push the smallest window to 769 wide.
    setResizeLimits (layout::smallestWidth, (int) std::floor (layout::smallestWidth / layout::aspect),
                     layout::largestWidth, layout::heightForWidth (layout::largestWidth));
    getConstrainer()->setFixedAspectRatio (layout::aspect);
    // The width is kept and the height follows from it: at the 1.7825 aspect, the constructor's
    // 1210 wide needs about 679 high instead of 724.
    const int height = layout::heightForWidth (getWidth());
    if (height != getHeight())
        setSize (getWidth(), height);
    chrome.setProductionMode (true);
    // setSize() may have been skipped above, and it lays nothing out when the size is unchanged,
    // so the switch to the production layout is forced here.
    resized();
}

void VornithAudioProcessorEditor::openStoredView()
{
    const auto view = vornith::plugin::viewword::restoredView (processor.getViewStateWord());
    {
        // While this is set storeViewState() returns at once, so the sizes and pages passed
        // through on the way do not overwrite the word being restored.
        const juce::ScopedValueSetter<bool> restoringNow (restoring, true);
        enterProductionMode();

        // A stored width of 0 means none was saved, and the interface size preference decides.
        const int width = view.editorWidth != 0 ? view.editorWidth : preferredWidth();
        if (width != getWidth())
            setSize (width, layout::heightForWidth (width));

        // The pedal board takes the main page's place. The matrix and routing
        // pages open over the production layout the main page sets up, as
        // their page buttons open them, so a restored page is the one the
        // chrome shows.
        if (view.page == 1)
            artboard->openProductionEffects();
        // Also catches a pedal board that did not open, so the main page stands in for it.
        if (! artboard->isEffectsPageOpen())
            artboard->openProductionPanel();
        resizeProductionChrome();
        if (view.page == matrixPageIndex || view.page == 3)
            runPageCommand (view.page);
    }
    // Repeated outside the scope on purpose: restoring is false again, so this call stores the
    // view that was finally reached.
    resizeProductionChrome();
}

void VornithAudioProcessorEditor::openProductionPanel()
{
    if (mode != Mode::production)
        enterProductionMode();
    artboard->openProductionPanel();
    resizeProductionChrome();
}

void VornithAudioProcessorEditor::openProductionEffects()
{
    if (mode != Mode::production)
        enterProductionMode();
    artboard->openProductionEffects();
    resizeProductionChrome();
}

// Asking for the matrix page while it is open only refreshes the chrome.
void VornithAudioProcessorEditor::runPageCommand (int index)
{
    if (index == 0)
        openProductionPanel();
    else if (index == 1)
        openProductionEffects();
    else if (index == matrixPageIndex && ! artboard->isMatrixPageOpen())
    {
        if (mode != Mode::production)
            enterProductionMode();
        artboard->openModMatrix (-1);
    }
    else if (index == 3)
        artboard->openRouting();
    resizeProductionChrome();
}

// The matrix and routing pages are asked first because they can lie over another page. With the
// matrix open over the main page the answer is 2; testing the main page first would give 0.
int VornithAudioProcessorEditor::openPageIndex() const
{
    if (artboard->isRoutingPageOpen())
        return 3;
    if (artboard->isMatrixPageOpen())
        return matrixPageIndex;
    if (artboard->isMainPageOpen())
        return 0;
    if (artboard->isEffectsPageOpen())
        return 1;
    return -1;
}

void VornithAudioProcessorEditor::storeViewState()
{
    if (restoring || mode != Mode::production)
        return;
    // The word is written only when afterLayout() yields a new one.
    if (const auto next = vornith::plugin::viewword::afterLayout (processor.getViewStateWord(), openPageIndex(),
                                                                 getWidth(), getHeight(), layout::preferredWidth))
        processor.setViewStateWord (*next);
}

//==============================================================================
void VornithAudioProcessorEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    tour.setBounds (getLocalBounds());
    aboutPanel.setBounds (getLocalBounds());
    notices.layOut (w, h);
    if (mode == Mode::classic)
    {
        artboard->setBounds (0, 0, Artboard::buildWidth, Artboard::buildHeight);
        // The smaller ratio fits the whole artboard and the spare space is halved on both sides.
        // With ratios of 0.5 across and 0.6 down, s is 0.5 and a twentieth of the build height
        // stays free above and below.
        const float s = std::min ((float) w / Artboard::buildWidth, (float) h / Artboard::buildHeight);
        artboard->setTransform (juce::AffineTransform::scale (s).translated ((w - Artboard::buildWidth * s) / 2.0f,
                                                                             (h - Artboard::buildHeight * s) / 2.0f));
        projectedInput->layOut (*this, *artboard);
        resizeSkinSettings();
        return;
    }

    artboard->setBounds (0, 0, layout::designWidth, layout::designHeight);
    artboard->setTransform (layout::placementFor (w, h).transform);
    artboard->setMenuArea (layout::menuArea());
    projectedInput->layOut (*this, *artboard);
    resizeNativeSkin();
    // Reaches resizeProductionChrome(), so each production resize also stores the view.
    resizeSkinSettings();
}

void VornithAudioProcessorEditor::resizeSkinSettings()
{
    if (mode == Mode::production)
        resizeProductionChrome();
}

void VornithAudioProcessorEditor::resizeProductionChrome()
{
    // Comes before the return so that the chrome learns of the classic mode too.
    chrome.setProductionMode (mode == Mode::production);
    if (mode != Mode::production)
        return;
    storeViewState();
    // Has to come before the status is placed, which reads the chrome's layout.
    chrome.layOut (getWidth(), getHeight(), openPageIndex());
    placeSettingsButton();
    skinStatus.place (chrome.layout());
}

//==============================================================================
void VornithAudioProcessorEditor::toggleLightCpu()
{
    // Keep the two calls paired: undo and redo are not offered while a transaction is open.
    processor.beginEditTransaction();
    processor.setLightCpuRequested (! processor.isLightCpuRequested());
    processor.endEditTransaction();
    refreshLightCpuControl();
}

void VornithAudioProcessorEditor::refreshLightCpuControl()
{
    auto& button = chrome.lightCpu;
    const bool requested = processor.isLightCpuRequested();
    button.setToggleState (requested, juce::dontSendNotification);

    // The request and the engine's applied state can differ for a while: requested with 0 applied
    // counts as switching, and a non-zero applied value ends it. Nothing here waits for that, so
    // this has to be called again to show the end.
    const bool switching = (processor.getEngine().getLightCpuApplied() != 0) != requested;
    if (button.switching != switching)
    {
        button.switching = switching;
        button.repaint();
    }

    const char* tooltip = switching ? "Light CPU Mode: switching audio quality"
                        : requested ? "Light CPU Mode on: utility filters follow preset shape and cutoff, up to three "
                                      "unison copies, interpolated drift and slower smooth modulation."
                                    : "Light CPU Mode off: full-quality processing";
    // Compares the text, not the pointers, so repeated refreshes leave an unchanged tooltip alone.
    if (button.getTooltip() != tooltip)
        button.setTooltip (tooltip);
}

void VornithAudioProcessorEditor::refreshEditHistoryButtons()
{
    // Offered only with a step to apply and nothing in the way: no open
    // transaction, no step being applied, no sample work still running.
    const auto& history = processor.getEditHistory();
    chrome.undo.setEnabled (history.canUndo() && ! history.isApplying());
    chrome.redo.setEnabled (history.canRedo() && ! history.isApplying());
}

void VornithAudioProcessorEditor::paint (juce::Graphics& g)
{
    vornith::plugin::excludeOpaqueTransformedChildren (g, *this);
    // The constructor declares the window opaque, so whatever the children leave bare must be
    // filled here.
    g.fillAll (mode == Mode::production ? juce::Colours::black : juce::Colours::white);
}

//==============================================================================
juce::Result VornithAudioProcessorEditor::installProjectedInteraction (const juce::var& inventory, const juce::var& projection)
{
    if (editorLayout != Layout::alternative)
        return juce::Result::fail ("Projected R27 input requires the R27 fascia layout");
    return projectedInput->install (*this, *artboard, processor.getParameterTree(), inventory, projection);
}

void VornithAudioProcessorEditor::clearProjectedInteraction()
{
    projectedInput->clear (*artboard);
}

void VornithAudioProcessorEditor::rebuildArtboard()
{
    // Read while the old artboard is there to ask; the new one is told to open this page below.
    const int openPage = openPageIndex();
    // The layer resolves into the old artboard, so it goes with it; its
    // saved inventory and projection stay for the new one.
    projectedInput->dropLayer();
    // Taken before the removal, after which the index would be -1 and the new artboard would land
    // in front.
    const int zOrder = getIndexOfChildComponent (artboard.get());
    removeChildComponent (artboard.get());
    // The new artboard is fully built before the assignment deletes the old one, so both exist for
    // a moment.
    artboard = std::make_unique<Artboard> (processor, editorLayout == Layout::alternative);
    wireArtboard (zOrder);
    if (previewModel != nullptr)
        artboard->setUiModel (previewModel);
    // Gives the new artboard its bounds and transform before a page is opened on it.
    resized();
    if (mode == Mode::production && openPage >= 0)
        runPageCommand (openPage);

    // Both are copied, so the install below does not work from references into the saved state it
    // may replace. A void projection means there is no layer to bring back.
    const auto inventory = projectedInput->getSavedInventory();
    const auto projection = projectedInput->getSavedProjection();
    if (! projection.isVoid())
        installProjectedInteraction (inventory, projection);
}

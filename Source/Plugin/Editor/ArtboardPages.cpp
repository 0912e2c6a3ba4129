/*
 * Opens and closes the main page and looks after what has to survive it. openProductionPanel
 * closes the other pages, builds and wires the page, restores the remembered banks and shows it on
 * a backdrop with the companion controls disabled. destroyMainPage undoes this in a fixed order,
 * saving the banks and ending gestures and notes while the page still exists. The One Note actions
 * are created once and kept from page to page, and the bank and dice choices are stored in the
 * processor's view word.
 */
#include "Plugin/Editor/Artboard.h"

#include "Plugin/PluginProcessor.h"
#include "Plugin/Editor/ArpeggiatorWordEdit.h"
#include "Plugin/Editor/EditorLayout.h"
#include "Plugin/Editor/ViewWordRules.h"
#include "UI/Controls/ParameterRotary.h"
#include "UI/Pages/Main/MainPage.h"

using Artboard = VornithAudioProcessorEditor::Artboard;

void Artboard::cancelRotaryGestures()
{
    // A copy: ending a gesture may hide a readout, never add or remove controls,
    // but the registry is not ours to hold iterators into across calls.
    const auto controls = registry;
    for (auto* control : controls)
        if (auto* knob = dynamic_cast<vornith::ui::ParameterRotary*> (control))
            knob->cancelGesture();
}

void Artboard::prepareForPage()
{
    // Every page switch ends open knob gestures first, so the model never keeps
    // one open behind a page that is gone.
    cancelRotaryGestures();
    readout.dismiss();
    envelopePanel->closeExpanded();
    lfoPanel.closeExpanded();
}

void Artboard::openProductionPanel()
{
    // Comes before the early return, so an open routing page is closed even when the main page
    // already exists.
    closeRouting();
    if (mainPage != nullptr)
        return;

    closeModMatrix();
    closeEffects();
    prepareForPage();

    mainBackdrop = std::make_unique<vornith::plugin::EffectsBackdrop>();
    mainBackdrop->setComponentID ("production.overlay");
    mainBackdrop->setBounds (getLocalBounds());
    // destroyMainPage leaves this set, so a matrix page opened afterwards gets the production
    // layout.
    production = true;
    boundMenuLayer();

    mainPage = std::make_unique<vornith::ui::r73::MainPage> (environment);
    auto& page = *mainPage;
    wireMainPage (page);
    page.setWheelValues (processor.getPitchWheelPosition(), processor.getPerformanceModWheel());
    // Needs mainPage to be assigned already, because refreshArpeggiatorState returns at once when
    // it is null.
    refreshArpeggiatorState();
    createOneNoteActionsIfNeeded();
    bindOneNoteViewState();
    page.setOneNoteEditAvailable (true);

    page.selectEnvelopeBank (rememberedEnvelopeBank);
    page.selectLfoBank (rememberedLfoBank);
    // Takes the bank from the page rather than from the remembered number, so panel and page agree
    // on the bank the page really selected.
    lfoPanel.selectBank (page.selectedLfoBank());
    lfoPanel.resetDragState();

    mainBackdrop->onEscape = [safePage = juce::Component::SafePointer<vornith::ui::r73::MainPage> (&page)]
    {
        if (safePage != nullptr && safePage->onNavigate)
            safePage->onNavigate ("ART-004");
    };
    showOnBackdrop (*mainBackdrop, page, disabledByMainPage);
    if (onMainPageOpened)
        onMainPageOpened (page);
}

void Artboard::showOnBackdrop (vornith::plugin::EffectsBackdrop& backdrop, juce::Component& page,
                               std::vector<juce::Component::SafePointer<juce::Component>>& disabled)
{
    // The page is fitted under the chrome band, so its top strip stays in
    // view (a skin's picture later takes the same frame); the synth page and
    // the pedal board share the fit, so the rail's keys stay put between the
    // two.
    page.setTransform (vornith::plugin::editorlayout::mainPageUnderBand());
    backdrop.addAndMakeVisible (page);
    // Must run before the backdrop is added: it disables the enabled children present at that
    // moment, and the backdrop would otherwise be among them.
    disableCompanionsForPage (disabled);
    addAndMakeVisible (backdrop);
    if (isShowing())
        backdrop.grabKeyboardFocus();
    refreshFromModel();
}

void Artboard::closeProductionPanel()
{
    if (mainPage == nullptr)
        return;

    destroyMainPage();
    refreshFromModel();
    if (isShowing())
        grabKeyboardFocus();
}

void Artboard::destroyMainPage()
{
    if (mainPage == nullptr)
        return;

    readout.dismiss();
    // The closing hook runs while the page is still alive, so a listener can let go of it.
    if (onMainPageClosing)
        onMainPageClosing();

    // The banks are read before the reset below, and openProductionPanel selects them again on the
    // next page.
    rememberedEnvelopeBank = mainPage->selectedEnvelopeBank();
    rememberedLfoBank = mainPage->selectedLfoBank();
    storeBanksInViewWord();

    lfoPanel.closeExpanded();
    // Gestures and held notes are ended by the page itself, so this has to happen before it is
    // destroyed.
    mainPage->cancelGestures();
    mainPage->releaseHeldNotes();
    mainPage.reset();
    // If the page goes away in the middle of a press on its graph, its closing onLfoGesture call
    // never comes, so the undo step is closed here.
    pageLfoGraphEdit.close();
    mainBackdrop.reset();
    reenableCompanions (disabledByMainPage);
}

void Artboard::disableCompanionsForPage (std::vector<juce::Component::SafePointer<juce::Component>>& disabled)
{
    for (auto* child : getChildren())
    {
        // Children that are already disabled are left out of the list, so reenableCompanions does
        // not switch on something that was off for another reason.
        if (child == &menuLayer || child == &readout || ! child->isEnabled())
            continue;
        child->setEnabled (false);
        disabled.emplace_back (child);
    }
}

void Artboard::reenableCompanions (std::vector<juce::Component::SafePointer<juce::Component>>& disabled)
{
    // A companion may have been deleted while the page was open, in which case its SafePointer has
    // become null.
    for (auto& child : disabled)
        if (child != nullptr)
            child->setEnabled (true);
    disabled.clear();
}

void Artboard::createOneNoteActionsIfNeeded()
{
    if (oneNoteActions != nullptr)
        return;

    // The transaction begun by the first callback is ended in afterOneNoteChange, so the two must
    // stay a pair.
    oneNoteActions = std::make_unique<vornith::onenote::Actions> (
        processor.getOneNote(),
        [this] { processor.beginEditTransaction(); },
        [this] { afterOneNoteChange(); },
        [this] { processor.randomizeSynthSound (juce::Random::getSystemRandom().nextInt64()); });
}

void Artboard::afterOneNoteChange()
{
    // Done before the transaction ends, so switching the arpeggiator off belongs to the same undo
    // step as the One Note change.
    if (processor.getOneNote().publishedEnabled())
        vornith::plugin::arpeggiatorword::switchOff (processor.arpeggiatorSettingsWord());
    processor.endEditTransaction();
}

void Artboard::bindOneNoteViewState()
{
    if (oneNoteActions == nullptr || diceOptionsBound)
        return;
    // Binds once for the life of the Artboard, so reopening the page does not overwrite the dice
    // options from the view word.
    diceOptionsBound = true;

    const auto word = processor.getViewStateWord();
    const bool valid = vornith::plugin::viewword::isValid (word);
    const auto view = vornith::state::ViewState::fromViewWord (word);
    const bool sound = valid && view.randomizeSound && oneNoteActions->randomizeSynthSound != nullptr;
    oneNoteActions->diceRandomizesSound = sound;
    // At least one dice option ends up on. A valid word with both options off gives sound false
    // and pattern true, and so does an invalid word.
    oneNoteActions->diceRandomizesPattern = ! valid || ! sound || view.randomizePattern;

    oneNoteActions->onDiceScopeChanged = [this] (bool randomisePattern, bool randomiseSound)
    {
        if (const auto next = vornith::plugin::viewword::withDiceOptions (processor.getViewStateWord(),
                                                                         randomisePattern, randomiseSound))
            processor.setViewStateWord (*next);
    };
}

void Artboard::storeBanksInViewWord()
{
    // Writes only when withBanks returns a new word; otherwise the stored word stays as it is.
    if (const auto next = vornith::plugin::viewword::withBanks (processor.getViewStateWord(), rememberedEnvelopeBank,
                                                               rememberedLfoBank))
        processor.setViewStateWord (*next);
}

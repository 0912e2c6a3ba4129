#include "TourSituations.h"

#include "DSP/OneShot/Sample.h"
#include "FactoryLibraryBuilder.h"
#include "State/Files/LibraryLocations.h"
#include "State/Samples/OneShotPreview.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Panels/OneShotPanel.h"
#include "UI/Panels/OneShotSelector.h"
#include "UI/Presets/PresetBrowser.h"
#include "UI/Presets/PresetSaveCard.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <stdexcept>

namespace quarmelo::tools::tour
{
namespace
{
/** A chord in the middle of the keys, as a user playing would hold it. */
const std::vector<int> heldChord { 60, 64, 67 };
/** The key One Note plays its phrase from. */
constexpr int oneNoteKey = 48;
/** Long enough for the sound to reach the meters, short enough to stay fast. */
constexpr int playedBlocks = 24;

vornith::ui::r73::MainPage& mainPage (TourStage& stage)
{
    auto* page = stage.artboard().getMainPage();
    if (page == nullptr)
        throw std::runtime_error ("the synth page is not open");
    return *page;
}

/** The page of chrome button 0..3, opened as its button opens it. */
void showPage (TourStage& stage, int page)
{
    stage.editorWindow().runPageCommand (page);
    stage.settle();
}

void showMainPage (TourStage& stage, const juce::File&)
{
    showPage (stage, 0);
}

void play (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    stage.playNotes (heldChord, playedBlocks);
}

void oneNoteOn (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    auto& page = mainPage (stage);
    if (page.onOneNoteAction == nullptr)
        throw std::runtime_error ("the synth page's One Note switch is not wired");
    page.onOneNoteAction ("enable", nullptr);
    stage.settle();
    // One key held: One Note plays its phrase from it.
    stage.playNotes ({ oneNoteKey }, playedBlocks);
}

void macrosTurned (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    const float positions[] = { 0.35f, 0.7f, 0.55f, 0.2f };
    for (int i = 0; i < 4; ++i)
        stage.setNormalised ("macro" + std::to_string (i + 1) + ".value", positions[i]);
    stage.settle();
}

void glidePerOscillator (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    stage.setNormalised ("voice.glide", 0.3f);
    stage.setChoice ("voice.glide.mode", 1);
    stage.setNormalised ("osc1.glide", 0.45f);
    stage.settle();
}

/** One second of a plucked, slightly detuned tone: a sample any user might
    drop, made here so the picture needs no file from elsewhere. */
juce::File synthesisedSample (const juce::File& work)
{
    constexpr double rate = 48000.0;
    constexpr int length = 48000;
    juce::AudioBuffer<float> sound (1, length);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / rate;
        const double body = std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                          + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 441.0 * t)
                          + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 663.0 * t);
        const double attack = std::min (1.0, t / 0.004);
        sound.setSample (0, i, (float) (0.5 * attack * std::exp (-3.5 * t) * body));
    }

    const auto file = work.getChildFile ("pluck.wav");
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, 1, 24, {}, 0));
    if (writer == nullptr)
        throw std::runtime_error ("cannot write the sample");
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (sound, 0, length);
    return file;
}

/** Whether lane 0 shows its sample and the instrument has taken the load
    into its edit history (undo waits while sample work is pending). */
bool sampleSettled (TourStage& stage)
{
    auto& instrument = stage.instrument();
    const auto preview = instrument.oneShotPreview (0);
    if (preview == nullptr || ! preview->hasSample || preview->busy)
        return false;
    // Done by the instrument's timer otherwise, whenever that comes.
    instrument.syncOneShotHistory (false);
    return ! instrument.getEditHistory().isSampleWorkPending();
}

void oneShotWithSample (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    stage.setChoice ("osc1.oneshot.enabled", 1);
    stage.instrument().requestOneShotFile (0, synthesisedSample (work).getFullPathName().toStdString(), {});
    // The sample is read off the message thread.
    for (int waited = 0; ! sampleSettled (stage); waited += 5)
    {
        if (waited > 10000)
            throw std::runtime_error ("the sample did not load");
        juce::Thread::sleep (5);
        stage.runSilentBlock();
        stage.settle();
    }
    stage.editorWindow().refreshEditHistoryButtons();
    stage.settle();
}

/** The visible widget of this type with this id, searched depth first. */
template <typename Widget>
Widget* shownWidget (juce::Component& parent, const juce::String& id)
{
    if (auto* widget = dynamic_cast<Widget*> (&parent); widget != nullptr && widget->getComponentID() == id)
        return widget;
    for (auto* child : parent.getChildren())
        if (child->isVisible())
            if (auto* found = shownWidget<Widget> (*child, id))
                return found;
    return nullptr;
}

/** The sample editor of oscillator 1 on its edit page, opened by the lane's
    Edit button over the synth page with the sample loaded. */
void samplePanelOpen (TourStage& stage, const juce::File& work)
{
    oneShotWithSample (stage, work);
    auto* edit = shownWidget<vornith::ui::OneShotSelector> (stage.editorWindow(), "osc1.oneshot.root");
    if (edit == nullptr)
        throw std::runtime_error ("the synth page has no Edit button for oscillator 1");
    edit->openPanel();
    if (edit->panel() == nullptr || ! edit->panel()->isVisible() || edit->panel()->getParentComponent() == nullptr)
        throw std::runtime_error ("the sample editor did not open");
    stage.settle();
}

/** The settings menu open below the settings button, as a click opens it. */
void settingsMenuOpen (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    auto& button = stage.editorWindow().getSettingsButton();
    if (! button.isVisible())
        throw std::runtime_error ("the settings button is not shown");
    juce::StringArray ids;
    const auto menu = button.buildMenu (ids);
    const auto target = stage.editorWindow().getLocalArea (&button, button.getLocalBounds());
    stage.showMenu (std::make_unique<MenuPicture> (menu, button.getMenuLook(), button.menuOptions(), target, windowWidth));
}

/** The preset library is read in the background when the instrument
    starts; the browser lists what has been read so far, so a picture of it
    waits for the whole library. */
void waitForPresetLibrary (TourStage& stage)
{
    auto& presets = stage.instrument().getPresetManager();
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        stage.settle();
        if (! presets.scanning)
            return;
        juce::Thread::sleep (10);
    }
    throw std::runtime_error ("the preset library was not read within ten seconds");
}

vornith::ui::PresetBrowser& openBrowser (TourStage& stage)
{
    waitForPresetLibrary (stage);
    auto& bar = stage.artboard().getPresetBar();
    bar.openPresetMenu (nullptr);
    auto* browser = bar.getBrowser();
    if (browser == nullptr || ! browser->isVisible())
        throw std::runtime_error ("the preset browser did not open");
    stage.settle();
    return *browser;
}

/** The synth page with the preset browser opened from the preset name, on
    the view it opens with. */
void browserOpen (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    openBrowser (stage);
}

/** The row of the Signature Presets list a user clicks: the first, where
    the tour's highlight points. */
constexpr int chosenSignatureRow = 0;

/** Signature Presets chosen in the sound banks, then one of its presets
    clicked: loaded, and its name and description shown on the right. */
void presetChosen (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    auto& browser = openBrowser (stage);
    auto* signature = shownWidget<juce::Button> (browser, "preset.browser.filter.6");
    if (signature == nullptr)
        throw std::runtime_error ("the browser has no Signature Presets button");
    signature->onClick();
    auto* list = shownWidget<juce::ListBox> (browser, "preset.browser.results");
    if (list == nullptr || browser.getNumRows() <= chosenSignatureRow)
        throw std::runtime_error ("the browser lists too few Signature Presets");
    // A click selects the row, then opens it.
    list->selectRow (chosenSignatureRow);
    browser.load (chosenSignatureRow);
    stage.settle();
}

/** The save card open over the synth page, as the Save button opens it. */
void saveCardOpen (TourStage& stage, const juce::File& work)
{
    showMainPage (stage, work);
    auto& bar = stage.artboard().getPresetBar();
    bar.openSaveDialog();
    if (bar.getCard() == nullptr || ! bar.getCard()->isVisible())
        throw std::runtime_error ("the save card did not open");
    stage.settle();
}
} // namespace

const std::vector<Situation>& situations()
{
    static const std::vector<Situation> all {
        { "ballast.jpg", macrosTurned },
        { "browser.jpg", browserOpen },
        { "fx.jpg", [] (TourStage& stage, const juce::File&) { showPage (stage, 1); } },
        { "glide.jpg", glidePerOscillator },
        { "main.jpg", showMainPage },
        { "matrix.jpg", [] (TourStage& stage, const juce::File&) { showPage (stage, 2); } },
        { "onenote.jpg", oneNoteOn },
        { "play.jpg", play },
        { "routing.jpg", [] (TourStage& stage, const juce::File&) { showPage (stage, 3); } },
        { "sample_origin.jpg", oneShotWithSample },
        { "sample_panel.jpg", samplePanelOpen },
        { "save.jpg", saveCardOpen },
        { "settings_final.jpg", settingsMenuOpen },
        { "sound.jpg", presetChosen },
    };
    return all;
}

void installFactoryLibrary()
{
    const auto folder = vornith::state::LibraryLocations::factoryLibraryFolder();
    quarmelo::factory::FactoryLibrary library;
    juce::String error;
    if (! quarmelo::factory::FactoryLibrary::build (juce::File (QUARMELO_FACTORY_RECIPE).loadFileAsString(), library, error))
        throw std::runtime_error ("cannot build the factory library: " + error.toStdString());
    if (const auto result = library.install (folder); result.failed())
        throw std::runtime_error ("cannot install the factory library: " + result.getErrorMessage().toStdString());
}

juce::String resourceNameOf (const juce::String& fileName)
{
    return fileName.replaceCharacter ('.', '_');
}
} // namespace quarmelo::tools::tour

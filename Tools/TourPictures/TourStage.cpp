/*
 * Runs an instrument and its editor without a window and turns their state into an image.
 * Parameter edits and audio blocks go into the processor, settle() delivers the waiting messages
 * and refreshes the artboard, and picture() pushes meters, scope and captions into the page before
 * painting. The editor and an open menu are painted through one scale, so both keep window
 * coordinates. Message dispatch happens inside settle(), which makes the order of settling,
 * playing and drawing matter.
 */
#include "TourStage.h"

#include "OneNote/Controller.h"
#include "Plugin/Editor/MeterBallistics.h"
#include "Plugin/Editor/OneNoteCaptions.h"
#include "UI/Controls/ControlEnvironment.h"
#include "UI/Pages/Main/MainPage.h"

#include <stdexcept>

namespace juce
{
// Declared by hand so that settle() can drain JUCE's queue itself instead of running a message
// loop.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::tools::tour
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr std::uint64_t oneNoteSeed = 0x51554152u;
// The axes scale separately, about 1.3223 across and 1.3255 down, because the window is not
// exactly 16:9.
constexpr float horizontalScale = (float) pictureWidth / (float) windowWidth;
constexpr float verticalScale = (float) pictureHeight / (float) windowHeight;

vornith::preview::Control controlOf (std::string_view id)
{
    const auto control = vornith::ui::controlForId (id);
    if (! vornith::preview::isValidControl (control))
        throw std::invalid_argument ("no parameter " + std::string (id));
    return control;
}

/** Deepest first, topmost first; null when no named widget lies under the
    point. A layer that lets clicks through to what lies beneath (the menu
    layer over the pages) is not what the point shows. */
juce::Component* deepestNamedAt (juce::Component& parent, juce::Point<int> point)
{
    // JUCE keeps the frontmost child last, so counting down meets the topmost one first.
    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        auto* child = parent.getChildComponent (i);
        if (! child->isVisible())
            continue;
        const auto local = child->getLocalPoint (&parent, point);
        if (! child->getLocalBounds().contains (local))
            continue;
        if (auto* found = deepestNamedAt (*child, local))
            return found;
    }
    // Reached when no child gave a result, so an unnamed child falls back to its nearest named
    // parent that takes clicks itself.
    bool clicksSelf = false, clicksChildren = false;
    parent.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    return clicksSelf && widgetName (parent).isNotEmpty() ? &parent : nullptr;
}
} // namespace

TourStage::TourStage()
{
    // One Note draws its first phrase from a random seed; the pictures show
    // the same phrase on every build.
    const auto seeded = std::make_unique<vornith::onenote::Controller> (oneNoteSeed);
    if (! processor.getOneNote().restoreState (seeded->saveState()))
        throw std::runtime_error ("One Note refused a seeded session");
    processor.prepareToPlay (sampleRate, blockSize);
    editor.reset (dynamic_cast<VornithAudioProcessorEditor*> (processor.createEditor()));
    if (editor == nullptr)
        throw std::runtime_error ("the instrument made no editor");
    editor->setSize (windowWidth, windowHeight);
    editor->setVisible (true);
    settle();
}

TourStage::~TourStage()
{
    // The menu holds the settings button's look.
    openMenu.reset();
    // The editor refers to the processor, so it goes before the processor releases its resources.
    editor.reset();
    processor.releaseResources();
}

void TourStage::setNormalised (std::string_view id, float normalised)
{
    const auto control = controlOf (id);
    processor.beginControlGesture (control);
    processor.setNormalizedValue (control, normalised);
    processor.endControlGesture (control);
}

void TourStage::setChoice (std::string_view id, int index)
{
    auto* parameter = processor.parameterFor (controlOf (id));
    if (parameter == nullptr)
        throw std::invalid_argument ("no host parameter " + std::string (id));
    // The host parameter's own range does the conversion: over a linear range of 0 to 2, index 1
    // becomes 0.5.
    setNormalised (id, parameter->convertTo0to1 ((float) index));
}

void TourStage::playNotes (const std::vector<int>& notes, int blocks)
{
    // The scope keeps frames only while someone takes them. The artboard's
    // own refresh tick, off screen, switches the taker off, so no message
    // runs from here until the picture is drawn.
    settle();
    scope.updateConsumer (true, false);
    // The notes start in the first block and no note-off follows, so they stay held. 24 blocks of
    // 512 samples at 48 kHz run for 0.256 seconds; with 0 blocks the notes are never sent.
    for (int block = 0; block < blocks; ++block)
        runBlock (block == 0 ? notes : std::vector<int> {});
    // Refreshes directly, since settle() would dispatch messages and let the tick switch the
    // scope's taker off.
    artboard().refreshFromModel();
}

void TourStage::runSilentBlock()
{
    runBlock ({});
}

void TourStage::runBlock (const std::vector<int>& notesOn)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    for (const int note : notesOn)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    // The rendered audio is dropped with the buffer; the picture reads the processor's meters and
    // scope instead.
    processor.processBlock (buffer, midi);
}

void TourStage::settle()
{
    // Passing true makes the call return when the queue is empty. The limit of 1000 ends the loop
    // even when handlers keep posting new messages.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
    artboard().refreshFromModel();
}

void TourStage::showLiveState()
{
    auto* page = artboard().getMainPage();
    if (page == nullptr)
        return;

    // New ballistics for each call, so no level carries over from an earlier picture.
    std::array<vornith::plugin::MeterBallistics, 2> meters;
    for (std::size_t channel = 0; channel < meters.size(); ++channel)
        meters[channel].advance (processor.getOutputMeterLevel (channel));
    page->setMeterLevels ({ meters[0].level, meters[1].level });
    page->updateOutputScope (scope.takeTickFrame());

    vornith::plugin::OneNoteCaptions captions;
    captions.update (processor.getOneNote());
    page->setOneNoteState (processor.getOneNote().publishedEnabled(), captions.mood, captions.key);
}

juce::Image TourStage::picture()
{
    showLiveState();
    // A software image keeps its pixels in memory and needs no native graphics surface.
    juce::Image image (juce::Image::RGB, pictureWidth, pictureHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (horizontalScale, verticalScale));
    editor->paintEntireComponent (g, true);
    if (openMenu != nullptr)
        openMenu->paint (g);
    return image;
}

juce::Rectangle<int> TourStage::windowAreaOf (juce::Rectangle<int> pictureArea)
{
    // Rounds outwards, so converting there and back can grow a rectangle: window x 10 to 20
    // becomes 13 to 27 in the picture, which comes back as 9 to 21.
    return pictureArea.toFloat()
        .transformedBy (juce::AffineTransform::scale (1.0f / horizontalScale, 1.0f / verticalScale))
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> TourStage::pictureAreaOf (juce::Rectangle<int> windowArea)
{
    return windowArea.toFloat()
        .transformedBy (juce::AffineTransform::scale (horizontalScale, verticalScale))
        .getSmallestIntegerContainer();
}

juce::String widgetName (const juce::Component& component)
{
    if (const auto id = component.getComponentID(); id.isNotEmpty())
        return id;
    // A property that was never set reads as empty text and falls through to the component name.
    if (const auto sourceId = component.getProperties()["r73.sourceId"].toString(); sourceId.isNotEmpty())
        return sourceId;
    return component.getName();
}

juce::Component* namedWidgetAt (juce::Component& window, juce::Point<int> windowPoint)
{
    // Bounds are tested for children but not for the window itself, so the caller passes a point
    // inside it.
    return deepestNamedAt (window, windowPoint);
}
} // namespace quarmelo::tools::tour

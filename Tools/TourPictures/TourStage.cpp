#include "TourStage.h"

#include "Plugin/Editor/MeterBallistics.h"
#include "Plugin/Editor/ScopeFeed.h"
#include "State/Parameters/ParameterTables.h"
#include "UI/Pages/Main/MainPage.h"

#include <stdexcept>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::tools::tour
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr float horizontalScale = (float) pictureWidth / (float) windowWidth;
constexpr float verticalScale = (float) pictureHeight / (float) windowHeight;

vornith::preview::Control controlOf (std::string_view id)
{
    for (std::size_t i = 0; i < vornith::preview::controlIds.size(); ++i)
        if (vornith::preview::controlIds[i] == id)
            return vornith::preview::controlAt (i);
    throw std::invalid_argument ("no parameter " + std::string (id));
}

/** Deepest first, topmost first; null when no named widget lies under the point. */
juce::Component* deepestNamedAt (juce::Component& parent, juce::Point<int> point)
{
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
    return widgetName (parent).isEmpty() ? nullptr : &parent;
}
} // namespace

TourStage::TourStage()
{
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
    setNormalised (id, parameter->convertTo0to1 ((float) index));
}

void TourStage::playNotes (const std::vector<int>& notes, int blocks)
{
    vornith::plugin::ScopeFeed scope (processor.getOutputScope());
    scope.updateConsumer (true, false);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    settle();
    if (auto* page = artboard().getMainPage())
    {
        using vornith::plugin::MeterBallistics;
        page->setMeterLevels ({ MeterBallistics::positionOfPeak (processor.getOutputMeterLevel (0)),
                                MeterBallistics::positionOfPeak (processor.getOutputMeterLevel (1)) });
        page->updateOutputScope (scope.takeTickFrame());
    }
}

void TourStage::settle()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
    artboard().refreshFromModel();
}

juce::Image TourStage::picture()
{
    juce::Image image (juce::Image::RGB, pictureWidth, pictureHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (horizontalScale, verticalScale));
    editor->paintEntireComponent (g, true);
    return image;
}

juce::Rectangle<int> TourStage::windowAreaOf (juce::Rectangle<int> pictureArea)
{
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
    const auto sourceId = component.getProperties()["r73.sourceId"].toString();
    return sourceId.isNotEmpty() ? sourceId : component.getComponentID();
}

juce::Component* namedWidgetAt (juce::Component& window, juce::Point<int> windowPoint)
{
    return deepestNamedAt (window, windowPoint);
}
} // namespace quarmelo::tools::tour

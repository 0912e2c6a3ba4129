#include "ScopeScenarios.h"

#include "Plugin/Editor/EditorLayout.h"

#include <cstdio>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <unistd.h>

namespace quarmelo::host
{
namespace
{
namespace layout = vornith::plugin::editorlayout;

/** The scope and the three oscillator previews on the synth page's design. */
const juce::Rectangle<float> scopeArea { 602.0f, 408.0f, 318.0f, 108.0f };
const juce::Rectangle<float> previewAreas[] { { 108.0f, 304.0f, 114.0f, 32.0f },
                                              { 238.0f, 304.0f, 114.0f, 32.0f },
                                              { 368.0f, 304.0f, 114.0f, 32.0f } };

juce::Rectangle<int> windowAreaOf (const EditorSession& editor, juce::Rectangle<float> designArea)
{
    const auto size = editor.windowSize();
    const auto topLeft = layout::mainPagePointInWindow (designArea.getTopLeft(), size.getWidth(), size.getHeight());
    const auto bottomRight = layout::mainPagePointInWindow (designArea.getBottomRight(), size.getWidth(), size.getHeight());
    return juce::Rectangle<float>::leftTopRightBottom (topLeft.x, topLeft.y, bottomRight.x, bottomRight.y)
        .getSmallestIntegerContainer();
}

/** How many pixels of the area differ from its most common colour by more
    than `contrast` (summed over red, green and blue): the ink of a trace or
    picture over its background. */
int inkedPixels (const juce::Image& picture, juce::Rectangle<int> area, int contrast = 60)
{
    area = area.getIntersection (picture.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[picture.getPixelAt (x, y).getARGB()];
    if (counts.empty())
        return 0;
    const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) {
                                              return a.second < b.second;
                                          })->first);
    int inked = 0;
    for (const auto& [argb, count] : counts)
    {
        const juce::Colour c (argb);
        const int distance = std::abs (c.getRed() - background.getRed()) + std::abs (c.getGreen() - background.getGreen())
                           + std::abs (c.getBlue() - background.getBlue());
        inked += distance > contrast ? count : 0;
    }
    return inked;
}

/** How many pixels of the area differ from the same pixel of `before` by
    more than `contrast` (summed over red, green and blue): what was drawn
    over the area since. */
int tracePixels (const juce::Image& before, const juce::Image& after, juce::Rectangle<int> area, int contrast)
{
    area = area.getIntersection (before.getBounds()).getIntersection (after.getBounds());
    int traced = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = before.getPixelAt (x, y), b = after.getPixelAt (x, y);
            const int distance = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                               + std::abs (a.getBlue() - b.getBlue());
            traced += distance > contrast ? 1 : 0;
        }
    return traced;
}

/** A C major chord held on the instrument, played in real time on a thread
    of its own as a host's audio thread plays it, so the editor keeps
    receiving output while the session pumps events and takes pictures. */
class HeldChord
{
public:
    explicit HeldChord (HostSession& hostToUse) : host (hostToUse), player ([this] { play(); }) {}
    ~HeldChord()
    {
        stopping = true;
        player.join();
    }

    float loudest() const noexcept { return peak.load(); }

private:
    void play()
    {
        const int block = host.getBlockSize();
        const auto perTick = (int) (host.getSampleRate() / 60.0);
        juce::MidiBuffer chord;
        for (const int note : { 48, 60, 64, 67 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

        for (bool first = true; ! stopping; first = false)
        {
            const auto played = host.render (first ? chord : juce::MidiBuffer(), perTick, block);
            peak = std::max (peak.load(), played.getMagnitude (0, played.getNumSamples()));
            // Somewhat ahead of real time, so that no refresh tick, however
            // late the pictures make it, finds the output stalled.
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    HostSession& host;
    std::atomic<bool> stopping { false };
    std::atomic<float> peak { 0.0f };
    std::thread player;
};

/** Points the instrument's visualiser preference at a file of this run that
    holds `view`, then reopens the editor so its scope views read it. */
bool reopenWithVisualiser (EditorSession& editor, const juce::String& view, juce::String& failure)
{
    const auto size = editor.windowSize();
    // Let the window's pending X events run while it still exists: the host's
    // window embedding posts callbacks that must not outlive it.
    EditorSession::pump (200);
    editor.closeEditor();

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quarmelo-host-" + juce::String ((int) ::getpid()) + "-QuarmeloVisualizers.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;
    {
        juce::PropertiesFile settings (file, options);
        settings.setValue ("editor.visualizerId", view);
        if (! settings.save())
            return (failure = "Cannot write the visualiser preference " + file.getFullPathName()), false;
    }
    ::setenv ("QUARMELO_SCOPE_SETTINGS_FILE", file.getFullPathName().toRawUTF8(), 1);

    const bool opened = editor.openEditor (failure);
    file.deleteFile();
    if (! opened)
        return false;
    editor.resizeWindow (size.getWidth(), size.getHeight());
    return editor.waitUntilSettled (failure);
}

/** The window's picture is taken again once the scenario has returned, when
    the chord has stopped and the scope has rightly cleared its trace; the
    picture taken while the chord plays is kept under the same name, which
    is written after the window's and so replaces it. */
void keepPictureWhilePlaying (EditorSession& editor, const juce::String& scenario, const juce::Image& picture)
{
    editor.extraPictures.emplace_back (scenario, picture);
}

bool setParameters (EditorSession& editor, std::initializer_list<std::pair<const char*, float>> values, juce::String& failure)
{
    for (const auto& [name, value] : values)
        if (! editor.host().setParameterByName (name, value))
            return (failure = juce::String ("The host has no parameter \"") + name + "\""), false;
    return true;
}
} // namespace

bool showScopeWithChord (EditorSession& editor, const juce::String& view, juce::String& failure)
{
    if (! reopenWithVisualiser (editor, view, failure))
        return false;
    const auto area = windowAreaOf (editor, scopeArea);
    // The trace is what the chord adds to the silent scope. A skin draws the
    // scope into its own display, framed by the skin's glass and bezel, so
    // no single background colour can be guessed for it.
    const auto silent = editor.capture();
    const auto inner = area.reduced (area.getWidth() / 20, area.getHeight() / 10);
    const HeldChord chord (editor.host());

    // A mono lissajous is a single thin diagonal; strong contrast only, so
    // the visualisers' dim grid alone is no picture.
    const int enough = area.getWidth() / 3;
    juce::Image picture;
    int inked = 0;
    const bool shown = EditorSession::pumpUntil ([&]
    {
        picture = editor.capture();
        inked = tracePixels (silent, picture, inner, 150);
        return chord.loudest() >= 1.0e-3f && inked >= enough;
    });
    keepPictureWhilePlaying (editor, "scope-" + view, picture);
    std::printf ("scope-%s: %d inked pixels in the scope's %d x %d\n", view.toRawUTF8(), inked, area.getWidth(),
                 area.getHeight());
    if (chord.loudest() < 1.0e-3f)
        return (failure = "The held chord played silence"), false;
    if (! shown)
        return (failure = "The scope's area stayed blank while a chord was held for "
                          + juce::String (EditorSession::backgroundWorkBoundMs / 60000) + " min"), false;
    return true;
}

bool showOscillatorPreviews (EditorSession& editor, juce::String& failure)
{
    // Oscillator 1 a sine, oscillator 2 a wavetable between two morph
    // positions, oscillator 3 a one-shot lane with nothing loaded.
    if (! setParameters (editor, { { "OSC 1 Type", 1.0f }, { "osc2.mode", 1.0f }, { "osc2.wavetable.table", 4.0f / 9.0f },
                                   { "osc2.wavetable.position", 0.6f }, { "osc3.oneshot.enabled", 1.0f } },
                         failure))
        return false;
    const HeldChord chord (editor.host());
    EditorSession::pump (500);
    if (chord.loudest() < 1.0e-3f)
        return (failure = "The held chord played silence"), false;

    const auto picture = editor.capture();
    keepPictureWhilePlaying (editor, "oscillator-previews", picture);
    for (int i = 0; i < 3; ++i)
    {
        const auto area = windowAreaOf (editor, previewAreas[i]);
        const auto inked = inkedPixels (picture, area);
        std::printf ("oscillator-previews: preview %d has %d inked pixels\n", i + 1, inked);
        if (inked < 10)
            return (failure = "Oscillator " + juce::String (i + 1) + "'s preview shows nothing"), false;
    }
    return true;
}
} // namespace quarmelo::host

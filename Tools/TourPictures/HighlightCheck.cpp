#include "HighlightCheck.h"

#include "UI/Tour/TourFrames.h"

#include <algorithm>
#include <functional>
#include <map>

namespace quarmelo::tools::tour
{
namespace
{
/** The widget a highlight points at, and whether the tour's rectangle lies
    over it in the picture. A rectangle that misses is marked here on purpose:
    the tour's table is fixed, and the check names where the widget lies, which
    is what the rectangle would have to be. Most misses are on the synth page
    and the pedal board, which the editor fits under the chrome band while no
    skin picture shows: the lower a widget sits, the further below its
    rectangle it lands. */
struct Expected
{
    const char* widget;
    bool placed;
};

constexpr bool placed = true;
constexpr bool misses = false;

/** Per step, the widgets its highlights point at, in the order of its
    highlights, by the names widgetName gives. */
const std::map<int, std::vector<Expected>>& expectedWidgets()
{
    static const std::map<int, std::vector<Expected>> widgets {
        { 1, { { "r34-83320823fc21b1022d887e57", misses } } }, // the preset name
        { 4, { { "one.note.enable", misses } } },
        { 5, { { "one.note.mood", misses }, { "r73.main.BU-436", misses }, { "one.note.export", misses } } },
        { 6, { { "macro1.value", misses }, { "macro2.value", misses }, { "macro3.value", misses }, { "macro4.value", misses } } },
        { 7, { { "osc1.preview", misses }, { "osc2.preview", misses }, { "osc3.preview", misses } } }, // the middle of each layer
        { 8, { { "osc1.mode", placed }, { "osc1.preview", misses }, { "osc1.oneshot.root", misses } } }, // mode, waveform, Edit
        { 10, { { "voice.glide.mode", placed }, { "osc1.glide", placed } } },
        { 11, { { "filter.mode", placed }, { "filter.frequency", placed }, { "filter.resonance", placed }, { "filter.env.amount", misses } } },
        { 12, { { "r73.main.BU-035", misses }, { "envelope.curve", placed }, { "amp.decay", misses } } }, // tabs, graph, knobs
        { 13, { { "lfo1.rate", misses }, { "lfo1.dest", misses }, { "lfo1.depth", misses }, { "r73.main.BU-433", misses } } },
        { 14, { { "r73.main.MENU-170", placed } } }, // the arpeggiator's mode
        { 15, { { "quarmelo.navigation.2", placed } } },
        { 16, { { "mod.matrix.palette", placed }, { "mod.matrix.row.11", placed }, { "mod.matrix.row.11", placed }, { "mod.matrix.row.11", placed } } },
        { 17, { { "quarmelo.navigation.1", placed } } },
        { 18, { { "r73.effects.title.2", misses }, { "r73.effects.title.3", misses }, { "r73.effects.title.4", misses },
                { "r73.effects.title.0", misses }, { "r73.effects.title.1", misses } } }, // pedal titles, left to right
        { 19, { { "quarmelo.navigation.3", placed } } },
        { 20, { { "quarmelo.routing.page", placed }, { "Oscillator 1 to DELAY", placed }, { "Oscillator 2 to DELAY", placed } } },
        { 21, { { "routing.osc1.keyboard", placed }, { "routing.osc2.keyboard", placed }, { "routing.all-notes", placed } } },
        { 22, { { "quarmelo.light-cpu", placed }, { "r34-2cff14750b127f36ac7f0192", misses }, { "master.output", misses } } }, // meter
        { 23, { { "r73.main.BU-042", misses } } }, // Save
        { 25, { { "quarmelo.settings", placed } } },
    };
    return widgets;
}

const Situation* situationFor (const juce::String& resourceName)
{
    for (const auto& situation : situations())
        if (resourceNameOf (situation.fileName) == resourceName)
            return &situation;
    return nullptr;
}

/** Every visible component with this name, depth first. */
void findNamed (juce::Component& parent, const juce::String& name, std::vector<juce::Component*>& found)
{
    if (widgetName (parent) == name)
        found.push_back (&parent);
    for (auto* child : parent.getChildren())
        if (child->isVisible())
            findNamed (*child, name, found);
}

juce::Rectangle<int> pictureAreaOfWidget (juce::Component& window, juce::Component& widget)
{
    return TourStage::pictureAreaOf (window.getLocalArea (&widget, widget.getLocalBounds()));
}

void checkStep (int step, const vornith::ui::tour::Frame& frame, TourStage& stage,
                std::vector<HighlightFinding>& findings)
{
    auto& window = stage.editorWindow();
    const auto expected = expectedWidgets().find (step);
    for (int i = 0; i < frame.highlightCount; ++i)
    {
        const auto& r = frame.highlight (i);
        HighlightFinding finding;
        finding.step = step;
        finding.highlight = i;
        finding.area = { r.x, r.y, r.w, r.h };
        if (expected != expectedWidgets().end() && i < (int) expected->second.size())
        {
            finding.expected = expected->second[(size_t) i].widget;
            finding.knownMiss = ! expected->second[(size_t) i].placed;
        }

        const auto centre = TourStage::windowAreaOf ({ finding.area.getCentreX(), finding.area.getCentreY(), 1, 1 }).getPosition();
        if (auto* under = namedWidgetAt (window, centre))
            finding.found = widgetName (*under);
        std::vector<juce::Component*> named;
        if (finding.expected.isNotEmpty())
            findNamed (window, finding.expected, named);
        // A name may show twice (a page and the hidden companion it stands
        // for): the one nearest the highlight is the one it means.
        const auto distance = [&] (juce::Component* c)
        { return pictureAreaOfWidget (window, *c).getCentre().getDistanceFrom (finding.area.getCentre()); };
        const auto nearest = std::min_element (named.begin(), named.end(), [&] (auto* a, auto* b) { return distance (a) < distance (b); });
        finding.present = nearest != named.end();
        if (finding.present)
        {
            finding.widgetArea = pictureAreaOfWidget (window, **nearest);
            finding.matches = finding.widgetArea.contains (finding.area.getCentre());
        }
        findings.push_back (finding);
    }
}
} // namespace

std::vector<HighlightFinding> checkHighlights (const juce::File& workFolder)
{
    std::vector<HighlightFinding> findings;
    std::map<juce::String, std::unique_ptr<TourStage>> stages;
    for (int step = 0; step < vornith::ui::tour::frameCount; ++step)
    {
        const auto& frame = vornith::ui::tour::frames[step];
        const auto* situation = situationFor (frame.image);
        if (situation == nullptr || frame.highlightCount == 0)
            continue;
        auto& stage = stages[frame.image];
        if (stage == nullptr)
        {
            stage = std::make_unique<TourStage>();
            situation->arrange (*stage, workFolder);
        }
        checkStep (step, frame, *stage, findings);
    }
    return findings;
}

void printWidgets (const juce::File& workFolder, std::ostream& out)
{
    for (const auto& situation : situations())
    {
        TourStage stage;
        situation.arrange (stage, workFolder);
        auto& window = stage.editorWindow();
        std::function<void (juce::Component&)> list = [&] (juce::Component& component)
        {
            if (! component.isVisible())
                return;
            if (const auto name = widgetName (component); name.isNotEmpty())
                out << situation.fileName << " " << name << " " << pictureAreaOfWidget (window, component).toString() << "\n";
            for (auto* child : component.getChildren())
                list (*child);
        };
        list (window);
    }
}

HighlightFinding::Verdict HighlightFinding::verdict() const
{
    if (expected.isEmpty() || ! present)
        return Verdict::unchecked;
    if (matches)
        return knownMiss ? Verdict::placedNow : Verdict::placed;
    return knownMiss ? Verdict::knownMiss : Verdict::mismatch;
}

void printFindings (const std::vector<HighlightFinding>& findings, std::ostream& out)
{
    const auto text = [] (juce::Rectangle<int> r)
    { return juce::String (r.getX()) + "," + juce::String (r.getY()) + "," + juce::String (r.getWidth()) + "," + juce::String (r.getHeight()); };
    const auto label = [] (HighlightFinding::Verdict verdict)
    {
        switch (verdict)
        {
            case HighlightFinding::Verdict::placed:    return "ok        ";
            case HighlightFinding::Verdict::placedNow: return "ok (now)  ";
            case HighlightFinding::Verdict::knownMiss: return "misses    ";
            case HighlightFinding::Verdict::mismatch:  return "MISMATCH  ";
            case HighlightFinding::Verdict::unchecked: break;
        }
        return "no widget ";
    };

    for (const auto& f : findings)
        out << label (f.verdict()) << "step " << f.step << " highlight " << f.highlight << " (" << text (f.area)
            << "): points at '" << f.expected << "' at (" << text (f.widgetArea) << "), under its centre '" << f.found << "'\n";
}
} // namespace quarmelo::tools::tour

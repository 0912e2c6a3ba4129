#include "HighlightCheck.h"

#include "UI/Tour/TourFrames.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace quarmelo::tools::tour
{
namespace
{
/** Per step, the widgets its highlights point at, in the order of its
    highlights, by the names widgetName gives. Every highlight of a step whose
    picture the tool draws is listed, and each must lie over its widget there.
    A highlight over a row of widgets names them all, joined by '|': it must
    take in the middle of each. */
const std::map<int, std::vector<const char*>>& expectedWidgets()
{
    static const std::map<int, std::vector<const char*>> widgets {
        { 1, { "r34-83320823fc21b1022d887e57" } }, // the preset name
        { 2, { "preset.browser.filter.6" } },        // Signature Presets among the sound banks
        { 3, { "preset.browser.results" } },         // the clicked preset's row
        { 4, { "one.note.enable" } },
        { 5, { "one.note.mood", "r73.main.BU-436", "one.note.export" } },
        { 6, { "macro1.value", "macro2.value", "macro3.value", "macro4.value" } },
        { 7, { "osc1.source.preview", "osc2.source.preview", "osc3.source.preview" } }, // the middle of each layer
        { 8, { "osc1.mode", "osc1.source.preview", "osc1.oneshot.root" } }, // mode, waveform, Edit
        { 9, { "oneshot.waveform.editor", "oneshot.root" } }, // the sample editor's waveform, Root
        { 10, { "voice.glide.mode", "osc1.glide" } },
        { 11, { "filter.mode", "filter.frequency", "filter.resonance", "filter.env.amount" } },
        { 12, { "r73.main.BU-035", "envelope.curve", "amp.attack|amp.decay|amp.sustain|amp.release" } }, // tabs, graph, knobs
        { 13, { "lfo1.rate", "lfo1.dest", "lfo1.depth", "r73.main.BU-433" } },
        { 14, { "r73.main.MENU-170" } }, // the arpeggiator's mode
        { 15, { "quarmelo.navigation.2" } },
        { 16, { "mod.matrix.palette", "mod.matrix.row.11", "mod.matrix.row.11", "mod.matrix.row.11" } },
        { 17, { "quarmelo.navigation.1" } },
        { 18, { "r73.effects.title.2", "r73.effects.title.3", "r73.effects.title.4",
                "r73.effects.title.0", "r73.effects.title.1" } }, // pedal titles, left to right
        { 19, { "quarmelo.navigation.3" } },
        { 20, { "quarmelo.routing.page", "Oscillator 1 to DELAY", "Oscillator 2 to DELAY" } },
        { 21, { "routing.osc1.keyboard", "routing.osc2.keyboard", "routing.all-notes" } },
        { 22, { "quarmelo.light-cpu",
                "master.age|master.output|r34-2cff14750b127f36ac7f0192|r34-da1b8f960b9361fe5659da53", // knobs and meters
                "master.output" } },
        { 23, { "r73.main.BU-042" } }, // Save
        { 24, { "preset.save.name", "preset.save.category|preset.save.bank", "preset.dialog.confirm" } },
        { 25, { "quarmelo.settings" } },
        { 26, { "Replay welcome tour" } }, // the menu's row
    };
    return widgets;
}

/** The widgets not yet part of the editor the pictures are drawn from: their
    highlights cannot be checked until they are. Once one is there, it must lie
    under its highlight like every other. */
bool isPendingWidget (const juce::String& name)
{
    return name == "quarmelo.settings"; // the settings button, not yet in the chrome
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

/** The row of the menu shown over the picture with this text, if any: a
    menu drawn into the picture has rows, not widgets. */
std::optional<juce::Rectangle<int>> pictureAreaOfMenuRow (const TourStage& stage, const juce::String& text)
{
    const auto* menu = stage.shownMenu();
    if (menu == nullptr || menu->areaOf (text).isEmpty())
        return std::nullopt;
    return TourStage::pictureAreaOf (menu->areaOf (text));
}

/** The text of the menu row at a window point, or empty when no menu shows
    there. */
juce::String menuRowAt (const TourStage& stage, juce::Point<int> windowPoint)
{
    if (const auto* menu = stage.shownMenu())
        for (const auto& row : menu->rows())
            if (row.area.contains (windowPoint))
                return row.text;
    return {};
}

juce::Rectangle<int> pictureAreaOfWidget (juce::Component& window, juce::Component& widget)
{
    return TourStage::pictureAreaOf (window.getLocalArea (&widget, widget.getLocalBounds()));
}

/** Where the named widget lies in the picture, or nothing when it is not
    shown. A name may show twice (a page and the hidden companion it stands
    for): the one nearest the highlight is the one it means. */
std::optional<juce::Rectangle<int>> pictureAreaNear (juce::Component& window, const juce::String& name,
                                                     juce::Rectangle<int> highlight)
{
    std::vector<juce::Component*> named;
    findNamed (window, name, named);
    const auto distance = [&] (juce::Component* c)
    { return pictureAreaOfWidget (window, *c).getCentre().getDistanceFrom (highlight.getCentre()); };
    const auto nearest = std::min_element (named.begin(), named.end(), [&] (auto* a, auto* b) { return distance (a) < distance (b); });
    if (nearest == named.end())
        return std::nullopt;
    return pictureAreaOfWidget (window, **nearest);
}

/** Finds the widget, or the row of widgets, a highlight points at and whether
    it lies over them: one widget must hold the highlight's middle, each of a
    row must have its middle inside the highlight. */
void locateExpected (TourStage& stage, HighlightFinding& finding)
{
    const auto names = juce::StringArray::fromTokens (finding.expected, "|", "");
    if (names.isEmpty())
        return;

    juce::Rectangle<int> spanned;
    bool eachInside = true;
    for (const auto& name : names)
    {
        auto area = pictureAreaOfMenuRow (stage, name);
        if (! area)
            area = pictureAreaNear (stage.editorWindow(), name, finding.area);
        if (! area)
            return;
        spanned = spanned.isEmpty() ? *area : spanned.getUnion (*area);
        eachInside = eachInside && finding.area.contains (area->getCentre());
    }

    finding.present = true;
    finding.widgetArea = spanned;
    finding.matches = names.size() == 1 ? spanned.contains (finding.area.getCentre()) : eachInside;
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
            finding.expected = expected->second[(size_t) i];

        const auto centre = TourStage::windowAreaOf ({ finding.area.getCentreX(), finding.area.getCentreY(), 1, 1 }).getPosition();
        finding.found = menuRowAt (stage, centre);
        if (finding.found.isEmpty())
            if (auto* under = namedWidgetAt (window, centre))
                finding.found = widgetName (*under);
        locateExpected (stage, finding);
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
        if (const auto* menu = stage.shownMenu())
            for (const auto& row : menu->rows())
                out << situation.fileName << " menu '" << row.text << "' " << TourStage::pictureAreaOf (row.area).toString() << "\n";
    }
}

HighlightFinding::Verdict HighlightFinding::verdict() const
{
    if (expected.isEmpty())
        return Verdict::unnamed;
    if (! present)
        return isPendingWidget (expected) ? Verdict::pending : Verdict::absent;
    if (matches)
        return Verdict::placed;
    return Verdict::mismatch;
}

void printFindings (const std::vector<HighlightFinding>& findings, std::ostream& out)
{
    const auto text = [] (juce::Rectangle<int> r)
    { return juce::String (r.getX()) + "," + juce::String (r.getY()) + "," + juce::String (r.getWidth()) + "," + juce::String (r.getHeight()); };
    const auto label = [] (HighlightFinding::Verdict verdict)
    {
        switch (verdict)
        {
            case HighlightFinding::Verdict::placed:   return "ok        ";
            case HighlightFinding::Verdict::mismatch: return "MISMATCH  ";
            case HighlightFinding::Verdict::absent:   return "ABSENT    ";
            case HighlightFinding::Verdict::pending:  return "not yet   ";
            case HighlightFinding::Verdict::unnamed:  break;
        }
        return "UNNAMED   ";
    };

    for (const auto& f : findings)
        out << label (f.verdict()) << "step " << f.step << " highlight " << f.highlight << " (" << text (f.area)
            << "): points at '" << f.expected << "' at (" << text (f.widgetArea) << "), under its centre '" << f.found << "'\n";
}
} // namespace quarmelo::tools::tour

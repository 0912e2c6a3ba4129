#include "HighlightCheck.h"

#include "UI/Tour/TourFrames.h"

#include <functional>
#include <map>

namespace quarmelo::tools::tour
{
namespace
{
/** The widget each step's highlights point at, in the order of its
    highlights, by the names widgetName gives. */
const std::map<int, std::vector<const char*>>& expectedWidgets()
{
    static const std::map<int, std::vector<const char*>> widgets {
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

/** The first visible component with this name, depth first. */
juce::Component* findNamed (juce::Component& parent, const juce::String& name)
{
    if (widgetName (parent) == name)
        return &parent;
    for (auto* child : parent.getChildren())
        if (child->isVisible())
            if (auto* found = findNamed (*child, name))
                return found;
    return nullptr;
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
            finding.expected = expected->second[(size_t) i];

        const auto centre = TourStage::windowAreaOf ({ finding.area.getCentreX(), finding.area.getCentreY(), 1, 1 }).getPosition();
        if (auto* under = namedWidgetAt (window, centre))
            finding.found = widgetName (*under);
        if (auto* widget = finding.expected.isEmpty() ? nullptr : findNamed (window, finding.expected))
        {
            finding.widgetArea = pictureAreaOfWidget (window, *widget);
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

void printFindings (const std::vector<HighlightFinding>& findings, std::ostream& out)
{
    const auto text = [] (juce::Rectangle<int> r)
    { return juce::String (r.getX()) + "," + juce::String (r.getY()) + "," + juce::String (r.getWidth()) + "," + juce::String (r.getHeight()); };

    for (const auto& f : findings)
        out << (f.matches ? "ok       " : "MISMATCH ") << "step " << f.step << " highlight " << f.highlight << " ("
            << text (f.area) << "): expects '" << f.expected << "' at (" << text (f.widgetArea) << "), under its centre '"
            << f.found << "'\n";
}
} // namespace quarmelo::tools::tour

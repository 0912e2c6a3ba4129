#include "UI/Panels/LfoPanel.h"

#include "DSP/Modulation/ModDestinations.h"
#include "State/Parameters/ParameterTables.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vornith::ui044
{
namespace
{
    /** The modulation source number of LFO 0..2. */
    constexpr int lfoSourceNumber[3] { 1, 2, 17 };

    int controlForId (const juce::String& id)
    {
        for (std::size_t i = 0; i < preview::controlIds.size(); ++i)
            if (id == juce::String (preview::controlIds[i].data(), preview::controlIds[i].size()))
                return (int) i;
        return -1;
    }

    bool isPitchDestination (int destination)
    {
        if (destination < 0 || destination >= (int) dsp::mod::destinationCount)
            return false;
        const auto& row = dsp::mod::destinations[(std::size_t) destination];
        return row.scaleKind == dsp::mod::scaleKind::pitch
            || row.parameterId.find (".fine") != std::string_view::npos;
    }

    /** The semitones a route of `depth` percent sweeps on a pitch destination. */
    float pitchAmount (int destination, float depth)
    {
        const auto& row = dsp::mod::destinations[(std::size_t) destination];
        const float t = depth * 0.01f;
        float amount = row.scaleKind == dsp::mod::scaleKind::pitch ? std::abs (t) * t * row.span : t * row.span;
        if (row.parameterId.find (".fine") != std::string_view::npos)
            amount /= 100.0f;
        return amount;
    }
} // namespace

LfoPanel::LfoPanel (const ui::ControlEnvironment& env, LfoShapeSource& shapeSource)
    : environment (env), shapes (shapeSource)
{
    setComponentID ("lfo.editor");
    refresh();
}

void LfoPanel::selectBank (int lfo)
{
    bank = std::clamp (lfo, 0, 2);
    refresh();
}

void LfoPanel::refresh()
{
    shape = shapes.lfoShape ((std::size_t) bank);
    generation = shapes.lfoShapeGeneration ((std::size_t) bank);
}

bool LfoPanel::reconcileBeforeEdit()
{
    refresh();
    return false;
}

bool LfoPanel::publish (const dsp::mod::EditableShape& newShape)
{
    if (! shapes.tryPublishLfoShape ((std::size_t) bank, newShape, generation))
        return false;
    refresh();
    return true;
}

preview::Control LfoPanel::lfoControl (int lfo, LfoParameter parameter)
{
    // Looked up once: the ids never change.
    static const auto table = []
    {
        std::array<std::array<preview::Control, 3>, 3> controls {};
        const char* suffixes[3] { ".pitch.snap", ".dest", ".depth" };
        for (int l = 0; l < 3; ++l)
            for (int p = 0; p < 3; ++p)
            {
                const int index = controlForId ("lfo" + juce::String (l + 1) + suffixes[p]);
                controls[(std::size_t) l][(std::size_t) p] =
                    preview::controlAt (index < 0 ? preview::controlCount : (std::size_t) index);
            }
        return controls;
    }();
    return table[(std::size_t) std::clamp (lfo, 0, 2)][(std::size_t) parameter];
}

float LfoPanel::normalised (preview::Control control) const
{
    if (environment.model == nullptr || ! preview::isValidControl (control))
        return 0.0f;
    return std::clamp (environment.model->getNormalizedValue (control), 0.0f, 1.0f);
}

LfoPanel::PitchRoute LfoPanel::pitchRoute() const
{
    PitchRoute route;
    if (environment.model == nullptr)
        return route;

    const auto snap = (int) std::lround (2.0f * normalised (lfoControl (bank, LfoParameter::pitchSnap)));
    route.step = snap == 1 ? 1.0f : (snap >= 2 ? 12.0f : 0.0f);

    const int direct = std::clamp ((int) std::lround (109.0f * normalised (lfoControl (bank, LfoParameter::destination))), 0, 109);
    if (isPitchDestination (direct))
    {
        route.destination = direct;
        const auto depthControl = lfoControl (bank, LfoParameter::depth);
        if (auto* parameter = ui::parameterFor (environment, depthControl))
            route.depth = parameter->convertFrom0to1 (normalised (depthControl));
        return route;
    }

    if (environment.matrixSnapshot != nullptr)
    {
        const auto& routes = environment.matrixSnapshot->routes;
        for (int slot = 0; slot < (int) routes.size(); ++slot)
        {
            const auto& r = routes[(std::size_t) slot];
            if (r.source == lfoSourceNumber[bank] && r.destination <= 109 && isPitchDestination (r.destination))
            {
                route.destination = r.destination;
                route.depth = r.depth;
                route.matrixSlot = slot;
                route.bipolar = (r.mode & 1) != 0;
                break;
            }
        }
    }
    return route;
}

PitchGrid LfoPanel::gridFor (const PitchRoute& route)
{
    PitchGrid grid;
    if (route.destination < 0)
    {
        grid.text = "No pitch route selected";
        return grid;
    }

    const float amount = pitchAmount (route.destination, route.depth);
    grid.step = route.step;
    grid.span = route.matrixSlot >= 0 ? amount / 2.0f : amount;
    grid.offset = route.matrixSlot >= 0 && ! route.bipolar ? amount / 2.0f : 0.0f;
    const auto separator = juce::String::fromUTF8 (" \xc2\xb7 ");
    grid.text = (route.matrixSlot >= 0 ? "MATRIX " + juce::String (route.matrixSlot + 1) : juce::String ("DIRECT"))
              + separator + juce::String (route.depth, 1) + "%" + separator + juce::String (grid.offset - grid.span, 2)
              + " to " + juce::String (grid.offset + grid.span, 2) + " st";
    return grid;
}

const PitchGrid& LfoPanel::pitchGrid() const
{
    const auto route = pitchRoute();
    if (! gridMade || ! (route == shownRoute))
    {
        shownRoute = route;
        shownGrid = gridFor (route);
        gridMade = true;
    }
    return shownGrid;
}
} // namespace vornith::ui044

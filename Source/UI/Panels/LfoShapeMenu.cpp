/*
 * Builds the entries of the shape menu and turns a chosen id back into a request. shapeMenuEntries
 * gives out the ids and shapeMenuAnswer decodes them, so the two must change together. They share
 * the shapeMenu constants and keep no state between calls; the caller passes the same waveform
 * count to both.
 */
#include "UI/Panels/LfoShapeMenu.h"

#include "DSP/Modulation/FactoryShapes.h"

#include <array>

namespace vornith::ui044
{
namespace
{
    struct FactoryGroup
    {
        const char* name;
        std::size_t first;
        // Inclusive: "Ramps", 10 to 11, holds two shapes.
        std::size_t last;
    };

    /** The factory shapes by kind, in shape order. */
    constexpr std::array<FactoryGroup, 5> factoryGroups { {
        { "Basic", 0, 5 },
        { "Steps", 6, 9 },
        { "Ramps", 10, 11 },
        { "Wobble", 12, 14 },
        { "Dubstep", 15, 17 },
    } };

    // The last group ends at 17, so the count must be 18; a factory shape added without extending
    // the groups stops the build.
    static_assert (factoryGroups.back().last + 1 == dsp::mod::factoryShapeCount);

    juce::String factoryName (std::size_t index)
    {
        const auto name = dsp::mod::factoryShapeNames[index];
        return juce::String::fromUTF8 (name.data(), (int) name.size());
    }
} // namespace

ui::MenuEntries shapeMenuEntries (const juce::StringArray& waveformNames)
{
    ui::MenuEntries waveforms;
    // Ids start at 1 because a JUCE popup menu reports 0 when dismissed. They must stay below
    // firstFactoryId, so at most 99 names fit.
    for (int i = 0; i < waveformNames.size(); ++i)
        waveforms.push_back (ui::MenuEntry::item (i + 1, waveformNames[i]));

    ui::MenuEntries entries;
    entries.push_back (ui::MenuEntry::subMenu ("Original shapes", std::move (waveforms)));
    for (const auto& group : factoryGroups)
    {
        ui::MenuEntries shapes;
        for (auto i = group.first; i <= group.last; ++i)
            shapes.push_back (ui::MenuEntry::item (shapeMenu::firstFactoryId + (int) i, factoryName (i)));
        entries.push_back (ui::MenuEntry::subMenu (group.name, std::move (shapes)));
    }
    entries.push_back (ui::MenuEntry::separator());
    entries.push_back (ui::MenuEntry::item (shapeMenu::loadFileId, juce::String::fromUTF8 ("Load User Shape\xe2\x80\xa6")));
    entries.push_back (ui::MenuEntry::item (shapeMenu::saveFileId, juce::String::fromUTF8 ("Save Shape\xe2\x80\xa6")));
    return entries;
}

ShapeMenuAnswer shapeMenuAnswer (int id, int waveformCount)
{
    ShapeMenuAnswer answer;
    if (id >= 1 && id <= waveformCount)
    {
        answer.kind = ShapeMenuAnswer::Kind::waveform;
        // With 5 waveforms, id 3 gives index 2 and 2 / 4 = 0.5. A single waveform gives 0, which
        // avoids dividing by zero.
        answer.waveform = id - 1;
        // The choice's own normalised value, whatever the number of choices.
        answer.waveformNormalised = waveformCount > 1 ? (float) (id - 1) / (float) (waveformCount - 1) : 0.0f;
    }
    else if (id >= shapeMenu::firstFactoryId && id < shapeMenu::firstFactoryId + (int) dsp::mod::factoryShapeCount)
    {
        answer.kind = ShapeMenuAnswer::Kind::factoryShape;
        // Id 112 gives index 12, the first "Wobble" shape.
        answer.factoryIndex = (std::size_t) (id - shapeMenu::firstFactoryId);
    }
    else if (id == shapeMenu::loadFileId)
    {
        answer.kind = ShapeMenuAnswer::Kind::loadFile;
    }
    else if (id == shapeMenu::saveFileId)
    {
        answer.kind = ShapeMenuAnswer::Kind::saveFile;
    }
    return answer;
}
} // namespace vornith::ui044

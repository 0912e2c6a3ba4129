#include "UI/SkinSession/NativeSkinCapturePass.h"

#include "UI/Controls/PianoKey.h"
#include "UI/SkinSession/NativeSkinContent.h"
#include "UI/SkinSession/PerClassCache.h"

#include <cstring>

namespace vornith::skin::native
{
bool NativeSkinCapturePass::shouldCapture (juce::Component* component, bool packageHasKeyboard)
{
    if (component == nullptr || ! component->isVisible())
        return false;
    if (component->getWidth() < 1 || component->getHeight() < 1)
        return false;

    // Knobs are shown by the surface's frames, and held keys by the
    // photographed keyboard when the skin has one. Asked of every projected
    // widget on every tick, so each class is cast once.
    struct Classes
    {
        bool knob = false, key = false;
    };
    thread_local PerClassCache<Classes> classes;
    const auto of = classes.get (*component, [component] {
        return Classes { dynamic_cast<juce::Slider*> (component) != nullptr, dynamic_cast<ui::PianoKey*> (component) != nullptr };
    });
    return ! of.knob && ! (packageHasKeyboard && of.key);
}

bool NativeSkinCapturePass::holdsKey (const juce::MemoryBlock& kept, const juce::MemoryOutputStream& written)
{
    const auto size = written.getDataSize();
    return kept.getSize() == size && (size == 0 || std::memcmp (kept.getData(), written.getData(), size) == 0);
}

const NativeSkinCapturePass::CapturedContent* NativeSkinCapturePass::remembered (const juce::String& sourceId) const
{
    for (const auto& entry : planned)
        if (entry.sourceId == sourceId && entry.captured.has_value())
            return &*entry.captured;
    return nullptr;
}

size_t NativeSkinCapturePass::rememberedCount() const
{
    size_t count = 0;
    for (const auto& entry : planned)
        count += entry.captured.has_value() ? 1u : 0u;
    return count;
}

void NativeSkinCapturePass::plan (const juce::var& controls, std::uint64_t generation, Result& result)
{
    const auto* list = controls.getArray();
    const auto count = list != nullptr ? (size_t) list->size() : 0;
    const auto sameGeneration = captureGeneration == generation;

    if (sameGeneration && plannedFrom.getArray() == list && planned.size() == count)
        return;

    // Within a generation a changed control list keeps what it captured
    // for the controls it still names; a new generation shows another
    // picture, so nothing captured for the old one may be reused.
    std::vector<PlannedControl> previous;
    if (sameGeneration)
        previous = std::move (planned);
    else
        result.changed = true;

    captureGeneration = generation;
    plannedFrom = controls;
    planned.clear();

    for (size_t i = 0; i < count; ++i)
    {
        const auto& control = list->getReference ((int) i);
        PlannedControl entry { control["sourceId"].toString(), control["ref"].toString(), control, std::nullopt, {} };

        for (auto& old : previous)
            if (old.captured && old.sourceId == entry.sourceId && old.ref == entry.ref)
                entry.captured = std::move (old.captured);

        planned.push_back (std::move (entry));
    }

    outcomes.assign (planned.size(), Outcome::skipped);
}

juce::Component* NativeSkinCapturePass::widgetOf (PlannedControl& entry, const Finder& find) const
{
    // A page registers another widget for an id only after hiding the one
    // it registered before, so a registered widget still showing is still
    // the one: the lookup by name is left out of most ticks.
    if (auto* known = entry.registeredWidget.getComponent(); known != nullptr && known->isVisible())
        return known;

    const auto found = find (entry.sourceId, entry.ref);
    entry.registeredWidget = found.registered ? found.widget : nullptr;
    return found.widget;
}

NativeSkinCapturePass::Result NativeSkinCapturePass::run (const juce::var& controls,
                                                          std::shared_ptr<const Package> package,
                                                          std::uint64_t generation, const Finder& find)
{
    Result result;
    result.request.generation = generation;
    result.request.package = package;
    plan (controls, generation, result);

    const auto hasKeyboard = package != nullptr && package->keyboard != nullptr;
    const auto canvas = package != nullptr ? package->canvas : juce::Point<int>();

    // Fresh captures are kept aside until the pass has finished, so a
    // failure part way leaves the remembered captures as they were.
    freshCaptures.clear();
    result.request.inputs.reserve (planned.size());

    for (size_t i = 0; i < planned.size(); ++i)
    {
        auto& entry = planned[i];
        outcomes[i] = Outcome::skipped;

        auto* component = widgetOf (entry, find);
        if (! shouldCapture (component, hasKeyboard))
            continue;

        const auto hasKey = writeNativeSkinContentKey (keyScratch, *component, entry.ref);

        if (hasKey && entry.captured && holdsKey (entry.captured->key, keyScratch))
        {
            outcomes[i] = Outcome::reused;
            result.request.inputs.push_back ({ entry.captured->plane, entry.captured->image });
            continue;
        }

        auto plane = entry.captured ? entry.captured->plane : planeFor (entry.control, canvas);
        auto image = captureNativeSkinContent (*component, entry.ref, captureScale);
        result.changed = true;
        result.request.inputs.push_back ({ plane, image });

        if (hasKey)
        {
            outcomes[i] = Outcome::fresh;
            freshCaptures.emplace_back (i, CapturedContent { juce::MemoryBlock (keyScratch.getData(), keyScratch.getDataSize()),
                                                             image, plane });
        }
    }

    // A widget skipped this time, or one without a key, is forgotten.
    for (size_t i = 0; i < planned.size(); ++i)
        if (outcomes[i] == Outcome::skipped)
            planned[i].captured.reset();

    for (auto& [index, content] : freshCaptures)
        planned[index].captured = std::move (content);

    freshCaptures.clear();
    return result;
}
} // namespace vornith::skin::native

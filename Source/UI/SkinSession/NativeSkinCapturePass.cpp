#include "UI/SkinSession/NativeSkinCapturePass.h"

#include "UI/Controls/PianoKey.h"
#include "UI/SkinSession/NativeSkinContent.h"

namespace vornith::skin::native
{
bool NativeSkinCapturePass::shouldCapture (const Target& target, bool packageHasKeyboard)
{
    auto* component = target.component.getComponent();
    if (component == nullptr || ! component->isVisible())
        return false;
    if (component->getWidth() < 1 || component->getHeight() < 1)
        return false;

    // Knobs are shown by the surface's frames, and held keys by the
    // photographed keyboard when the skin has one.
    if (dynamic_cast<juce::Slider*> (component) != nullptr)
        return false;
    return ! (packageHasKeyboard && dynamic_cast<ui::PianoKey*> (component) != nullptr);
}

NativeSkinCapturePass::Result NativeSkinCapturePass::run (const juce::var& controls,
                                                          std::shared_ptr<const Package> package,
                                                          std::uint64_t generation, const Resolver& resolve)
{
    Result result;
    result.request.generation = generation;
    result.request.package = package;

    if (captureGeneration != generation)
    {
        captured.clear();
        captureGeneration = generation;
        result.changed = true;
    }

    const auto hasKeyboard = package != nullptr && package->keyboard != nullptr;
    const auto canvas = package != nullptr ? package->canvas : juce::Point<int>();

    // Built aside, so a failure part way leaves the remembered captures
    // as they were and a widget that was skipped this time is forgotten.
    std::map<juce::String, CapturedContent> next;

    if (const auto* list = controls.getArray())
        for (const auto& control : *list)
        {
            const auto sourceId = control["sourceId"].toString();
            const auto ref = control["ref"].toString();
            const auto target = resolve (sourceId, ref);
            if (! shouldCapture (target, hasKeyboard))
                continue;

            auto& component = *target.component.getComponent();
            const auto key = nativeSkinContentKey (component, ref);
            const auto entry = captured.find (sourceId);
            const auto known = entry != captured.end();

            juce::Image image;
            std::optional<DisplayPlane> plane;
            if (known && key && entry->second.key == *key)
            {
                image = entry->second.image;
                plane = entry->second.plane;
            }
            else
            {
                plane = known ? entry->second.plane : planeFor (control, canvas);
                image = captureNativeSkinContent (component, ref, captureScale);
                result.changed = true;
            }

            if (key)
                next.try_emplace (sourceId, CapturedContent { *key, image, *plane });

            result.request.inputs.push_back ({ *plane, image });
        }

    captured = std::move (next);
    return result;
}
} // namespace vornith::skin::native

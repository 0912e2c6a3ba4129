// Measures a fixed synthetic page against projection JSON of any shape:
// widgets "cutoff" (K1) and "resonance" (K2) on the page, "level" (F1)
// nested in a panel at (100, 50), a paint-only "meter" (M1). Construction
// may refuse only with std::invalid_argument. An accepted projection must
// keep 1 to 512 controls, each resolving to a live widget of the page whose
// measured rectangle is the recorded frame, refs and ids must map onto each
// other, and the kept projection must pass its own replacement check. A
// layer built from it takes that projection again.

#include "Text/OutsideJson.h"
#include "SyntheticPage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace
{
using quarmelo::test::SyntheticPage;
using vornith::skin::native::NativeProjection;

struct Instance
{
    Instance()
    {
        page.add ("cutoff", "K1", { 10, 10, 40, 40 });
        page.add ("resonance", "K2", { 60, 10, 40, 40 });
        auto& panel = page.addPanel ({ 100, 50, 300, 200 });
        page.add ("level", "F1", { 10, 20, 40, 30 }, &panel);
        page.add ("meter", "M1", { 200, 10, 10, 60 }).setInterceptsMouseClicks (false, false);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    SyntheticPage page;
};

SyntheticPage& page()
{
    static Instance shared;
    return shared.page;
}

void checkKept (const NativeProjection& adapter)
{
    const auto* controls = adapter.contract()["controls"].getArray();

    if (controls == nullptr || controls->isEmpty() || controls->size() > NativeProjection::mostControls)
        __builtin_trap();

    const auto routing = adapter.layerRouting();

    if (routing.expectedRoutes != (size_t) controls->size())
        __builtin_trap();

    auto& root = *page().root;

    for (const auto& control : *controls)
    {
        const auto sourceId = control["sourceId"].toString();
        const auto target = routing.resolve (sourceId);
        auto* widget = target.component.getComponent();

        if (widget == nullptr || target.paintOnly || ! root.isParentOf (widget))
            __builtin_trap();

        if (routing.sourceIdForRef (control["ref"].toString()) != sourceId)
            __builtin_trap();

        const auto measured = root.getLocalArea (widget, target.region);
        const auto& frame = control["frameNativeDocument"];

        if ((int) std::trunc ((double) frame["x"]) != measured.getX()
            || (int) std::trunc ((double) frame["width"]) != measured.getWidth())
            __builtin_trap();
    }

    // Caught here: a refusal must not pass for a refused measurement.
    try
    {
        routing.checkReplacement (adapter.contract());
    }
    catch (const std::invalid_argument&)
    {
        __builtin_trap();
    }
}

// The layer may still refuse the kept quads as planes; once it is built it
// takes the projection it was fed again.
void checkLayer (const NativeProjection& adapter)
{
    std::unique_ptr<vornith::skin::r27::ProjectedInteraction> layer;

    try
    {
        layer = adapter.createInteraction();
    }
    catch (const std::invalid_argument&)
    {
        return;
    }

    if (! layer->setProjection (adapter.contract()))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& synthetic = page();
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), (int) size);

    const auto projection = vornith::text::parseOutsideJson (text);

    try
    {
        const NativeProjection adapter (*synthetic.root, projection, synthetic.resolver(), nullptr);
        checkKept (adapter);
        checkLayer (adapter);
    }
    catch (const std::invalid_argument&)
    {
    }

    return 0;
}

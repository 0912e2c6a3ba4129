// libFuzzer target for the state a host restores into the bundle's audio
// component (IComponent::setState), reached as a host reaches it: through
// the module's factory. Whatever the bytes, the host must not crash, hang or
// allocate without bound; a refused state must leave the instance's state as
// it was, and an accepted one a state that writes, reads and writes again to
// the same bytes.
//
// Loading the module and making an instance take far longer than a restore,
// so one instance serves every input; the checks above hold across inputs, and
// a state that corrupted the instance would fail them for the next one.

#include "BundleComponent.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct Instance
{
    Instance()
    {
        // No user default sound: every run starts from the same instance.
        ::setenv ("QUARMELO_DEFAULT_STATE_FILE", "/nonexistent/quarmelo-fuzz/default-state.bin", 1);
        std::string error;
        rig = quarmelo::test::BundleComponent::load (QUARMELO_BUNDLE_PATH, error);
        if (rig == nullptr)
        {
            std::fprintf (stderr, "cannot load %s: %s\n", QUARMELO_BUNDLE_PATH, error.c_str());
            std::abort();
        }
        state = rig->save();
    }

    std::unique_ptr<quarmelo::test::BundleComponent> rig;
    std::vector<char> state; // what the instance holds between inputs
};

Instance& instance()
{
    static Instance shared;
    return shared;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& shared = instance();
    auto& rig = *shared.rig;

    const std::vector<char> input (reinterpret_cast<const char*> (data), reinterpret_cast<const char*> (data) + size);
    const auto restored = rig.restore (input);
    auto after = rig.save();
    if (after.empty())
        std::abort();

    if (restored != Steinberg::kResultTrue)
    {
        // Refused: the instance keeps its sound.
        if (after != shared.state)
            std::abort();
        return 0;
    }
    if (after != shared.state)
    {
        // Accepted: the state it left must be a fixed point of write and read.
        if (rig.restore (after) != Steinberg::kResultTrue || rig.save() != after)
            std::abort();
        shared.state = std::move (after);
    }
    return 0;
}

#include "ComponentStateGate.h"

#include "State/ComponentStateScan.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace Steinberg;

namespace vornith::plugin::hostentry
{
namespace
{
    // JUCE's wrapper believes a host's stream size only below this; above it,
    // and when the host tells none, it reads to the end of the stream.
    constexpr int64 largestBelievedStreamSize = 1024 * 1024 * 100;
    constexpr int32 bytesPerRead = 65536;

    /** How many bytes JUCE's wrapper would take from the stream: the size
        the host reports when it reports a believable one, else all there is. */
    std::size_t bytesToTake (IBStream& state)
    {
        constexpr auto limit = vornith::state::maximumComponentStateBytes + 1;
        FUnknownPtr<ISizeableStream> sizeable (&state);
        int64 size = 0;
        if (sizeable != nullptr && sizeable->getStreamSize (size) == kResultOk && size > 0
            && size < largestBelievedStreamSize)
            return std::min ((std::size_t) size, limit);
        return limit;
    }

    /** The stream from its start, as JUCE's wrapper would read it, up to one
        byte more than a state may hold; nothing when it cannot go back to its
        start. */
    std::optional<std::vector<char>> readFromStart (IBStream& state)
    {
        if (state.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
            return std::nullopt;

        const auto wanted = bytesToTake (state);
        std::vector<char> bytes;
        while (bytes.size() < wanted)
        {
            const auto before = bytes.size();
            const auto chunk = (int32) std::min<std::size_t> (bytesPerRead, wanted - before);
            bytes.resize (before + (std::size_t) chunk);
            int32 got = 0;
            // Like JUCE's wrapper, a read the host reports as failed counts
            // for nothing, whatever it says it delivered.
            if (state.read (bytes.data() + before, chunk, &got) != kResultOk)
                got = 0;
            got = std::clamp (got, 0, chunk);
            bytes.resize (before + (std::size_t) got);
            if (got == 0)
                break;
        }
        return bytes;
    }
} // namespace

tresult restoreCheckedState (Vst::IComponent& juceComponent, IBStream* state)
{
    if (state == nullptr)
        return kInvalidArgument;

    auto bytes = readFromStart (*state);
    if (! bytes || ! vornith::state::isComponentStateReadable (bytes->data(), bytes->size()))
        return kResultFalse;

    auto checked = owned (new MemoryStream (bytes->data(), (TSize) bytes->size()));
    return juceComponent.setState (checked);
}
} // namespace vornith::plugin::hostentry

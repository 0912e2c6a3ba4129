#include "State/Samples/OneShotPreview.h"

#include <atomic>

namespace vornith::preview
{
namespace
{
// Shared by every plug-in instance: a preview revision never repeats within
// the process, so an editor can compare revisions from any lane or instance.
std::atomic<std::uint64_t> revisions { 0 };
} // namespace

std::uint64_t OneShotPreview::nextRevision() noexcept
{
    return revisions.fetch_add (1, std::memory_order_relaxed) + 1;
}
} // namespace vornith::preview

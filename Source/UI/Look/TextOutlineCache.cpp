/*
 * Orders the cache's map keys: the numeric fields are compared together first, and the texts are
 * compared only when those are all equal.
 */
#include "UI/Look/TextOutlineCache.h"

namespace vornith::ui
{
namespace
{
auto asTuple (const TextOutlineCache::Key& key)
{
    return std::make_tuple (key.kind, key.area.getX(), key.area.getY(), key.area.getWidth(), key.area.getHeight(),
                            key.justification, key.size, key.pixelScale);
}
} // namespace

bool TextOutlineCache::Key::operator< (const Key& other) const
{
    const auto mine = asTuple (*this);
    const auto theirs = asTuple (other);

    if (mine != theirs)
        return mine < theirs;

    return text.compare (other.text) < 0;
}
} // namespace vornith::ui

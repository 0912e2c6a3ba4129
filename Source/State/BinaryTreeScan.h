#pragma once

#include <cstddef>
#include <optional>

namespace vornith::state
{
/** Deepest nesting of value trees accepted from outside. The state tree is two
    levels deep (root and parameters); the bound leaves room for growth while
    keeping hostile data far from the stack limit of any thread. */
inline constexpr int maximumValueTreeDepth = 16;

/** Most properties one tree may carry. The framework looks properties up one
    by one as it adds them, so its time grows with the square of this count;
    the product writes at most a few dozen per tree. */
inline constexpr int maximumValueTreeProperties = 1024;

/** Most names (tree types and property names, repeats included) one encoded
    tree may hold. The framework keeps every distinct name in one sorted table
    and moves the table's tail on each insert, so a flood of new names costs
    the square of their count; the product's largest trees hold about 1,500. */
inline constexpr int maximumValueTreeNames = 16384;

/** Walks one value tree in the framework's binary encoding without building it
    and returns the number of bytes it occupies, or nothing when the bytes are
    not a well-formed tree that lies wholly inside the data.

    The framework's reader trusts declared sizes and counts (a blob can ask for
    gigabytes before the first byte is read), recurses once per level, and reads
    past the end as zeros. State and trailers read from projects are therefore
    checked here first, without recursion and without allocating: every count
    must fit in the bytes that remain, names must be non-empty, values must be
    of the kinds the state uses (numbers, bools, strings, binary; no nested
    arrays) with their exact sizes, nesting must stay within `maximumDepth`
    levels, and the properties per tree and the names in all stay within
    the bounds above. A tree written by the framework always passes, and the size returned
    is the position at which the framework's own reader stops. */
std::optional<std::size_t> measureBinaryValueTree (const void* data, std::size_t size,
                                                   int maximumDepth = maximumValueTreeDepth) noexcept;
} // namespace vornith::state

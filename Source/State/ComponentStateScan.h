#pragma once

#include "State/HostStateSchema.h"

#include <cstddef>

namespace vornith::state
{
/** Largest component state taken from a host: the processor's own state and
    the trailer the framework's VST3 wrapper appends to it, which holds one
    small tree. */
inline constexpr std::size_t maximumComponentStateBytes = maximumHostStateBytes + 65536;

/** Whether the framework's VST3 wrapper can read these bytes of component
    state without harm.

    The wrapper writes the processor's state, eight zero bytes, its own value
    tree, the tree's size in eight little-endian bytes and a fixed marker. On
    reading it finds the marker at the very end, takes the size on trust,
    steps back over the tree and the eight bytes before it without checking
    either against the data, reads the tree with the framework's reader (which
    trusts the counts inside it) and hands what is left to the processor. So a
    blob that ends in the marker is readable only when its tree's size fits
    the bytes before it with room for the leading eight, and the tree is a
    well-formed one (measureBinaryValueTree) exactly that size. Bytes without
    the marker go to the processor whole, whose own reader checks them. */
bool isComponentStateReadable (const void* data, std::size_t size) noexcept;
} // namespace vornith::state

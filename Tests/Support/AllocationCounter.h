#pragma once

#include <cstddef>

namespace quarmelo::test
{
/** Counts heap allocations made by the calling thread while a scope is open.
    The whole test program's operator new is replaced to make this possible;
    linking this library is enough. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    std::size_t allocations() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startCount;
    bool wasCounting;
};
} // namespace quarmelo::test

// Freeing large objects on the destruction thread, and on the releasing
// thread once the pool has closed.

#include "UI/Skin/DeferredDestruction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using vornith::skin::native::DeferredDestructionPool;
using vornith::skin::native::DestructionGate;

/** Records the thread its destructor ran on. */
struct Witness
{
    explicit Witness (std::atomic<std::thread::id>& whereToRecord, std::atomic<int>& countToBump)
        : where (whereToRecord), count (countToBump) {}
    // The thread id is stored before the count goes up, so a test that has seen the new count also
    // reads the id this destructor wrote.
    ~Witness()
    {
        where = std::this_thread::get_id();
        ++count;
    }

    std::atomic<std::thread::id>& where;
    std::atomic<int>& count;
};

// Frees one witness while a pool is open on the gate and one after it has closed, and compares the
// recorded thread with the test's own.
TEST (DeferredDestruction, FreesOnThePoolThreadNeverOnTheReleasingOne)
{
    static DestructionGate gate;
    std::atomic<std::thread::id> where;
    std::atomic<int> freed { 0 };

    {
        DeferredDestructionPool pool (gate);
        gate.destroy (new Witness (where, freed));

        while (freed == 0)
            std::this_thread::yield();

        EXPECT_NE (where.load(), std::this_thread::get_id());
    }

    // The pool is gone: the gate frees at once, here.
    gate.destroy (new Witness (where, freed));
    EXPECT_EQ (freed.load(), 2);
    EXPECT_EQ (where.load(), std::this_thread::get_id());
}

// Closes the pool while eight threads are still handing over objects, then checks only the total,
// since either thread may do a given free.
TEST (DeferredDestruction, DeletersRacingTheTeardownFreeEverythingOnce)
{
    static DestructionGate gate;
    std::atomic<std::thread::id> where;
    std::atomic<int> freed { 0 };
    constexpr int threads = 8, perThread = 200;

    auto pool = std::make_unique<DeferredDestructionPool> (gate);
    std::atomic<bool> go { false };
    std::vector<std::thread> releasers;

    for (int t = 0; t < threads; ++t)
        releasers.emplace_back ([&]
        {
            while (! go)
                std::this_thread::yield();

            for (int i = 0; i < perThread; ++i)
                gate.destroy (new Witness (where, freed));
        });

    // The releasers spin on this flag, so none gets through its objects before the last thread has
    // been created.
    go = true;
    std::this_thread::sleep_for (std::chrono::milliseconds (1));
    pool.reset();

    // Joining comes before the count is read, and keeps the locals the witnesses refer to alive
    // until the last release.
    for (auto& releaser : releasers)
        releaser.join();

    EXPECT_EQ (freed.load(), threads * perThread);
}
} // namespace

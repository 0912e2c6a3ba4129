/*
 * Drives the relay between JUCE's handlers and a host's Linux run loop, checking that calls get
 * through while a handler is registered and stop once it is withdrawn. JuceHandler registers with
 * the relay, which registers with the loop last given to attachTo(); running the fake host then
 * sends calls back the same way. The parameterised tests run against hosts that drop either all
 * entries or just the first for one unregister call. KeepingRunLoop drops none, so there the relay
 * itself has to cut the path to JUCE.
 */
#include "Plugin/HostEntry/RunLoopRelay.h"

#include "HostObjects.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <vector>

using namespace Steinberg;
using quarmelo::lifecycle::HostFrame;
using quarmelo::lifecycle::UnregisterReading;
using vornith::plugin::hostentry::RunLoopRelay;

namespace
{
// Stands in for JUCE's handler: one object for descriptors and timers, which
// may unregister itself from inside its call, as JUCE's does when its
// descriptors change. It is never counted: JUCE deletes its handler when it
// likes, whatever references others hold.
class JuceHandler final : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    // The handler keeps a reference to the relay, so the relay must be declared before it and
    // outlive it.
    explicit JuceHandler (Linux::IRunLoop& loopIn) : loop (loopIn) {}

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // A constant count means that an IPtr to this object neither extends its life nor deletes it,
    // which lets the tests keep it as a member or on the stack.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // The descriptor is not read, so it stays ready and the host calls again on every pass until
    // the handler is withdrawn.
    void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
    {
        ++fdCalls;
        if (unregistersInCall)
            loop.unregisterEventHandler (this);
    }

    void PLUGIN_API onTimer() override
    {
        ++timerCalls;
        if (unregistersInCall)
            loop.unregisterTimer (this);
    }

    int fdCalls = 0;
    int timerCalls = 0;
    bool unregistersInCall = false;

private:
    Linux::IRunLoop& loop;
};

// A descriptor that turns readable when poked, and stays so.
class Pipe
{
public:
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return from the function and
    // so cannot be used in a constructor.
    Pipe() { EXPECT_EQ (pipe (ends.data()), 0); }
    ~Pipe()
    {
        close (ends[0]);
        close (ends[1]);
    }

    int readEnd() const { return ends[0]; }
    void poke() const { EXPECT_EQ (write (ends[1], "x", 1), 1); }

private:
    std::array<int, 2> ends {};
};

// A run loop that takes handlers and never lets them go, as a host that
// ignores unregister calls.
class KeepingRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    // The IPtr takes a reference of its own, so the registered object lives on after the relay has
    // released it.
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor) override
    {
        eventHandlers.emplace_back (handler);
        return kResultOk;
    }
    // Reports success although the entry stays, so the relay cannot learn from the result that the
    // host may still call.
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler*) override { return kResultOk; }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
    {
        timers.emplace_back (handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kResultOk; }

    std::vector<IPtr<Linux::IEventHandler>> eventHandlers;
    std::vector<IPtr<Linux::ITimerHandler>> timers;
};

// Callback for the host's own descriptor, which these tests never poke.
void noHostEvents() {}

class RunLoopRelayUnderReading : public testing::TestWithParam<UnregisterReading>
{
protected:
    // The temporary IPtr gives its reference back at the end of the statement, so what remains
    // counted on the host is the relay's own.
    RunLoopRelayUnderReading() { relay.attachTo (IPtr<Linux::IRunLoop> (&host)); }

    // Detaching has to come before the check. The relay is still alive in this body and would
    // otherwise rightly hold its reference.
    ~RunLoopRelayUnderReading() override
    {
        relay.detach();
        EXPECT_EQ (host.references.heldByPlugin(), 0) << "the relay kept the host's run loop";
    }

    // Runs the host's loop long enough for every ready descriptor and 1 ms
    // timer to be called several times.
    void runHostLoop() { host.run (std::chrono::milliseconds (30), hostOwnEvents.readEnd(), noHostEvents); }

    // Declaration order matters: the handler takes the relay by reference, and the host must be
    // destroyed last because the relay points to it.
    HostFrame host { GetParam() };
    RunLoopRelay relay;
    JuceHandler juce { relay };
    Pipe hostOwnEvents, first, second;
};

// JUCE unregisters once per handler, not once per descriptor. With a host that drops one entry per
// call, the relay must withdraw both registrations itself to bring the count from 2 to 0.
TEST_P (RunLoopRelayUnderReading, OneUnregisterTakesBackAHandlerRegisteredForTwoDescriptors)
{
    ASSERT_EQ (relay.registerEventHandler (&juce, first.readEnd()), kResultOk);
    ASSERT_EQ (relay.registerEventHandler (&juce, second.readEnd()), kResultOk);
    first.poke();
    runHostLoop();
    // Without this proof that calls arrive, the check for no further calls below could pass on a
    // relay that forwards nothing.
    ASSERT_GT (juce.fdCalls, 0) << "the host's events do not reach JUCE's handler";

    EXPECT_EQ (relay.unregisterEventHandler (&juce), kResultOk);
    EXPECT_EQ (host.handlersRegistered(), 0);
    const auto callsBefore = juce.fdCalls;
    // The first pipe was never drained, so both descriptors are ready now and either leftover
    // registration would raise the count.
    second.poke();
    runHostLoop();
    EXPECT_EQ (juce.fdCalls, callsBefore);
}

// The same rule for timers: two 1 ms registrations of one handler must both end with a single
// unregister.
TEST_P (RunLoopRelayUnderReading, OneUnregisterTakesBackATimerRegisteredTwice)
{
    ASSERT_EQ (relay.registerTimer (&juce, 1), kResultOk);
    ASSERT_EQ (relay.registerTimer (&juce, 1), kResultOk);
    runHostLoop();
    ASSERT_GT (juce.timerCalls, 0) << "the host's timers do not reach JUCE's handler";

    EXPECT_EQ (relay.unregisterTimer (&juce), kResultOk);
    EXPECT_EQ (host.timersRegistered(), 0);
    const auto callsBefore = juce.timerCalls;
    runHostLoop();
    EXPECT_EQ (juce.timerCalls, callsBefore);
}

// Both descriptors are ready before the loop runs. The first call withdraws the handler from both,
// so the second descriptor must not reach it even if the host had already seen it ready: exactly
// one call, not two.
TEST_P (RunLoopRelayUnderReading, HandlerUnregisteringInItsCallIsCalledNoMore)
{
    juce.unregistersInCall = true;
    ASSERT_EQ (relay.registerEventHandler (&juce, first.readEnd()), kResultOk);
    ASSERT_EQ (relay.registerEventHandler (&juce, second.readEnd()), kResultOk);
    first.poke();
    second.poke();
    runHostLoop();
    EXPECT_EQ (juce.fdCalls, 1);
    EXPECT_EQ (host.handlersRegistered(), 0);
}

// JUCE unregisters nothing here, so withdrawAll() alone has to clear two descriptors and a timer.
TEST_P (RunLoopRelayUnderReading, WithdrawingAllTakesBackWhatJuceLeftRegistered)
{
    ASSERT_EQ (relay.registerEventHandler (&juce, first.readEnd()), kResultOk);
    ASSERT_EQ (relay.registerEventHandler (&juce, second.readEnd()), kResultOk);
    ASSERT_EQ (relay.registerTimer (&juce, 1), kResultOk);

    relay.withdrawAll();
    EXPECT_EQ (host.handlersRegistered(), 0);
    EXPECT_EQ (host.timersRegistered(), 0);
    first.poke();
    runHostLoop();
    EXPECT_EQ (juce.fdCalls, 0);
    EXPECT_EQ (juce.timerCalls, 0);
}

INSTANTIATE_TEST_SUITE_P (BothReadings, RunLoopRelayUnderReading,
                          testing::Values (UnregisterReading::allEntries, UnregisterReading::firstEntry),
                          [] (const auto& info) {
                              // GoogleTest appends this name to each test's name, so it must be
                              // unique and free of spaces.
                              return info.param == UnregisterReading::allEntries ? "AllEntriesPerCall"
                                                                                 : "FirstEntryPerCall";
                          });

// An unregister must go to the loop that took the registration, even after attachTo() has named
// another one.
TEST (RunLoopRelay, RegistrationsAreTakenBackFromTheLoopThatHoldsThem)
{
    HostFrame firstHost { UnregisterReading::firstEntry };
    HostFrame secondHost { UnregisterReading::firstEntry };
    RunLoopRelay relay;
    JuceHandler juce { relay };
    relay.attachTo (IPtr<Linux::IRunLoop> (&firstHost));
    // The number 7 is only passed along; neither host's loop is run in this test.
    ASSERT_EQ (relay.registerEventHandler (&juce, 7), kResultOk);

    // A host that hands over another frame while the editor is open.
    relay.attachTo (IPtr<Linux::IRunLoop> (&secondHost));
    EXPECT_EQ (relay.unregisterEventHandler (&juce), kResultOk);
    EXPECT_EQ (firstHost.handlersRegistered(), 0);
    // The second host never had the handler, so it must not be asked to drop it.
    EXPECT_EQ (secondHost.counts().handlerUnregistrations, 0);

    // With nothing passed on, the loop the host hands over last is the one used.
    relay.attachTo (IPtr<Linux::IRunLoop> (&secondHost));
    ASSERT_EQ (relay.registerEventHandler (&juce, 7), kResultOk);
    EXPECT_EQ (firstHost.handlersRegistered(), 0);
    EXPECT_EQ (secondHost.handlersRegistered(), 1);

    // Detaching withdraws the live registration as well as giving up the loop.
    relay.detach();
    EXPECT_EQ (secondHost.handlersRegistered(), 0);
    EXPECT_EQ (firstHost.references.heldByPlugin(), 0);
    EXPECT_EQ (secondHost.references.heldByPlugin(), 0);
}

TEST (RunLoopRelay, HandlersAHostKeepsAfterTheirWithdrawalReachNothingOfJuce)
{
    // Declared outside the inner scope, so the host outlives both the relay and the handler.
    KeepingRunLoop host;
    std::vector<IPtr<Linux::IEventHandler>> keptHandlers;
    std::vector<IPtr<Linux::ITimerHandler>> keptTimers;
    {
        RunLoopRelay relay;
        relay.attachTo (IPtr<Linux::IRunLoop> (&host));
        JuceHandler juce { relay };
        ASSERT_EQ (relay.registerEventHandler (&juce, 7), kResultOk);
        ASSERT_EQ (relay.registerTimer (&juce, 1), kResultOk);
        // The two entries are withdrawn in different ways, the descriptor by its own unregister
        // and the timer by detach(). Neither may lead to JUCE afterwards.
        relay.unregisterEventHandler (&juce);
        relay.detach();
        ASSERT_EQ (host.eventHandlers.size(), 1u);
        ASSERT_EQ (host.timers.size(), 1u);
        host.eventHandlers.front()->onFDIsSet (7);
        host.timers.front()->onTimer();
        EXPECT_EQ (juce.fdCalls, 0);
        EXPECT_EQ (juce.timerCalls, 0);
        // Moved out to keep the host's references past the scope, where the handler is destroyed
        // first and then the relay.
        keptHandlers = std::move (host.eventHandlers);
        keptTimers = std::move (host.timers);
    }
    // JUCE's handler and the relay are gone; the host still calls what it
    // kept, and lets it go at last.
    keptHandlers.front()->onFDIsSet (7);
    keptTimers.front()->onTimer();
    // These are the host's last references, so releasing them must work with the relay already
    // destroyed.
    keptHandlers.clear();
    keptTimers.clear();
}
} // namespace

#include "RunLoopRelay.h"

#include <algorithm>
#include <iterator>

using namespace Steinberg;

namespace vornith::plugin::hostentry
{
// What the host holds in place of one of JUCE's handlers, for one file
// descriptor or one timer. Its life is the host's to end; it keeps nothing
// but its own members, so its last release needs nothing else of the module.
class RunLoopRelay::HandlerRelay final : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    HandlerRelay (Linux::IEventHandler* events, Linux::ITimerHandler* timer) : eventTarget (events), timerTarget (timer)
    {
        FUNKNOWN_CTOR
    }

    DECLARE_FUNKNOWN_METHODS

    // Neither touches this object after the call: JUCE may unregister while
    // it handles it, and a host need not hold a reference through the call.
    void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) override
    {
        if (eventTarget != nullptr)
            eventTarget->onFDIsSet (fd);
    }

    void PLUGIN_API onTimer() override
    {
        if (timerTarget != nullptr)
            timerTarget->onTimer();
    }

    // From here on a host that still calls it reaches nothing of JUCE's.
    void disconnect()
    {
        eventTarget = nullptr;
        timerTarget = nullptr;
    }

private:
    ~HandlerRelay() = default;

    Linux::IEventHandler* eventTarget;
    Linux::ITimerHandler* timerTarget;
    // Which interface it was registered as, for a host that asks for its identity.
    const bool relaysTimer = timerTarget != nullptr;
};

QUARMELO_IMPLEMENT_REFCOUNT (RunLoopRelay::HandlerRelay)

tresult PLUGIN_API RunLoopRelay::HandlerRelay::queryInterface (const TUID interfaceId, void** obj)
{
    if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid))
    {
        addRef();
        *obj = relaysTimer ? static_cast<FUnknown*> (static_cast<Linux::ITimerHandler*> (this))
                           : static_cast<FUnknown*> (static_cast<Linux::IEventHandler*> (this));
        return kResultOk;
    }
    QUERY_INTERFACE (interfaceId, obj, Linux::IEventHandler::iid, Linux::IEventHandler)
    QUERY_INTERFACE (interfaceId, obj, Linux::ITimerHandler::iid, Linux::ITimerHandler)
    *obj = nullptr;
    return kNoInterface;
}

RunLoopRelay::RunLoopRelay() = default;

RunLoopRelay::~RunLoopRelay() { detach(); }

tresult PLUGIN_API RunLoopRelay::queryInterface (const TUID interfaceId, void** obj)
{
    if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid)
        || FUnknownPrivate::iidEqual (interfaceId, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

template <typename RegisterWithHost>
tresult RunLoopRelay::passOn (Registration registration, RegisterWithHost&& registerWithHost)
{
    const auto answer = host != nullptr ? registerWithHost (*host, registration.relay.get()) : kResultFalse;
    if (answer == kResultOk)
        registrations.push_back (std::move (registration));
    else
        registration.relay->disconnect();
    return answer;
}

tresult PLUGIN_API RunLoopRelay::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    return passOn ({ handler, false, owned (new HandlerRelay (handler, nullptr)) },
                   [fd] (Linux::IRunLoop& loop, HandlerRelay* relay) { return loop.registerEventHandler (relay, fd); });
}

tresult PLUGIN_API RunLoopRelay::unregisterEventHandler (Linux::IEventHandler* handler)
{
    return withdrawRegistrationsOf (handler, false);
}

tresult PLUGIN_API RunLoopRelay::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr)
        return kInvalidArgument;
    return passOn ({ handler, true, owned (new HandlerRelay (nullptr, handler)) },
                   [milliseconds] (Linux::IRunLoop& loop, HandlerRelay* relay) {
                       return loop.registerTimer (relay, milliseconds);
                   });
}

tresult PLUGIN_API RunLoopRelay::unregisterTimer (Linux::ITimerHandler* handler)
{
    return withdrawRegistrationsOf (handler, true);
}

void RunLoopRelay::attachTo (IPtr<Linux::IRunLoop> hostLoop)
{
    if (registrations.empty())
        host = std::move (hostLoop);
}

void RunLoopRelay::withdrawAll()
{
    // Out of the list before the host is asked, so the list never holds a
    // registration the host has already let go.
    const auto passedOn = std::move (registrations);
    registrations.clear();
    for (const auto& registration : passedOn)
        withdraw (registration);
}

void RunLoopRelay::detach()
{
    withdrawAll();
    host = nullptr;
}

tresult RunLoopRelay::withdrawRegistrationsOf (const void* jucesHandler, bool isTimer)
{
    const auto isOf = [jucesHandler, isTimer] (const Registration& registration) {
        return registration.jucesHandler == jucesHandler && registration.isTimer == isTimer;
    };
    const auto firstOf = std::stable_partition (registrations.begin(), registrations.end(),
                                                [&isOf] (const Registration& r) { return ! isOf (r); });
    if (firstOf == registrations.end())
        return kInvalidArgument;
    const std::vector<Registration> withdrawn (std::make_move_iterator (firstOf),
                                               std::make_move_iterator (registrations.end()));
    registrations.erase (firstOf, registrations.end());
    for (const auto& registration : withdrawn)
        withdraw (registration);
    return kResultOk;
}

void RunLoopRelay::withdraw (const Registration& registration)
{
    registration.relay->disconnect();
    // Each relay was registered once, so one call takes it back whether the
    // host removes one entry per call or all of a handler's.
    if (host == nullptr)
        return;
    if (registration.isTimer)
        host->unregisterTimer (registration.relay);
    else
        host->unregisterEventHandler (registration.relay);
}
} // namespace vornith::plugin::hostentry

#include "HostObjects.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace Steinberg;

namespace quarmelo::lifecycle
{
namespace
{
    template <typename Interface, typename Self>
    tresult answerIf (const TUID asked, const TUID offered, Self* self, void** obj)
    {
        if (! FUnknownPrivate::iidEqual (asked, offered))
            return kNoInterface;
        self->addRef();
        *obj = static_cast<Interface*> (self);
        return kResultOk;
    }
} // namespace

tresult PLUGIN_API HostApplication::queryInterface (const TUID interfaceId, void** obj)
{
    *obj = nullptr;
    if (answerIf<FUnknown> (interfaceId, FUnknown::iid, this, obj) == kResultOk)
        return kResultOk;
    return answerIf<Vst::IHostApplication> (interfaceId, Vst::IHostApplication::iid, this, obj);
}

tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const char* text = "QUARMELO lifecycle host";
    std::fill (name, name + 128, 0);
    for (size_t i = 0; text[i] != 0; ++i)
        name[i] = static_cast<Vst::TChar> (text[i]);
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    // No host classes (messages, attribute lists) are offered.
    *obj = nullptr;
    return kResultFalse;
}

tresult PLUGIN_API ComponentHandler::queryInterface (const TUID interfaceId, void** obj)
{
    *obj = nullptr;
    if (answerIf<FUnknown> (interfaceId, FUnknown::iid, this, obj) == kResultOk)
        return kResultOk;
    return answerIf<Vst::IComponentHandler> (interfaceId, Vst::IComponentHandler::iid, this, obj);
}

HostFrame::~HostFrame()
{
    // Handlers and timers still registered are not released: their code may
    // be gone. The caller reports them.
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID interfaceId, void** obj)
{
    *obj = nullptr;
    if (answerIf<IPlugFrame> (interfaceId, FUnknown::iid, this, obj) == kResultOk)
        return kResultOk;
    if (answerIf<IPlugFrame> (interfaceId, IPlugFrame::iid, this, obj) == kResultOk)
        return kResultOk;
    return answerIf<Linux::IRunLoop> (interfaceId, Linux::IRunLoop::iid, this, obj);
}

tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    ++tally.resizeRequests;
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    handler->addRef();
    eventHandlers.emplace (handler, fd);
    ++tally.handlerRegistrations;
    return kResultOk;
}

tresult PLUGIN_API HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    const auto [first, last] = eventHandlers.equal_range (handler);
    if (first == last)
        return kInvalidArgument;
    const auto registrations = std::distance (first, last);
    eventHandlers.erase (first, last);
    ++tally.handlerUnregistrations;
    for (auto i = 0; i < registrations; ++i)
        handler->release();
    return kResultOk;
}

tresult PLUGIN_API HostFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || timers.count (handler) != 0)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval (std::max<Linux::TimerInterval> (milliseconds, 1));
    timers[handler] = Timer { interval, Clock::now() + interval };
    ++tally.timerRegistrations;
    return kResultOk;
}

tresult PLUGIN_API HostFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    if (timers.erase (handler) == 0)
        return kInvalidArgument;
    ++tally.timerUnregistrations;
    handler->release();
    return kResultOk;
}

void HostFrame::run (std::chrono::milliseconds duration, int hostDisplayFd, void (*drainHostEvents)())
{
    const auto end = Clock::now() + duration;
    while (Clock::now() < end)
    {
        drainHostEvents();
        dispatchReadyDescriptors (hostDisplayFd, 5);
        dispatchDueTimers();
    }
    drainHostEvents();
}

bool HostFrame::isRegistered (Linux::IEventHandler* handler, int fd) const
{
    const auto [first, last] = eventHandlers.equal_range (handler);
    return std::any_of (first, last, [fd] (const auto& entry) { return entry.second == fd; });
}

void HostFrame::dispatchReadyDescriptors (int hostDisplayFd, int timeoutMs)
{
    std::vector<pollfd> watched;
    std::set<int> seen;
    for (const auto& [handler, fd] : eventHandlers)
        if (seen.insert (fd).second)
            watched.push_back ({ fd, POLLIN, 0 });
    watched.push_back ({ hostDisplayFd, POLLIN, 0 });

    if (poll (watched.data(), watched.size(), timeoutMs) <= 0)
        return;

    // A handler may unregister itself or others while being called, so each
    // call is checked against the registrations as they are at that moment.
    const auto snapshot = std::vector<std::pair<Linux::IEventHandler*, int>> (eventHandlers.begin(), eventHandlers.end());
    for (const auto& polled : watched)
    {
        if ((polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0 || polled.fd == hostDisplayFd)
            continue;
        for (const auto& [handler, fd] : snapshot)
        {
            if (fd != polled.fd || ! isRegistered (handler, fd))
                continue;
            handler->onFDIsSet (fd);
            ++tally.fdEventsDispatched;
        }
    }
}

void HostFrame::dispatchDueTimers()
{
    const auto now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (auto& [handler, timer] : timers)
        if (timer.due <= now)
        {
            due.push_back (handler);
            timer.due = now + timer.interval;
        }
    for (auto* handler : due)
        if (timers.count (handler) != 0)
        {
            handler->onTimer();
            ++tally.timerCallsDispatched;
        }
}
} // namespace quarmelo::lifecycle

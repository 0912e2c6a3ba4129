/*
 * Answers the plug-in's interface queries and runs the editor's event loop. Register calls add
 * entries to two lists, one for descriptors and one for timers. While the caller stays in run,
 * each pass drains the host's own events, polls the descriptors and then fires the timers that are
 * due. Handlers may change the lists while being called, so both dispatch steps work from copies
 * and look each handler up again first. The reading given at construction decides how many entries
 * one unregister call removes and whether the destructor releases leftovers.
 */
#include "HostObjects.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

using namespace Steinberg;

namespace quarmelo::lifecycle
{
namespace
{
    // Interface names the base the pointer is converted through, which may differ from the
    // interface asked for. The reference is counted for the caller before the pointer goes out. On
    // a mismatch *obj is not touched, so callers clear it first.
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
    // Zeroing all 128 characters first leaves the 23 copied ones terminated.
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

const char* nameOf (UnregisterReading reading)
{
    return reading == UnregisterReading::allEntries ? "all-entries" : "first-entry";
}

HostFrame::HostFrame (UnregisterReading readingIn) : reading (readingIn) {}

// take() empties the smart pointer without calling release, so destroying the lists afterwards
// touches no handler.
HostFrame::~HostFrame()
{
    if (reading == UnregisterReading::firstEntry)
        return; // the entries' references go with them
    // Handlers and timers still registered are not released: their code may
    // be gone. The caller reports them.
    for (auto& entry : eventHandlers)
        entry.handler.take();
    for (auto& entry : timers)
        entry.handler.take();
}

tresult PLUGIN_API HostFrame::queryInterface (const TUID interfaceId, void** obj)
{
    *obj = nullptr;
    // The frame inherits FUnknown twice, through IPlugFrame and through IRunLoop, so a direct cast
    // would be ambiguous. Going through IPlugFrame each time also gives every FUnknown query the
    // same pointer, which COM-style identity relies on.
    if (answerIf<IPlugFrame> (interfaceId, FUnknown::iid, this, obj) == kResultOk)
        return kResultOk;
    if (answerIf<IPlugFrame> (interfaceId, IPlugFrame::iid, this, obj) == kResultOk)
        return kResultOk;
    return answerIf<Linux::IRunLoop> (interfaceId, Linux::IRunLoop::iid, this, obj);
}

// The request is counted even when an argument is null. The view is told its new size within this
// call, and the host's window is not resized here.
tresult PLUGIN_API HostFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    ++tally.resizeRequests;
    return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
}

tresult PLUGIN_API HostFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;
    // One handler may appear in several entries, for instance one for each descriptor. The IPtr
    // adds a reference for each entry.
    eventHandlers.push_back ({ IPtr<Linux::IEventHandler> (handler), fd });
    ++tally.handlerRegistrations;
    return kResultOk;
}

tresult PLUGIN_API HostFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    if (! removeEntriesOf (eventHandlers, handler))
        return kInvalidArgument;
    // Calls are counted here, not entries: a handler registered for three descriptors and removed
    // under allEntries gives three registrations but one unregistration.
    ++tally.handlerUnregistrations;
    return kResultOk;
}

tresult PLUGIN_API HostFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // Read as all of a handler's entries at once, a second timer of the same
    // handler could never be told apart, so that reading refuses it.
    if (handler == nullptr || (reading == UnregisterReading::allEntries && isRegistered (handler)))
        return kInvalidArgument;
    // An interval of 0 is raised to 1 ms, or the timer would be due again on every pass. The first
    // call comes one interval after registration.
    const std::chrono::milliseconds interval (std::max<Linux::TimerInterval> (milliseconds, 1));
    timers.push_back ({ IPtr<Linux::ITimerHandler> (handler), interval, Clock::now() + interval });
    ++tally.timerRegistrations;
    return kResultOk;
}

tresult PLUGIN_API HostFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    if (! removeEntriesOf (timers, handler))
        return kInvalidArgument;
    ++tally.timerUnregistrations;
    return kResultOk;
}

// With entries A, B, A, removing A leaves B, A under firstEntry and only B under allEntries. The
// entries that stay keep their order.
template <typename Entry, typename Handler>
bool HostFrame::removeEntriesOf (std::vector<Entry>& entries, Handler* handler)
{
    const auto isOf = [handler] (const Entry& entry) { return entry.handler.get() == handler; };
    const auto first = std::find_if (entries.begin(), entries.end(), isOf);
    if (first == entries.end())
        return false;
    // The references go after the entries, so that a handler released here
    // finds the run loop consistent.
    std::vector<Entry> removed;
    if (reading == UnregisterReading::firstEntry)
    {
        removed.push_back (std::move (*first));
        entries.erase (first);
    }
    else
    {
        const auto kept = std::stable_partition (entries.begin(), entries.end(), [&isOf] (const Entry& e) { return ! isOf (e); });
        std::move (kept, entries.end(), std::back_inserter (removed));
        entries.erase (kept, entries.end());
    }
    return true;
}

// The time is checked only between passes, so a slow handler can stretch the run beyond its
// duration. The 5 ms poll limit keeps timers from waiting long on quiet descriptors. Draining on
// each pass matters too: unread host events would keep the host's descriptor readable and make
// every poll return at once.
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
    return std::any_of (eventHandlers.begin(), eventHandlers.end(),
                        [handler, fd] (const auto& entry) { return entry.handler.get() == handler && entry.fd == fd; });
}

bool HostFrame::isRegistered (Linux::ITimerHandler* handler) const
{
    return std::any_of (timers.begin(), timers.end(),
                        [handler] (const auto& entry) { return entry.handler.get() == handler; });
}

void HostFrame::dispatchReadyDescriptors (int hostDisplayFd, int timeoutMs)
{
    // Handlers sharing a descriptor get one poll entry between them, and each is still called from
    // the snapshot below.
    std::vector<pollfd> watched;
    std::set<int> seen;
    for (const auto& entry : eventHandlers)
        if (seen.insert (entry.fd).second)
            watched.push_back ({ entry.fd, POLLIN, 0 });
    watched.push_back ({ hostDisplayFd, POLLIN, 0 });

    // A timeout and a failed or interrupted poll end the same way: nothing is dispatched and run
    // tries again on its next pass.
    if (poll (watched.data(), watched.size(), timeoutMs) <= 0)
        return;

    // A handler may unregister itself or others while being called, so each
    // call is checked against the registrations as they are at that moment.
    std::vector<std::pair<Linux::IEventHandler*, int>> snapshot;
    for (const auto& entry : eventHandlers)
        snapshot.emplace_back (entry.handler.get(), entry.fd);
    for (const auto& polled : watched)
    {
        // Hang-ups and errors are passed on as well, since the handler learns of them only by
        // reading. The host's descriptor is watched just to wake the poll; run drains it.
        if ((polled.revents & (POLLIN | POLLHUP | POLLERR)) == 0 || polled.fd == hostDisplayFd)
            continue;
        // The snapshot holds plain pointers without references. isRegistered compares addresses
        // only, so a handler that has gone is never dereferenced. One registered during this pass
        // waits for the next poll.
        for (const auto& [handler, fd] : snapshot)
        {
            if (fd != polled.fd || ! isRegistered (handler, fd))
                continue;
            handler->onFDIsSet (fd);
            ++tally.fdEventsDispatched;
        }
    }
}

// The next due time counts from now, not from the missed one, so delays do not pile up calls: a 10
// ms timer reached 35 ms late fires once and is next due 10 ms from now. Rescheduling is finished
// before any callback, because a callback may add or remove timers.
void HostFrame::dispatchDueTimers()
{
    const auto now = Clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (auto& timer : timers)
        if (timer.due <= now)
        {
            due.push_back (timer.handler.get());
            timer.due = now + timer.interval;
        }
    for (auto* handler : due)
        if (isRegistered (handler))
        {
            handler->onTimer();
            ++tally.timerCallsDispatched;
        }
}
} // namespace quarmelo::lifecycle

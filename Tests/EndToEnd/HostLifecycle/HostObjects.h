#pragma once

// The objects a host hands a plug-in: the application, the component handler
// and the editor's frame with its run loop. They live on the host's stack, so
// their reference counts only record what the plug-in still holds.

#include "Vst3Sdk.h"

#include <atomic>
#include <chrono>
#include <vector>

namespace quarmelo::lifecycle
{
// Counts references without owning anything.
class ReferenceCount
{
public:
    Steinberg::uint32 add() { return ++count; }
    Steinberg::uint32 drop() { return --count; }
    // References beyond the host's own.
    int heldByPlugin() const { return static_cast<int> (count.load()) - 1; }

private:
    std::atomic<Steinberg::uint32> count { 1 };
};

class HostApplication final : public Steinberg::Vst::IHostApplication
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.drop(); }

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override;

    ReferenceCount references;
};

class ComponentHandler final : public Steinberg::Vst::IComponentHandler
{
public:
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.drop(); }

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override { return Steinberg::kResultOk; }

    ReferenceCount references;
};

// How a run loop reads unregisterEventHandler (handler) and
// unregisterTimer (handler), which name no descriptor: both readings are
// found in hosts.
enum class UnregisterReading
{
    // Every registration of the handler goes in one call; what the plug-in
    // leaves registered is never released, as its code may be gone.
    allEntries,
    // One entry per registration, each with a counted reference; a call
    // removes the first entry of the handler and returns. References left are
    // released when the run loop is destroyed, after the module is unloaded.
    firstEntry
};

const char* nameOf (UnregisterReading reading);

// The editor's frame and the host's run loop in one object, as hosts commonly
// make them. It dispatches file descriptor events and timers to the handlers
// the plug-in registers, and counts every registration and unregistration.
class HostFrame final : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    struct Counts
    {
        int handlerRegistrations = 0;
        int handlerUnregistrations = 0;
        int timerRegistrations = 0;
        int timerUnregistrations = 0;
        int fdEventsDispatched = 0;
        int timerCallsDispatched = 0;
        int resizeRequests = 0;
    };

    explicit HostFrame (UnregisterReading reading);
    ~HostFrame();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return references.add(); }
    Steinberg::uint32 PLUGIN_API release() override { return references.drop(); }

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // Waits on the registered descriptors and the host's own X connection
    // for the given time, calling handlers as they become due.
    void run (std::chrono::milliseconds duration, int hostDisplayFd, void (*drainHostEvents)());

    int handlersRegistered() const { return static_cast<int> (eventHandlers.size()); }
    int timersRegistered() const { return static_cast<int> (timers.size()); }
    const Counts& counts() const { return tally; }

    ReferenceCount references;

private:
    using Clock = std::chrono::steady_clock;

    struct EventEntry
    {
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        int fd;
    };

    struct TimerEntry
    {
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    // Removes the entries of the handler the reading takes away in one call;
    // false when there were none.
    template <typename Entry, typename Handler>
    bool removeEntriesOf (std::vector<Entry>& entries, Handler* handler);

    void dispatchReadyDescriptors (int hostDisplayFd, int timeoutMs);
    void dispatchDueTimers();
    bool isRegistered (Steinberg::Linux::IEventHandler* handler, int fd) const;
    bool isRegistered (Steinberg::Linux::ITimerHandler* handler) const;

    const UnregisterReading reading;
    std::vector<EventEntry> eventHandlers;
    std::vector<TimerEntry> timers;
    Counts tally;
};
} // namespace quarmelo::lifecycle

#pragma once

// The run loop JUCE's editor view is given in place of the host's.
//
// Hosts read the run loop's unregister calls in two ways: some remove every
// registration of a handler in one call, others only the first one they find
// and keep the rest, each with a counted reference to the handler. JUCE
// registers its one event handler once per file descriptor and unregisters
// it once, and deletes it when its last editor closes; under the second
// reading the host keeps a reference to freed memory, to be used at its next
// event or released after the module is unloaded.
//
// So the host never sees JUCE's handlers. For every registration JUCE makes
// the relay registers a handler of its own (a HandlerRelay): one per file
// descriptor, one per timer. Each is registered exactly once, so a single
// unregister removes it under either reading. A HandlerRelay passes calls
// on to JUCE's handler only while its registration is live; withdrawing it
// cuts that link before the host is asked to let it go, so a host that keeps
// it anyway never calls into JUCE's freed handler.
//
// Lifetimes: a HandlerRelay is reference counted, and the host's references
// decide when it goes; it depends on nothing but its own members, so its last
// release is safe whenever it comes while the module is loaded. A host that
// honours an unregister call under either reading releases it in that call,
// which the relay makes for every registration at JUCE's unregister, or at
// the latest when the view is removed: after removed() the host holds no
// reference to any of them. Only a host that refuses the call or ignores it
// could keep one past the unload, and nothing the plug-in does can stop that.
//
// The relay itself is owned by the view's frame relay and is not counted:
// JUCE keeps the references its lookups of the run loop take.

#include "Vst3Interfaces.h"

#include <vector>

namespace vornith::plugin::hostentry
{
class RunLoopRelay final : public Steinberg::Linux::IRunLoop
{
public:
    RunLoopRelay();
    ~RunLoopRelay();

    RunLoopRelay (const RunLoopRelay&) = delete;
    RunLoopRelay& operator= (const RunLoopRelay&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID interfaceId, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
                                                 Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

    // Takes over the counted reference to the host's run loop. While
    // registrations are passed on to a loop, that loop stays: they are taken
    // back from the loop that holds them.
    void attachTo (Steinberg::IPtr<Steinberg::Linux::IRunLoop> hostLoop);
    bool isAttached() const { return host != nullptr; }

    // Takes back from the host every registration still passed on.
    void withdrawAll();

    // Withdraws everything and lets the host's run loop go.
    void detach();

private:
    class HandlerRelay;

    struct Registration
    {
        const void* jucesHandler; // compared, never called through
        bool isTimer;
        Steinberg::IPtr<HandlerRelay> relay;
    };

    // Registers the relay with the host's run loop, and keeps it when the
    // host took it.
    template <typename RegisterWithHost>
    Steinberg::tresult passOn (Registration registration, RegisterWithHost&& registerWithHost);
    Steinberg::tresult withdrawRegistrationsOf (const void* jucesHandler, bool isTimer);
    void withdraw (const Registration& registration);

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> host;
    std::vector<Registration> registrations;
};
} // namespace vornith::plugin::hostentry

// A small VST3 host of the project's own, written on the SDK's interfaces
// alone: it loads the bundle, opens the editor in an X window of its own with
// its own frame and run loop, lets it run, closes it in the order given,
// releases everything and unloads the module, as many times as asked. It
// fails when the plug-in leaves a handler or timer registered, keeps a
// reference to a host object, or paints nothing; a crash or an X error ends
// it with a failing status on its own.
//
//   vst3_lifecycle_host <bundle> [--cycles=N] [--seconds=S] [--min-colours=N]
//                       [--orders=removed-first,frame-first,window-first]
//                       [--expect-bare-server]

#include "HostObjects.h"
#include "HostWindow.h"
#include "PluginModule.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace quarmelo::lifecycle;

namespace
{
enum class CloseOrder
{
    removedFirst, // removed(), then setFrame (nullptr): the order JUCE's own hosting uses
    frameFirst,   // setFrame (nullptr), then removed()
    windowFirst   // the host's window destroyed first, as a host that quits with the editor open
};

struct Options
{
    std::string bundle;
    int cycles = 2;
    double seconds = 2.0;
    int minColours = 8;
    bool expectBareServer = false;
    std::vector<CloseOrder> orders { CloseOrder::removedFirst, CloseOrder::frameFirst, CloseOrder::windowFirst };
};

const char* nameOf (CloseOrder order)
{
    switch (order)
    {
        case CloseOrder::removedFirst: return "removed-first";
        case CloseOrder::frameFirst: return "frame-first";
        case CloseOrder::windowFirst: return "window-first";
    }
    return "?";
}

bool parseOrders (const std::string& list, std::vector<CloseOrder>& orders)
{
    orders.clear();
    size_t start = 0;
    while (start <= list.size())
    {
        const auto end = std::min (list.find (',', start), list.size());
        const auto name = list.substr (start, end - start);
        bool known = false;
        for (auto order : { CloseOrder::removedFirst, CloseOrder::frameFirst, CloseOrder::windowFirst })
            if (name == nameOf (order))
            {
                orders.push_back (order);
                known = true;
            }
        if (! known)
            return false;
        start = end + 1;
    }
    return ! orders.empty();
}

bool parseOptions (int argc, char** argv, Options& options)
{
    if (argc < 2)
        return false;
    options.bundle = argv[1];
    for (int i = 2; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto value = arg.substr (arg.find ('=') + 1);
        if (arg.rfind ("--cycles=", 0) == 0)
            options.cycles = std::stoi (value);
        else if (arg.rfind ("--seconds=", 0) == 0)
            options.seconds = std::stod (value);
        else if (arg.rfind ("--min-colours=", 0) == 0)
            options.minColours = std::stoi (value);
        else if (arg.rfind ("--orders=", 0) == 0)
        {
            if (! parseOrders (value, options.orders))
                return false;
        }
        else if (arg == "--expect-bare-server")
            options.expectBareServer = true;
        else
            return false;
    }
    return options.cycles > 0 && options.seconds > 0;
}

// The host's side of the run: its display, the objects it hands the plug-in
// and a way for the run loop to read the host's own events.
struct Host
{
    HostDisplay display;
    HostApplication application;
    ComponentHandler componentHandler;
};

Host* currentHost = nullptr;
void drainHostEvents() { currentHost->display.drainEvents(); }

std::chrono::milliseconds millisecondsOf (double seconds)
{
    return std::chrono::milliseconds (static_cast<long> (seconds * 1000.0));
}

// A component and its controller, created, connected and active as a host
// keeps them while a project is open; torn down in the order hosts use.
class Instance
{
public:
    Instance (PluginModule& module, Host& host, std::string& error)
    {
        TUID componentClass {};
        if (! module.findClass (kVstAudioEffectClass, componentClass))
        {
            error = "no audio effect class";
            return;
        }
        if (module.factory().createInstance (componentClass, Vst::IComponent::iid, reinterpret_cast<void**> (&component))
                != kResultOk
            || component->initialize (&host.application) != kResultOk)
        {
            error = "the component could not be made";
            return;
        }
        TUID controllerClass {};
        if (component->getControllerClassId (controllerClass) != kResultOk
            || module.factory().createInstance (controllerClass, Vst::IEditController::iid,
                                                reinterpret_cast<void**> (&controller))
                   != kResultOk
            || controller->initialize (&host.application) != kResultOk)
        {
            error = "the edit controller could not be made";
            return;
        }
        connect();
        controller->setComponentHandler (&host.componentHandler);
        activate();
    }

    ~Instance()
    {
        if (component != nullptr && controller != nullptr)
        {
            deactivate();
            disconnect();
        }
        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    bool isReady() const { return component != nullptr && controller != nullptr; }
    Vst::IEditController& editController() { return *controller; }

private:
    template <typename Interface>
    static Interface* query (FUnknown* object)
    {
        Interface* result = nullptr;
        object->queryInterface (Interface::iid, reinterpret_cast<void**> (&result));
        return result;
    }

    void connect()
    {
        componentPoint = query<Vst::IConnectionPoint> (component);
        controllerPoint = query<Vst::IConnectionPoint> (controller);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    void disconnect()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        if (componentPoint != nullptr)
            componentPoint->release();
        if (controllerPoint != nullptr)
            controllerPoint->release();
    }

    void activate()
    {
        if (auto* processor = query<Vst::IAudioProcessor> (component))
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 512, 48000.0 };
            processor->setupProcessing (setup);
            processor->release();
        }
        component->setActive (true);
    }

    void deactivate() { component->setActive (false); }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

void closeEditor (IPlugView& view, CloseOrder order, HostWindow& window)
{
    switch (order)
    {
        case CloseOrder::removedFirst:
            view.removed();
            view.setFrame (nullptr);
            break;
        case CloseOrder::frameFirst:
            view.setFrame (nullptr);
            view.removed();
            break;
        case CloseOrder::windowFirst:
            window.destroy();
            view.setFrame (nullptr);
            view.removed();
            break;
    }
}

// Opens the editor, runs it, closes it in the given order and releases it.
// Returns a failure, or an empty string.
std::string runEditor (Instance& instance, Host& host, HostFrame& frame, CloseOrder order, const Options& options)
{
    auto* view = instance.editController().createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        return "the controller made no editor view";
    if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        view->release();
        return "the view cannot be embedded in an X window";
    }
    ViewRect size {};
    view->getSize (&size);
    HostWindow window (host.display, std::max (size.getWidth(), 64), std::max (size.getHeight(), 64));
    view->setFrame (&frame);
    if (view->attached (reinterpret_cast<void*> (window.id()), kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        view->setFrame (nullptr);
        view->release();
        return "the view would not attach to the window";
    }
    frame.run (millisecondsOf (options.seconds), host.display.fd(), drainHostEvents);

    std::string failure;
    const auto colours = window.distinctColours();
    if (colours < options.minColours)
        failure = "the editor painted " + std::to_string (colours) + " colours, fewer than "
                + std::to_string (options.minColours);

    closeEditor (*view, order, window);
    // Whatever the view registered must be gone once it is closed, before
    // the host lets go of it: a host may hold its handlers until then.
    if (frame.handlersRegistered() != 0 || frame.timersRegistered() != 0)
        failure += (failure.empty() ? "" : "; ") + std::string ("handlers still registered after the editor closed");
    view->release();
    // Whatever the plug-in posted while closing is let through, as a host's
    // loop would before it unloads anything.
    frame.run (std::chrono::milliseconds (200), host.display.fd(), drainHostEvents);
    return failure;
}

std::string leftBehind (const Host& host, const HostFrame& frame)
{
    std::string found;
    const auto note = [&found] (int count, const char* what) {
        if (count != 0)
            found += (found.empty() ? "" : ", ") + std::to_string (count) + " " + what;
    };
    note (frame.handlersRegistered(), "event handler registration(s) left in the run loop");
    note (frame.timersRegistered(), "timer(s) left in the run loop");
    note (frame.references.heldByPlugin(), "reference(s) to the frame kept");
    note (host.application.references.heldByPlugin(), "reference(s) to the host application kept");
    note (host.componentHandler.references.heldByPlugin(), "reference(s) to the component handler kept");
    return found;
}

bool runCycle (Host& host, CloseOrder order, int cycle, const Options& options)
{
    std::string error;
    auto module = PluginModule::load (options.bundle, error);
    if (module == nullptr)
    {
        std::printf ("FAIL %s cycle %d: %s\n", nameOf (order), cycle, error.c_str());
        return false;
    }
    HostFrame frame;
    std::string failure;
    {
        Instance instance (*module, host, error);
        failure = instance.isReady() ? runEditor (instance, host, frame, order, options) : error;
    }
    const auto leaks = leftBehind (host, frame);
    const auto& counts = frame.counts();
    std::printf ("%s cycle %d: handlers %d registered / %d unregistered, timers %d / %d, %d fd events, %d timer calls\n",
                 nameOf (order), cycle, counts.handlerRegistrations, counts.handlerUnregistrations,
                 counts.timerRegistrations, counts.timerUnregistrations, counts.fdEventsDispatched,
                 counts.timerCallsDispatched);
    if (! leaks.empty())
    {
        // The module stays loaded: releasing what the plug-in left behind
        // after unloading it would crash this host, which is the fault.
        std::printf ("FAIL %s cycle %d: %s\n", nameOf (order), cycle, leaks.c_str());
        if (! failure.empty())
            std::printf ("FAIL %s cycle %d: %s\n", nameOf (order), cycle, failure.c_str());
        module.release();
        return false;
    }
    module->unload();
    if (! failure.empty())
    {
        std::printf ("FAIL %s cycle %d: %s\n", nameOf (order), cycle, failure.c_str());
        return false;
    }
    if (counts.handlerRegistrations == 0 || counts.fdEventsDispatched == 0)
    {
        std::printf ("FAIL %s cycle %d: the editor never used the host's run loop\n", nameOf (order), cycle);
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr,
                      "usage: %s <bundle> [--cycles=N] [--seconds=S] [--min-colours=N]\n"
                      "       [--orders=removed-first,frame-first,window-first] [--expect-bare-server]\n",
                      argv[0]);
        return 2;
    }
    Host host;
    if (! host.display.isOpen())
    {
        std::fprintf (stderr, "no X display: run under Xvfb\n");
        return 2;
    }
    currentHost = &host;
    if (options.expectBareServer && (host.display.hasAtom ("WM_PROTOCOLS") || host.display.hasAtom ("WM_STATE")))
    {
        std::printf ("FAIL the X server already has the window manager's atoms: the run would prove nothing\n");
        return 1;
    }

    bool passed = true;
    for (int cycle = 1; cycle <= options.cycles; ++cycle)
        for (auto order : options.orders)
            passed = runCycle (host, order, cycle, options) && passed;
    std::printf (passed ? "PASS\n" : "FAILED\n");
    return passed ? 0 : 1;
}

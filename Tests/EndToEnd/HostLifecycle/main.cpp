// A small VST3 host of the project's own, written on the SDK's interfaces
// alone: it loads the bundle, opens the editor in an X window of its own with
// its own frame and run loop, lets it run, closes it in the order given,
// releases everything and unloads the module, as many times as asked. It
// fails when the plug-in leaves a handler or timer registered, keeps a
// reference to a host object, or paints nothing; a crash or an X error ends
// it with a failing status on its own.
//
// Its run loop reads unregister calls as --run-loop says: all-entries takes
// every registration of a handler away in one call and never releases what
// is left; first-entry keeps one entry per registration, each with a counted
// reference, takes away the first one per call, and releases what is left
// when it is destroyed after the module is unloaded. With --editors=2 two
// instances' editors are open at once, and each cycle closes them in the
// order they were opened and in the reverse. After the editors closed the
// host's loop goes on for --linger seconds while top-level windows come and
// go, so every client watching the root window hears of them. --wm-atoms
// makes the window manager's atoms before the module is loaded.
//
// With --drop it unloads the plug-in while it is busy instead: each cycle
// the editor opens (its skin starts loading), the file is dropped on it,
// which starts a content review in the library, in every other cycle Import
// is clicked on the review's card, and as soon as the review or the import
// runs the host closes, releases and unloads everything at once. It then
// fails when a thread of the plug-in is left in the process, a staging entry
// in the library folder, or part of the dropped presets installed. A review
// or import that does not begin within the job bound fails too.
//
//   vst3_lifecycle_host <bundle> [--cycles=N] [--seconds=S] [--min-colours=N]
//                       [--orders=removed-first,frame-first,window-first]
//                       [--expect-bare-server | --wm-atoms]
//                       [--run-loop=all-entries|first-entry] [--editors=1|2] [--linger=S]
//                       [--drop=<file> --library=<folder> [--job-bound=S]]

#include "FileDrop.h"
#include "HostObjects.h"
#include "HostWindow.h"
#include "LeftoverChecks.h"
#include "PointerClick.h"
#include "PluginModule.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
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
    bool makeWindowManagerAtoms = false;
    UnregisterReading reading = UnregisterReading::allEntries;
    int editors = 1;
    // How long the host's loop runs on after the editors closed.
    double lingerSeconds = 0.2;
    std::vector<CloseOrder> orders { CloseOrder::removedFirst, CloseOrder::frameFirst, CloseOrder::windowFirst };
    // The busy unload: the file dropped on the editor, and the library
    // folder its review and the preset scan work in.
    std::string dropFile;
    std::string library;
    // How long the host waits for a review or an import to begin.
    std::chrono::seconds jobBound { 60 };

    bool unloadsWhileBusy() const { return ! dropFile.empty(); }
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

bool parseReading (const std::string& name, UnregisterReading& reading)
{
    for (auto candidate : { UnregisterReading::allEntries, UnregisterReading::firstEntry })
        if (name == nameOf (candidate))
        {
            reading = candidate;
            return true;
        }
    return false;
}

// The atoms a window manager makes on its server.
const std::vector<const char*> windowManagerAtoms { "WM_PROTOCOLS",
                                                    "WM_TAKE_FOCUS",
                                                    "WM_DELETE_WINDOW",
                                                    "WM_CHANGE_STATE",
                                                    "WM_STATE",
                                                    "_NET_WM_PING",
                                                    "_NET_WM_WINDOW_TYPE",
                                                    "_NET_WM_WINDOW_TYPE_NORMAL",
                                                    "_NET_WM_STATE",
                                                    "_NET_WM_STATE_HIDDEN",
                                                    "_NET_WM_ALLOWED_ACTIONS" };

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
        else if (arg == "--wm-atoms")
            options.makeWindowManagerAtoms = true;
        else if (arg.rfind ("--run-loop=", 0) == 0)
        {
            if (! parseReading (value, options.reading))
                return false;
        }
        else if (arg.rfind ("--editors=", 0) == 0)
            options.editors = std::stoi (value);
        else if (arg.rfind ("--linger=", 0) == 0)
            options.lingerSeconds = std::stod (value);
        else if (arg.rfind ("--drop=", 0) == 0)
            options.dropFile = value;
        else if (arg.rfind ("--library=", 0) == 0)
            options.library = value;
        else if (arg.rfind ("--job-bound=", 0) == 0)
            options.jobBound = std::chrono::seconds (std::stoi (value));
        else
            return false;
    }
    const bool editorsValid = options.editors == 1 || (options.editors == 2 && ! options.unloadsWhileBusy());
    return options.cycles > 0 && options.seconds > 0 && options.lingerSeconds >= 0 && editorsValid
           && ! (options.expectBareServer && options.makeWindowManagerAtoms)
           && options.dropFile.empty() == options.library.empty();
}

// The host's side of the run: its display, the objects it hands the plug-in
// and a way for the run loop to read the host's own events.
struct Host
{
    HostDisplay display;
    HostApplication application;
    ComponentHandler componentHandler;
    // The process's threads before any module was loaded.
    std::multiset<std::string> ownThreads = threadNames();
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

void runHostLoop (Host& host, HostFrame& frame, std::chrono::milliseconds duration)
{
    frame.run (duration, host.display.fd(), drainHostEvents);
}

// Lets the open editor paint for the time asked, and checks its picture.
std::string runAndLook (Host& host, HostFrame& frame, const HostWindow& window, const Options& options)
{
    runHostLoop (host, frame, millisecondsOf (options.seconds));
    const auto colours = window.distinctColours();
    if (colours >= options.minColours)
        return {};
    return "the editor painted " + std::to_string (colours) + " colours, fewer than "
           + std::to_string (options.minColours);
}

// The middle of the review card's Import button in the editor's window: the
// card is centred in the editor, inside a margin of 16, at most 700 x 490,
// with Import left of Cancel along its bottom edge, 20 in from the card's.
std::pair<int, int> importButtonCentre (const HostWindow& window)
{
    const auto cardWidth = std::max (0, std::min (window.getWidth(), 732) - 32);
    const auto cardHeight = std::max (0, std::min (window.getHeight(), 522) - 32);
    const auto cardRight = (window.getWidth() + cardWidth) / 2;
    const auto cardBottom = (window.getHeight() + cardHeight) / 2;
    return { cardRight - 20 - 100 - 12 - 60, cardBottom - 20 - 16 };
}

// Clicks Import on the review card as soon as the review allows it, and
// returns once the installation has begun (or, on a quick one, ended).
std::string confirmImport (Host& host, HostFrame& frame, const HostWindow& window, const Options& options)
{
    using namespace std::chrono_literals;
    const auto [x, y] = importButtonCentre (window);
    const auto presetsBefore = presetFilesIn (options.library);
    const auto bound = std::chrono::steady_clock::now() + options.jobBound;
    while (! installationStagingIn (options.library) && presetFilesIn (options.library) == presetsBefore)
    {
        if (std::chrono::steady_clock::now() > bound)
            return "the import was never confirmed";
        clickWindowAt (window.id(), x, y);
        runHostLoop (host, frame, 50ms);
    }
    return {};
}

// Gives the plug-in work while the library is still being scanned and the
// editor's skin is loading: the dropped file starts a content review, and
// in every other cycle its import is confirmed. Returns once that runs, a
// little later in some cycles than in others, so the unload meets the jobs
// at different points.
std::string makeBusy (Host& host, HostFrame& frame, const HostWindow& window, int cycle, const Options& options)
{
    using namespace std::chrono_literals;
    runHostLoop (host, frame, 50ms);
    const auto runFor = [&host, &frame] (int milliseconds) {
        runHostLoop (host, frame, std::chrono::milliseconds (milliseconds));
    };
    if (auto failure = dropFileOnWindow (window.id(), options.dropFile, runFor); ! failure.empty())
        return failure;
    const auto dropped = std::chrono::steady_clock::now();
    while (! reviewStagingIn (options.library))
    {
        if (std::chrono::steady_clock::now() > dropped + options.jobBound)
            return "the dropped file started no review in " + options.library;
        runHostLoop (host, frame, 5ms);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - dropped);
    const bool importing = cycle % 2 == 0;
    if (importing)
        if (auto failure = confirmImport (host, frame, window, options); ! failure.empty())
            return failure;
    runHostLoop (host, frame, std::chrono::milliseconds (15 * (cycle % 5)));
    // What runs when the host lets go, for the log.
    std::string working;
    for (const auto& name : threadsBeyond (host.ownThreads, std::chrono::milliseconds (0)))
        working += " '" + name + "'";
    std::printf ("cycle %d: the review started %ld ms after the drop%s; the plug-in's threads at the unload:%s\n",
                 cycle, static_cast<long> (waited.count()), importing ? ", its import was confirmed" : "",
                 working.c_str());
    return {};
}

// One way of closing: the order of an editor's closing calls and, with two
// editors, which of them closes first.
struct Closing
{
    CloseOrder order;
    bool lastOpenedClosesFirst = false;
};

std::string nameOf (const Closing& closing, const Options& options)
{
    std::string name = nameOf (closing.order);
    if (options.editors == 2)
        name += closing.lastOpenedClosesFirst ? "/last-opened-first" : "/first-opened-first";
    return name;
}

// An editor the host has open: its view, attached to a window of the host's.
struct OpenEditor
{
    IPlugView* view = nullptr;
    std::unique_ptr<HostWindow> window;
};

// Opens the instance's editor in a window of its own, in the host's frame.
// Returns a failure, or an empty string.
std::string openEditor (Instance& instance, Host& host, HostFrame& frame, OpenEditor& editor, int left = 0)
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
    editor.window = std::make_unique<HostWindow> (host.display, std::max (size.getWidth(), 64),
                                                  std::max (size.getHeight(), 64), left);
    view->setFrame (&frame);
    if (view->attached (reinterpret_cast<void*> (editor.window->id()), kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        view->setFrame (nullptr);
        view->release();
        return "the view would not attach to the window";
    }
    editor.view = view;
    return {};
}

// Closes the editor in the given order and lets its view go. Whatever the
// view registered must be gone by then when `mustLeaveRunLoopEmpty`: a host
// may hold its handlers until it lets the view go.
std::string closeAndRelease (OpenEditor& editor, CloseOrder order, const HostFrame& frame, bool mustLeaveRunLoopEmpty)
{
    closeEditor (*editor.view, order, *editor.window);
    std::string failure;
    if (mustLeaveRunLoopEmpty && (frame.handlersRegistered() != 0 || frame.timersRegistered() != 0))
    {
        failure = "handlers still registered after the editor closed";
        // Said at once: a host that goes on using them may not live to say it.
        std::printf ("the run loop still holds %d handler entries and %d timers after the editor closed\n",
                     frame.handlersRegistered(), frame.timersRegistered());
    }
    editor.view->release();
    editor.view = nullptr;
    return failure;
}

// Keeps the host's loop going after the editors closed, with top-level
// windows coming and going, as they do on any desktop; whatever the plug-in
// posted while closing is let through too, as a host's loop would before it
// unloads anything.
void linger (Host& host, HostFrame& frame, const Options& options)
{
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + millisecondsOf (options.lingerSeconds);
    while (std::chrono::steady_clock::now() < end)
    {
        host.display.stirTopLevelWindows();
        runHostLoop (host, frame, 20ms);
    }
}

std::string joined (std::string first, const std::string& second)
{
    if (! first.empty() && ! second.empty())
        first += "; ";
    return first + second;
}

// Opens the editor, runs it (or makes the plug-in busy), closes it in the
// given order and releases it. Returns a failure, or an empty string.
std::string runEditor (Instance& instance, Host& host, HostFrame& frame, CloseOrder order, int cycle,
                       const Options& options)
{
    OpenEditor editor;
    if (auto failure = openEditor (instance, host, frame, editor); ! failure.empty())
        return failure;
    auto failure = options.unloadsWhileBusy() ? makeBusy (host, frame, *editor.window, cycle, options)
                                              : runAndLook (host, frame, *editor.window, options);
    failure = joined (failure, closeAndRelease (editor, order, frame, true));
    // A busy plug-in is unloaded at once, as by a host that quits.
    if (! options.unloadsWhileBusy())
        linger (host, frame, options);
    return failure;
}

// Opens both instances' editors, lets them paint together, and closes them
// in the given order: the one opened last first, or the one opened first.
std::string runEditorPair (Instance& first, Instance& second, Host& host, HostFrame& frame, CloseOrder order,
                           bool lastOpenedClosesFirst, const Options& options)
{
    std::array<OpenEditor, 2> editors;
    auto failure = openEditor (first, host, frame, editors[0]);
    if (failure.empty())
        failure = openEditor (second, host, frame, editors[1], editors[0].window->getWidth());
    if (! failure.empty())
    {
        // The one that opened still closes in order.
        for (auto& editor : editors)
            if (editor.view != nullptr)
                closeAndRelease (editor, order, frame, false);
        return failure;
    }
    runHostLoop (host, frame, millisecondsOf (options.seconds));
    for (const auto& editor : editors)
        if (const auto colours = editor.window->distinctColours(); colours < options.minColours)
            failure = joined (failure, "an editor of the pair painted " + std::to_string (colours) + " colours");
    auto& closedFirst = lastOpenedClosesFirst ? editors[1] : editors[0];
    auto& closedLast = lastOpenedClosesFirst ? editors[0] : editors[1];
    // The other editor still uses the run loop until it closes too.
    failure = joined (failure, closeAndRelease (closedFirst, order, frame, false));
    runHostLoop (host, frame, std::chrono::milliseconds (200));
    failure = joined (failure, closeAndRelease (closedLast, order, frame, true));
    linger (host, frame, options);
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

// A bank is installed whole or not at all: the presets the library gained
// since `presetsBefore` are none or all of the dropped ones.
std::string partlyInstalled (const Options& options, int presetsBefore)
{
    const auto installed = presetFilesIn (options.library) - presetsBefore;
    const auto dropped = presetFilesIn (options.dropFile);
    if (installed == 0 || installed == dropped)
        return {};
    return "the library gained " + std::to_string (installed) + " of the " + std::to_string (dropped)
           + " dropped presets";
}

// What the unloaded plug-in left in the process, and, when it was busy, in
// the library.
std::string leftAfterUnload (const Host& host, const Options& options, int presetsBefore)
{
    std::string found;
    const auto note = [&found] (const std::vector<std::string>& names, const char* what) {
        if (names.empty())
            return;
        found += (found.empty() ? "" : "; ") + std::string (what);
        for (const auto& name : names)
            found += " '" + name + "'";
    };
    note (threadsBeyond (host.ownThreads), "threads left in the process after the unload:");
    if (! options.unloadsWhileBusy())
        return found;
    note (stagingLeftIn (options.library), "staging left in the library:");
    if (const auto partly = partlyInstalled (options, presetsBefore); ! partly.empty())
        found += (found.empty() ? "" : "; ") + partly;
    return found;
}

// Runs the editor, or the pair of editors, of instances of a freshly loaded
// module, closes them as given and unloads the module.
std::string runInstances (PluginModule& module, Host& host, HostFrame& frame, const Closing& closing, int cycle,
                          const Options& options)
{
    std::string error;
    if (options.editors == 2)
    {
        Instance first (module, host, error);
        Instance second (module, host, error);
        if (! first.isReady() || ! second.isReady())
            return error;
        return runEditorPair (first, second, host, frame, closing.order, closing.lastOpenedClosesFirst, options);
    }
    Instance instance (module, host, error);
    return instance.isReady() ? runEditor (instance, host, frame, closing.order, cycle, options) : error;
}

bool runCycle (Host& host, const Closing& closing, int cycle, const Options& options)
{
    const auto name = nameOf (closing, options);
    std::string error;
    const auto presetsBefore = options.unloadsWhileBusy() ? presetFilesIn (options.library) : 0;
    auto module = PluginModule::load (options.bundle, error);
    if (module == nullptr)
    {
        std::printf ("FAIL %s cycle %d: %s\n", name.c_str(), cycle, error.c_str());
        return false;
    }
    HostFrame frame (options.reading);
    auto failure = runInstances (*module, host, frame, closing, cycle, options);
    const auto leaks = leftBehind (host, frame);
    const auto& counts = frame.counts();
    std::printf ("%s cycle %d: handlers %d registered / %d unregistered, timers %d / %d, %d fd events, %d timer calls\n",
                 name.c_str(), cycle, counts.handlerRegistrations, counts.handlerUnregistrations,
                 counts.timerRegistrations, counts.timerUnregistrations, counts.fdEventsDispatched,
                 counts.timerCallsDispatched);
    if (! leaks.empty())
    {
        std::printf ("FAIL %s cycle %d: %s\n", name.c_str(), cycle, leaks.c_str());
        if (! failure.empty())
            std::printf ("FAIL %s cycle %d: %s\n", name.c_str(), cycle, failure.c_str());
        if (options.reading == UnregisterReading::firstEntry)
        {
            // This host releases what is left with its run loop, after the
            // unload, as the hosts that read unregister this way do.
            module->unload();
            return false;
        }
        // The module stays loaded: releasing what the plug-in left behind
        // after unloading it would crash this host, which is the fault.
        module.release();
        return false;
    }
    module->unload();
    if (const auto left = leftAfterUnload (host, options, presetsBefore); ! left.empty())
        failure += (failure.empty() ? "" : "; ") + left;
    if (! failure.empty())
    {
        std::printf ("FAIL %s cycle %d: %s\n", name.c_str(), cycle, failure.c_str());
        return false;
    }
    if (counts.handlerRegistrations == 0 || counts.fdEventsDispatched == 0)
    {
        std::printf ("FAIL %s cycle %d: the editor never used the host's run loop\n", name.c_str(), cycle);
        return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // Each line as it is written, so a crash loses none of the cycles before.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr,
                      "usage: %s <bundle> [--cycles=N] [--seconds=S] [--min-colours=N]\n"
                      "       [--orders=removed-first,frame-first,window-first] [--expect-bare-server | --wm-atoms]\n"
                      "       [--run-loop=all-entries|first-entry] [--editors=1|2] [--linger=S]\n"
                      "       [--drop=<file> --library=<folder> [--job-bound=S]]\n",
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

    if (options.makeWindowManagerAtoms)
        host.display.makeAtoms (windowManagerAtoms);
    std::printf ("run loop: %s\n", nameOf (options.reading));

    bool passed = true;
    for (int cycle = 1; cycle <= options.cycles; ++cycle)
        for (auto order : options.orders)
        {
            passed = runCycle (host, { order, false }, cycle, options) && passed;
            if (options.editors == 2)
                passed = runCycle (host, { order, true }, cycle, options) && passed;
        }
    std::printf (passed ? "PASS\n" : "FAILED\n");
    return passed ? 0 : 1;
}

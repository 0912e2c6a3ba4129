#include "PlugViewRelay.h"

#include "RunLoopRelay.h"
#include "XErrorTrap.h"

using namespace Steinberg;

namespace vornith::plugin::hostentry
{
// The frame JUCE's view is given, with the run loop it finds there. It keeps
// the host's run loop for as long as JUCE's view may still unregister from
// it, and the host's frame only until the host clears it. JUCE keeps the
// references its lookups of the run loop take, so the relay answers them
// without counting; the view relay owns it.
class PlugViewRelay::FrameRelay final : public IPlugFrame
{
public:
    explicit FrameRelay (IPlugView& relayIn) : relay (relayIn) {}

    tresult PLUGIN_API queryInterface (const TUID interfaceId, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (interfaceId, FUnknown::iid)
            || FUnknownPrivate::iidEqual (interfaceId, IPlugFrame::iid))
            return answer (static_cast<IPlugFrame*> (this), obj);
        if (FUnknownPrivate::iidEqual (interfaceId, Linux::IRunLoop::iid) && runLoop.isAttached())
            return answer (static_cast<Linux::IRunLoop*> (&runLoop), obj);
        if (hostFrame != nullptr)
            return hostFrame->queryInterface (interfaceId, obj);
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    void setHostFrame (IPlugFrame* hostFrameIn)
    {
        hostFrame = hostFrameIn;
        if (hostFrame != nullptr)
        {
            Linux::IRunLoop* loop = nullptr;
            if (hostFrame->queryInterface (Linux::IRunLoop::iid, reinterpret_cast<void**> (&loop)) == kResultOk)
                runLoop.attachTo (owned (loop));
        }
    }

    bool hasHostFrame() const { return hostFrame != nullptr; }

    // Whatever JUCE's view left registered once it was removed.
    void withdrawRegistrations() { runLoop.withdrawAll(); }

    void forgetRunLoop() { runLoop.detach(); }

    tresult PLUGIN_API resizeView (IPlugView*, ViewRect* newSize) override
    {
        // The host knows the relay, not the view behind it.
        return hostFrame != nullptr ? hostFrame->resizeView (&relay, newSize) : kResultFalse;
    }

private:
    template <typename Interface>
    static tresult answer (Interface* self, void** obj)
    {
        *obj = self;
        return kResultOk;
    }

    IPlugView& relay;
    IPlugFrame* hostFrame = nullptr; // valid until the host clears it, as the interface promises
    RunLoopRelay runLoop;
};

PlugViewRelay::PlugViewRelay (IPlugView* juceView) : view (owned (juceView)), frame (std::make_unique<FrameRelay> (*this))
{
    FUNKNOWN_CTOR
}

PlugViewRelay::~PlugViewRelay()
{
    // A host that lets the view go while it is still attached would otherwise
    // leave JUCE's handler in its run loop.
    if (attachedToParent)
        removed();
    frame->setHostFrame (nullptr);
    detachFrameIfDone();
}

QUARMELO_IMPLEMENT_REFCOUNT (PlugViewRelay)

tresult PLUGIN_API PlugViewRelay::queryInterface (const TUID interfaceId, void** obj)
{
    QUERY_INTERFACE (interfaceId, obj, FUnknown::iid, IPlugView)
    QUERY_INTERFACE (interfaceId, obj, IPlugView::iid, IPlugView)
    if (FUnknownPrivate::iidEqual (interfaceId, IPlugViewContentScaleSupport::iid))
    {
        // Offered only when JUCE's view offers it.
        FUnknownPtr<IPlugViewContentScaleSupport> scaling (view);
        if (scaling == nullptr)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        *obj = static_cast<IPlugViewContentScaleSupport*> (this);
        return kResultOk;
    }
    return view->queryInterface (interfaceId, obj);
}

tresult PLUGIN_API PlugViewRelay::attached (void* parent, FIDString type)
{
    const auto result = view->attached (parent, type);
    attachedToParent = result == kResultTrue;
    return result;
}

tresult PLUGIN_API PlugViewRelay::removed()
{
    // JUCE destroys its window here, which the host may have destroyed
    // already along with its own.
    const XErrorTrap trap;
    const auto result = view->removed();
    attachedToParent = false;
    // A removed view has no business in the host's run loop, whatever JUCE
    // did or did not unregister.
    frame->withdrawRegistrations();
    detachFrameIfDone();
    return result;
}

tresult PLUGIN_API PlugViewRelay::setFrame (IPlugFrame* hostFrame)
{
    frame->setHostFrame (hostFrame);
    if (hostFrame != nullptr)
        return view->setFrame (frame.get());
    detachFrameIfDone();
    return kResultTrue;
}

void PlugViewRelay::detachFrameIfDone()
{
    if (attachedToParent || frame->hasHostFrame())
        return;
    view->setFrame (nullptr);
    frame->forgetRunLoop();
}

tresult PLUGIN_API PlugViewRelay::setContentScaleFactor (ScaleFactor factor)
{
    FUnknownPtr<IPlugViewContentScaleSupport> scaling (view);
    return scaling != nullptr ? scaling->setContentScaleFactor (factor) : kResultFalse;
}

tresult PLUGIN_API PlugViewRelay::isPlatformTypeSupported (FIDString type) { return view->isPlatformTypeSupported (type); }
tresult PLUGIN_API PlugViewRelay::onWheel (float distance) { return view->onWheel (distance); }
tresult PLUGIN_API PlugViewRelay::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
    return view->onKeyDown (key, keyCode, modifiers);
}
tresult PLUGIN_API PlugViewRelay::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
    return view->onKeyUp (key, keyCode, modifiers);
}
tresult PLUGIN_API PlugViewRelay::getSize (ViewRect* size) { return view->getSize (size); }
tresult PLUGIN_API PlugViewRelay::onSize (ViewRect* newSize) { return view->onSize (newSize); }
tresult PLUGIN_API PlugViewRelay::onFocus (TBool state) { return view->onFocus (state); }
tresult PLUGIN_API PlugViewRelay::canResize() { return view->canResize(); }
tresult PLUGIN_API PlugViewRelay::checkSizeConstraint (ViewRect* rect) { return view->checkSizeConstraint (rect); }
} // namespace vornith::plugin::hostentry

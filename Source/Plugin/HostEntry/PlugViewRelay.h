#pragma once

// The editor view the plug-in hands to a VST3 host. It stands between the
// host and JUCE's view so that the two calls that end an editor's life,
// removed() and setFrame (nullptr), reach JUCE in the order it handles,
// whichever order the host uses.
//
// JUCE's view registers its event handler with the run loop it asks the frame
// for in attached(), and in removed() asks the frame again to unregister it.
// A host that clears the frame first would leave the handler registered with
// its run loop, to be released after the plug-in's code is unloaded. So JUCE's
// view never sees the host's frame: it sees a frame of the relay's own that
// keeps the host's run loop from attached() until removed() has run, and
// passes resize requests on only while the host's frame is set.
//
// The run loop that frame offers is a RunLoopRelay (RunLoopRelay.h): the host
// only ever holds handlers of the relay's own, so no reading of the host's
// unregister keeps one of JUCE's, and whatever JUCE's view leaves registered
// is taken back once it has been removed.

#include "Vst3Interfaces.h"

#include <memory>

namespace vornith::plugin::hostentry
{
class PlugViewRelay final : public Steinberg::IPlugView, public Steinberg::IPlugViewContentScaleSupport
{
public:
    // Takes over the caller's reference to the view.
    explicit PlugViewRelay (Steinberg::IPlugView* juceView);

    DECLARE_FUNKNOWN_METHODS

    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel (float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode,
                                             Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode,
                                           Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus (Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

    Steinberg::tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) override;

private:
    class FrameRelay;

    ~PlugViewRelay();

    // Lets JUCE's view go of the relay's frame once it is neither attached
    // nor framed by the host any more.
    void detachFrameIfDone();

    Steinberg::IPtr<Steinberg::IPlugView> view;
    std::unique_ptr<FrameRelay> frame;
    bool attachedToParent = false;
};
} // namespace vornith::plugin::hostentry

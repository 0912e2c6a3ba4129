#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vornith::skin::native
{
struct Package;
struct EffectsSkinPackage;
} // namespace vornith::skin::native

namespace vornith::plugin
{
/** What a skin session says of its latest load. */
struct SkinSessionReport
{
    bool loading = false;
    bool loaded = false;
    /** The session's own problem; empty when there is none. */
    juce::String error;
    /** The projected input layer lies over the picture. */
    bool interactive = false;

    /** A load ended with art on screen and nothing wrong. */
    bool finished() const noexcept { return ! loading && loaded && error.isEmpty(); }
    /** The picture is shown and takes input for the page. */
    bool ready() const noexcept { return loaded && interactive; }
};

/** The editor's view of one page's skin session: the component laid over
    the page, its loads, its report and its decoded package. The main page
    and the pedal board each have a session class of their own; adapters
    give both this one shape, so the editor's skin state treats them alike
    and tests can stand in for them. */
template <typename PackageType>
class SkinSessionPort
{
public:
    using Package = PackageType;

    /** The arguments of one load; the projection is used by the main page
        only. `previous` is decoded art the session may reuse. */
    struct Load
    {
        juce::String manifest;
        juce::String manifestSha256;
        juce::var projection;
        bool allowProof = false;
        std::shared_ptr<const Package> previous;
    };

    virtual ~SkinSessionPort() = default;

    virtual juce::Component& component() = 0;
    /** Called on the message thread whenever a load starts or ends. */
    virtual void setStatusCallback (std::function<void()> callback) = 0;
    virtual void loadAsync (const Load& load) = 0;
    virtual SkinSessionReport report() = 0;
    /** The decoded package the session shows; empty before one is shown. */
    virtual std::shared_ptr<const Package> package() = 0;
    /** Where the picture shows a live component, in screen coordinates;
        empty while there is no input layer or no such control. */
    virtual juce::Rectangle<int> projectedScreenBoundsFor (juce::Component& live) = 0;
};

using MainSkinSessionPort = SkinSessionPort<skin::native::Package>;
using EffectsSkinSessionPort = SkinSessionPort<skin::native::EffectsSkinPackage>;
} // namespace vornith::plugin

/*
 * Gives the two page sessions the one shape the editor works with. Each factory builds an adapter
 * that owns its session by value and returns it as a port. Load arguments go in through loadAsync,
 * the session signals through its onStatusChanged, and the report and package can then be read
 * back. The adapters keep no state beside the session, so an answer is what the session holds at
 * the moment of the call. They differ in where the session keeps its error and package, and in
 * that only the main one takes a projection.
 */
#include "Plugin/Editor/Skins/NativeSkinSessionPorts.h"

#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"
#include "UI/SkinSession/NativeSkinSession.h"

namespace vornith::plugin
{
namespace
{
    namespace native = skin::native;

    // A session can be without an input layer, so both adapters ask through here and a null layer
    // becomes an empty rectangle.
    juce::Rectangle<int> projectedBounds (skin::r27::ProjectedInteraction* layer, juce::Component& live)
    {
        return layer != nullptr ? layer->projectedScreenBoundsFor (live) : juce::Rectangle<int>();
    }

    class MainSessionAdapter final : public MainSkinSessionPort
    {
    public:
        MainSessionAdapter (ui::r73::MainPage& page, juce::AudioProcessorValueTreeState& parameters,
                            juce::Component* owner)
            : session (page, parameters, owner)
        {
        }

        // The component is the session itself, a member of the adapter, so the reference is good
        // only as long as the port lives.
        juce::Component& component() override { return session; }
        // There is one callback slot: a second call replaces the first callback.
        void setStatusCallback (std::function<void()> callback) override { session.onStatusChanged = std::move (callback); }

        void loadAsync (const Load& load) override
        {
            session.loadAsync (juce::File (load.manifest), load.manifestSha256, load.projection, load.allowProof,
                               load.previous);
        }

        SkinSessionReport report() override
        {
            // The report is filled by position, and its first two fields are both bool, so
            // swapping them would still compile and report the wrong state.
            const auto& status = session.status();
            // The surface's error reaches the session's own message, which also
            // carries refusals the surface never sees.
            return { status.loading, status.loaded, session.message(), session.interactionLayer() != nullptr };
        }

        std::shared_ptr<const Package> package() override { return session.skinSurface().installedPackage(); }

        juce::Rectangle<int> projectedScreenBoundsFor (juce::Component& live) override
        {
            return projectedBounds (session.interactionLayer(), live);
        }

    private:
        native::NativeSkinSession session;
    };

    class EffectsSessionAdapter final : public EffectsSkinSessionPort
    {
    public:
        EffectsSessionAdapter (ui::r73::EffectsPage& page, juce::AudioProcessorValueTreeState& parameters,
                               juce::Component* owner)
            : session (page, parameters, owner)
        {
        }

        juce::Component& component() override { return session; }
        void setStatusCallback (std::function<void()> callback) override { session.onStatusChanged = std::move (callback); }

        void loadAsync (const Load& load) override
        {
            // This session has no projection argument, so load.projection is dropped here.
            session.loadAsync (juce::File (load.manifest), load.manifestSha256, load.allowProof, load.previous);
        }

        SkinSessionReport report() override
        {
            const auto& status = session.status;
            // The input layer is looked up apart from the loaded flag: with art loaded, no error
            // and no layer, finished() is true while ready() is false.
            return { status.loading, status.loaded, status.error, session.interactionLayer() != nullptr };
        }

        std::shared_ptr<const Package> package() override { return session.package; }

        juce::Rectangle<int> projectedScreenBoundsFor (juce::Component& live) override
        {
            return projectedBounds (session.interactionLayer(), live);
        }

    private:
        native::NativeEffectsSkinSession session;
    };
} // namespace

std::unique_ptr<MainSkinSessionPort> makeNativeMainSession (ui::r73::MainPage& page,
                                                            juce::AudioProcessorValueTreeState& parameters,
                                                            juce::Component* owner)
{
    return std::make_unique<MainSessionAdapter> (page, parameters, owner);
}

std::unique_ptr<EffectsSkinSessionPort> makeNativeEffectsSession (ui::r73::EffectsPage& page,
                                                                  juce::AudioProcessorValueTreeState& parameters,
                                                                  juce::Component* owner)
{
    return std::make_unique<EffectsSessionAdapter> (page, parameters, owner);
}
} // namespace vornith::plugin

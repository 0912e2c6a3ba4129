#pragma once

// The pedal board's inside, shared by the files that build it
// (EffectsPage.cpp), move its pedals (EffectsPageReorder.cpp) and refresh and
// paint it (EffectsPageRefresh.cpp).

#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Effects/EffectsGeometry.h"
#include "UI/Pages/Effects/EffectsPage.h"
#include "UI/Pages/Main/MainPage.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace vornith::ui::r73
{
struct EffectsPage::Impl
{
    /** One pedal: paints its effect's rows and carries its face, controls,
        light and title. */
    class Module : public juce::Component
    {
    public:
        Module (Impl& owner, std::uint8_t effectId);
        void paint (juce::Graphics&) override;

        Impl& impl;
        const std::uint8_t effectId;
    };

    /** The pedal's body: a press here (not on a control) drags the pedal. */
    class DragFace : public juce::Component
    {
    public:
        DragFace (Impl& owner, std::uint8_t effectId);
        bool hitTest (int x, int y) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        Impl& impl;
        const std::uint8_t effectId;
        float grabX = 0.0f;
    };

    /** The pedal's active light. */
    class Light : public juce::Component
    {
    public:
        explicit Light (preview::Control shown);
        void paint (juce::Graphics&) override;

        const preview::Control control;
        bool lit = false;
    };

    /** The pedal's title: a click opens the slot menu, a drag moves the pedal. */
    class Title : public juce::TextButton
    {
    public:
        Title (Impl& owner, std::uint8_t effectId, const juce::String& caption);
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        Impl& impl;
        const std::uint8_t effectId;
        float grabX = 0.0f;
    };

    Impl (EffectsPage& page, ControlEnvironment& environment);
    ~Impl();

    /** The look the page draws with when the environment has none. */
    static wireframe::QuarmeloLookAndFeel& fallbackLook();
    wireframe::QuarmeloLookAndFeel& look() const;

    //==============================================================================
    // Construction (EffectsPage.cpp)

    void buildRail();
    void aliasRailComponents();
    void darkenMacroCaptions();
    void buildModules();
    void buildDragFaces();
    void buildControls();
    void buildLights();
    void buildTitles();
    void buildNavigation();
    /** Adds the component to its slot's module (or the page), places it in
        that parent's coordinates, stamps both ids and maps the source id. */
    void place (juce::Component&, const char* sourceId, const char* sourceRef, effectsGeometry::Frame, std::int32_t slot);
    void stamp (juce::Component&, const char* sourceId, const char* sourceRef);
    void mapSource (const juce::String& sourceId, juce::Component*);
    template <typename ComponentType>
    ComponentType& own (std::unique_ptr<ComponentType> component)
    {
        auto& kept = *component;
        owned.push_back (std::move (component));
        return kept;
    }

    //==============================================================================
    // Pedal order (EffectsPageReorder.cpp)

    void layoutModules();
    /** Starts the drag at 5 units and moves it after that; false while the
        pedal is not being dragged. */
    bool dragged (std::uint8_t effectId, float grabX, float pageX, float distance);
    /** Ends this pedal's drag and reports; false when no drag of it ran. */
    bool released (std::uint8_t effectId);
    void moveDrag (std::uint8_t effectId, float grabX, float pageX);
    void cancelDrag();
    void showPedalMenu (std::uint8_t effectId, juce::Component* anchor);
    void moveToSlot (std::uint8_t effectId, int position);
    int positionOf (std::uint8_t effectId) const noexcept;
    void reportOrder();

    //==============================================================================
    // Refresh (EffectsPageRefresh.cpp)

    void refresh();
    void passOnRailCallbacks();
    void hideUpperRail();
    void refreshFlux();
    void refreshLights();
    void cancelGestures();

    //==============================================================================
    EffectsPage& page;
    ControlEnvironment& environment;

    juce::Component railClip;
    std::unique_ptr<MainPage> rail;
    std::array<std::unique_ptr<Module>, 5> modules;
    std::array<Title*, 5> titles {};
    std::array<DragFace*, 5> faces {};
    std::vector<std::unique_ptr<Light>> lights;
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<BoundControl*> boundControls;
    /** The bound controls enabled only while the first modulation type is on. */
    std::vector<juce::Component*> fluxControls;
    std::map<preview::Control, juce::Component*> controlMap;
    std::map<juce::String, juce::Component*> sourceMap;
    juce::Component::SafePointer<juce::Component> popupHost;

    preview::Control modType;
    int modTypeChoices = 2;

    Order order { 2, 3, 4, 0, 1 };

    struct Drag
    {
        int effectId = -1;
        int moduleStartX = 0;
        Order savedOrder {};
        bool active = false;
    } drag;
};
} // namespace vornith::ui::r73

#pragma once

#include "UI/Controls/ShownInWindow.h"
#include "UI/Skin/PackageLoader.h"
#include "UI/SkinSurface/SurfacePatches.h"
#include "UI/SkinSurface/ViewSizedKeyboard.h"
#include "UI/SkinSurface/ViewSizedPicture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vornith::skin::native
{
/** Shows one main-page skin package over the live page: the background,
    every rotary at the frame closest to its control's value, patches of
    re-rendered widgets, the foreground and the photographed keyboard.

    Paint only: it takes no clicks (the interaction layer above it does).
    Packages load in the background and are installed on the message thread;
    30 times a second it takes a finished load and polls the control values,
    repainting only the rectangles whose picture changes. Pictures are drawn
    in canvas pixels under one fit transform; painting never draws into a
    package's images. */
class NativeSkinSurface final : public juce::Component, private juce::Timer
{
public:
    // The id is the package's own string: polled for every control 30 times a
    // second, it is passed on without a copy.
    using ValueCallback = std::function<float (const juce::String& controlId, const juce::StringArray& parameterIds)>;

    /** What the owner reads about the loads. */
    struct Status
    {
        bool loading = false;
        bool loaded = false;
        /** The installed package's proof flag; true until one is installed. */
        bool proofOnly = true;
        std::uint64_t requestGeneration = 0;
        /** Patches are accepted only for this generation. */
        std::uint64_t loadedGeneration = 0;
        juce::String packageId;
        /** The latest finished load's failure; empty on success. */
        juce::String error;
        juce::StringArray missingControlIds;
        std::uint64_t controlCount = 0;
        std::uint64_t decodedBytes = 0;
        bool hasKeyboard = false;
    };

    using OverlayPatch = native::OverlayPatch;
    using DisplayPatch = native::DisplayPatch;

    static constexpr int mostOverlayPatches = 512;
    static constexpr int pollsPerSecond = 30;

    explicit NativeSkinSurface (ValueCallback valueCallback);
    ~NativeSkinSurface() override;

    /** Called on the message thread each time a finished load is taken,
        with or without a package. It may destroy the surface. */
    std::function<void()> onLoadCompleted;

    /** Called with every component area the surface asks to repaint after
        a value, patch or note change, before it asks. */
    std::function<void (juce::Rectangle<int>)> onRepaintArea;

    /** Asks for the package of a "skin.json" with this digest; `previous`
        may be reused by the loader. The installed package keeps showing
        until a new one is installed. */
    void loadAsync (const juce::File& manifest, const juce::String& sha256, std::shared_ptr<const Package> previous);

    /** Takes a finished load and polls the control values. */
    void refresh();

    /** Canvas pixels to component pixels: the canvas fitted whole and
        centred; the identity while nothing is installed or the component
        is empty. */
    juce::AffineTransform sourceToView() const;

    /** Repaints the component area showing a canvas rectangle, grown by two
        pixels against resampling spill. */
    void invalidateSource (juce::Rectangle<int> area);

    /** Replace the patch lists; false (the old list kept) for a stale
        generation, while a load is pending, or for any malformed patch. */
    bool setOverlayPatches (std::uint64_t generation, std::vector<OverlayPatch> patches);
    bool setDisplayPatches (std::uint64_t generation, std::vector<DisplayPatch> patches);

    /** Stores the held notes and repaints the keyboard strips that change. */
    void setKeyboardNotes (const KeyboardArt::HeldNotes& notes);

    const Status& status() const noexcept { return loadStatus; }
    const std::shared_ptr<const Package>& installedPackage() const noexcept { return package; }
    const std::vector<float>& controlValues() const noexcept { return values; }

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    ui::ShownInWindow shownInWindow;
    /** Takes the loader's finished load; false when the surface was
        destroyed by onLoadCompleted. */
    bool takeFinishedLoad (bool& installed);
    void install (const PackageLoader::Completion& completion);
    void pollValues (bool justInstalled);
    void repaintArea (juce::Rectangle<int> area);
    void paintControls (juce::Graphics& g) const;
    void paintPatches (juce::Graphics& g) const;

    ValueCallback valueCallback;
    PackageLoader loader;
    std::shared_ptr<const Package> package;
    Status loadStatus;
    std::vector<float> values;
    std::vector<DisplayPatch> displayPatches;
    std::vector<OverlayPatch> overlayPatches;
    KeyboardArt::HeldNotes keyboardNotes {};
    ViewSizedPicture viewBackground;
    ViewSizedPicture viewForeground;
    ViewSizedKeyboard viewKeyboard;

    JUCE_DECLARE_NON_COPYABLE (NativeSkinSurface)
};
} // namespace vornith::skin::native

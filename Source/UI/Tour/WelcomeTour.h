#pragma once

// The welcome tour: a full-window overlay that walks a new user through the
// instrument step by step over pictures of the editor.

#include "UI/Tour/TourFirstRun.h"
#include "UI/Tour/TourFrames.h"
#include "UI/Tour/TourMapping.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui
{
/** Lays a picture of the instrument over the whole editor, darkens all of it
    but the step's highlights and puts a card with a text and three buttons
    (skip, back, and one that advances) over it.

    It starts hidden. The first editor opened after an installation shows it
    by itself (a timer runs the first-run check from 180 ms after
    construction); replay() shows it again from the first step. Both wait
    while the gate `canShow` answers false. */
class WelcomeTour : public juce::Component, public juce::Timer
{
public:
    /** Finds a picture's bytes by resource name (QuarmeloTourImages'
        getNamedResource); null bytes for a picture that is not there. */
    using PictureLookup = const char* (*) (const char* resourceName, int& dataSizeInBytes);

    static constexpr int firstCheckMs = 180;
    static constexpr int gateRetryMs = 500;

    explicit WelcomeTour (tour::FirstRunPlaces places = tour::FirstRunPlaces::standard());
    ~WelcomeTour() override;

    /** The gate: while it answers false the tour does not show itself. */
    std::function<bool()> canShow;

    /** Where the step pictures come from; without a lookup the steps show the
        dark ground with the card and the highlights. */
    void setPictureLookup (PictureLookup lookup);

    /** Shows step n (clamped to the steps there are). */
    void showStep (int n);

    /** Shows the tour from its first step, or, while the gate answers false,
        waits and tries again every half second. */
    void replay();

    int getStep() const { return step; }
    bool isReplayPending() const { return replayPending; }
    const juce::Image& getPicture() const { return picture; }
    const juce::String& getPictureName() const { return pictureName; }
    const tour::TourFirstRun& firstRun() const { return firstRunCheck; }
    tour::TourMapping mapping() const { return tour::TourMapping (getLocalBounds()); }

    juce::Label& sectionLabel() { return section; }
    juce::Label& titleLabel() { return title; }
    juce::Label& bodyLabel() { return body; }
    juce::TextButton& skipButton() { return skip; }
    juce::TextButton& backButton() { return back; }
    juce::TextButton& primaryButton() { return primary; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;

    /** The first-run check and the wait for the gate. */
    void timerCallback() override;

private:
    const tour::Frame& frame() const { return tour::frames[step]; }
    void advance();
    void present();
    void loadPicture (const char* name);
    bool canShowNow() const { return ! canShow || canShow(); }
    bool parentCanShowTour() const;
    void runFirstRunCheck();
    void setFonts (double k);
    void paintHighlights (juce::Graphics& g, const tour::TourMapping& map) const;
    void paintCard (juce::Graphics& g, const tour::TourMapping& map) const;

    juce::Label section, title, body;
    juce::TextButton skip { "Skip tour" }, back { "Back" }, primary { "Next" };

    int step = 0;
    juce::Image picture;
    juce::String pictureName;
    PictureLookup pictureLookup = nullptr;
    bool replayPending = false;
    tour::TourFirstRun firstRunCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WelcomeTour)
};
} // namespace vornith::ui

#pragma once

// The synth page's own small components: output meters, performance wheels,
// the One Note dice, the arpeggiator rate button, the mood button and the
// preset label, each the reusable part of the same kind bound to the page's
// callbacks and arpeggiator state.

#include "UI/Pages/Main/ArpeggiatorRateButton.h"
#include "UI/Pages/Main/MainPageImpl.h"
#include "UI/Pages/Main/OneNoteButtons.h"
#include "UI/Pages/Main/OneNoteDice.h"
#include "UI/Pages/Main/OutputMeter.h"
#include "UI/Pages/Main/PerformanceWheel.h"
#include "UI/Pages/Main/PresetNameLabel.h"

namespace vornith::ui::r73
{
class MainPage::Impl::Meter : public OutputMeter
{
};

/** Reports the user's moves through the page's `onPitchWheel` (the spring
    wheel) or `onModWheel`, when set. */
class MainPage::Impl::Wheel : public PerformanceWheel
{
public:
    Wheel (Impl& owner, bool springLoaded);
};

class MainPage::Impl::DiceButton : public OneNoteDice
{
};

/** Reads the page's arpeggiator state and reports rate gestures and free
    rates through the page's callbacks. */
class MainPageRateLink : public ArpeggiatorRateButton::Owner
{
public:
    explicit MainPageRateLink (MainPage::Impl& owner) : impl (owner) {}

    bool rateLocked() const override;
    bool rateTempoSynced() const override;
    float freeRate() const override;
    void rateGestureStarted() override;
    void rateGestureEnded() override;
    void rateDragged (float hz) override;

private:
    MainPage::Impl& impl;
};

class MainPage::Impl::ArpRateButton : private MainPageRateLink, public ArpeggiatorRateButton
{
public:
    explicit ArpRateButton (Impl& owner);
};

class MainPage::Impl::MoodButton : public MoodStepButton
{
};

class MainPage::Impl::PresetLabel : public PresetNameLabel
{
};
} // namespace vornith::ui::r73

/*
 * Carries the user's moves on the performance wheels and the arpeggiator rate button out to the
 * page's callbacks, and answers the rate button's questions from the arpeggiator state last pushed
 * to the page. A rate drag passes through reportRateGesture, so the owner sees its rate changes
 * between one start and one end.
 */
#include "UI/Pages/Main/MainPagePerformance.h"

namespace vornith::ui::r73
{
MainPage::Impl::Wheel::Wheel (Impl& owner, bool springLoaded)
    : PerformanceWheel (springLoaded, [&owner, springLoaded] (float moved)
                        {
                            // Bound by reference and looked up at each move, so a callback
                            // assigned after the wheel was built is the one that runs.
                            auto& report = springLoaded ? owner.page.onPitchWheel : owner.page.onModWheel;
                            if (report != nullptr)
                                report (moved);
                        })
{
}

//==============================================================================
bool MainPageRateLink::rateLocked() const
{
    return impl.arpeggiator.oneNoteActive;
}

bool MainPageRateLink::rateTempoSynced() const
{
    return impl.arpeggiator.tempoSync;
}

float MainPageRateLink::freeRate() const
{
    return impl.arpeggiator.rateHz;
}

void MainPageRateLink::rateGestureStarted()
{
    impl.reportRateGesture (true);
}

void MainPageRateLink::rateGestureEnded()
{
    impl.reportRateGesture (false);
}

void MainPageRateLink::rateDragged (float hz)
{
    if (impl.page.onArpeggiatorRate != nullptr)
        impl.page.onArpeggiatorRate (hz);
}

// The link is the first base, so it is already constructed when the button receives it as its
// owner.
MainPage::Impl::ArpRateButton::ArpRateButton (Impl& page)
    : MainPageRateLink (page), ArpeggiatorRateButton (static_cast<MainPageRateLink&> (*this))
{
}

//==============================================================================
void MainPage::Impl::reportRateGesture (bool starting)
{
    // One start per press and one end per start: the owner groups the rate
    // changes in between into one edit.
    if (rateDragReported == starting)
        return;
    // Stored before the callback, so a repeated report from inside it stops at the test above.
    rateDragReported = starting;
    if (page.onArpeggiatorRateGesture != nullptr)
        page.onArpeggiatorRateGesture (starting);
}
} // namespace vornith::ui::r73

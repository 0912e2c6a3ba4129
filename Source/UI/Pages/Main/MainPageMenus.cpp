// The synth page's popup menus: glide settings, arpeggiator settings and the
// envelope choices of the FILTER and MOD buttons.

#include "UI/Pages/Main/MainPageImpl.h"

namespace vornith::ui::r73
{
void MainPage::Impl::showContextMenu (juce::Component*, const juce::String&) {}

void MainPage::Impl::showArpeggiatorMenu (const juce::String&, juce::Component*) {}

void MainPage::Impl::envelopeMenu (juce::Component*, bool) {}
} // namespace vornith::ui::r73

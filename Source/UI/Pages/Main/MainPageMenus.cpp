// The synth page's popup menus: glide settings, arpeggiator settings and the
// envelope choices of the FILTER and MOD buttons. What each menu lists and
// what each item asks for are plain data (MainPageMenuItems.h); here they are
// shown and applied to the model, the page and its owner.

#include "UI/Pages/Main/MainPageImpl.h"
#include "UI/Pages/Main/MainPageMenuItems.h"

namespace vornith::ui::r73
{
namespace
{
constexpr float onThreshold = 0.5f;
} // namespace

void MainPage::Impl::openMenu (const MenuEntries& entries, juce::Component* anchor, MenuChoice choice)
{
    auto* menuLook = environment.lookAndFeel != nullptr ? environment.lookAndFeel : &look();
    const auto options = popupOptionsFor (environment, anchor, juce::PopupMenu::Options().withMaximumNumColumns (1));

    // The menu may outlive the page: its choice then does nothing.
    showMenuEntriesAsync (entries, menuLook, options,
                          [alive = juce::Component::SafePointer<MainPage> (&page), choice = std::move (choice)] (int result)
                          {
                              if (alive != nullptr && result != 0)
                                  choice (*alive->impl, result);
                          });
}

//==============================================================================
void MainPage::Impl::showContextMenu (juce::Component* anchor, const juce::String& sourceRef)
{
    const auto oscillator = glideMenuOscillator (sourceRef);
    const GlideMenuState state { oscillator, valueOf ("voice.glide.mode") >= onThreshold,
                                 valueOf ("voice.poly.glide") >= onThreshold, glideBank };

    openMenu (glideMenuEntries (state), anchor,
              [oscillator] (Impl& impl, int result) { impl.applyGlideChoice (oscillator, result); });
}

void MainPage::Impl::applyGlideChoice (int oscillator, int result)
{
    if (! page.isEnabled())
        return;
    cancel();

    const auto outcome = glideMenuOutcome (oscillator, result, valueOf ("voice.glide.mode") >= onThreshold);
    if (outcome.glideMode.has_value())
        editAsOneGesture (environment, controlForId ("voice.glide.mode"), *outcome.glideMode);
    if (outcome.polyGlide.has_value())
        editAsOneGesture (environment, controlForId ("voice.poly.glide"), *outcome.polyGlide);
    if (outcome.glideBank.has_value())
        glideBank = *outcome.glideBank;
    refresh();
}

//==============================================================================
void MainPage::Impl::showArpeggiatorMenu (const juce::String& sourceRef, juce::Component* anchor)
{
    if (page.onArpeggiatorSetting == nullptr)
        return;

    const auto& state = arpeggiator;
    if (const auto toggle = arpeggiatorToggleSetting (sourceRef, state.enabled, state.latch, state.oneNoteActive))
    {
        sendArpeggiatorSetting (*toggle);
        return;
    }
    if (state.oneNoteActive)
        return;

    MenuEntries entries;
    if (sourceRef == "MENU-171")
        entries = arpeggiatorRateMenuEntries (state.tempoSync, state.rateIndex);
    else if (sourceRef == "MENU-170")
        entries = arpeggiatorModeMenuEntries (state.mode);
    else if (sourceRef == "MENU-172")
        entries = arpeggiatorOctaveMenuEntries (state.octaves);
    else
        return;

    openMenu (entries, anchor,
              [sourceRef] (Impl& impl, int result)
              {
                  // One Note may have taken the arpeggiator over while the menu was open.
                  if (impl.arpeggiator.oneNoteActive)
                      return;
                  if (const auto setting = arpeggiatorMenuSetting (sourceRef, result))
                      impl.sendArpeggiatorSetting (*setting);
              });
}

void MainPage::Impl::sendArpeggiatorSetting (const ArpeggiatorSetting& setting)
{
    // The owner pushes the new state back; the page never changes its own.
    if (page.onArpeggiatorSetting != nullptr)
        page.onArpeggiatorSetting (setting.key, setting.value);
}

//==============================================================================
void MainPage::Impl::envelopeMenu (juce::Component* anchor, bool modulation)
{
    openMenu (envelopeMenuEntries (modulation, envelopeBank), anchor,
              [] (Impl& impl, int result)
              {
                  if (const auto bank = envelopeMenuBank (result); bank >= 0)
                      impl.page.selectEnvelopeBank (bank);
              });
}
} // namespace vornith::ui::r73

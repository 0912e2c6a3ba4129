/*
 * Builds the import card and keeps its controls in step with the plan under review. The
 * constructor wires the buttons and starts the first inspection, and the plan that inspection
 * returns is the state the rest works from. Each toggle click runs updateReview, which derives the
 * locks, the labels, the review text and the Import button from the plan and the toggle states.
 * Cancel, Escape and dismiss all end in cancelAction, which sets the flag shared with the running
 * job and drops the plan. The rest is layout and painting.
 */
#include "UI/ContentImport/ContentImportPanel.h"

#include "UI/ContentImport/ContentImportReview.h"
#include "UI/ContentImport/ContentImportTexts.h"
#include "UI/Look/Fonts.h"

namespace vornith::ui
{
namespace
{
constexpr int spinnerHz = 20;
} // namespace

// The cancel flag must exist before the body runs, because inspect sets the current flag before it
// replaces it with a new one.
ContentImportPanel::ContentImportPanel (juce::File package, juce::File presetFolder, ResultCallback onResult,
                                        Library replaceable)
    : packageFile (std::move (package)),
      userFolder (std::move (presetFolder)),
      resultCallback (std::move (onResult)),
      cancelFlag (std::make_shared<std::atomic<bool>> (false)),
      library (std::move (replaceable))
{
    setLookAndFeel (&look);
    setComponentID ("content.import.review");
    setWantsKeyboardFocus (true);

    title.setText ("IMPORT CONTENT", juce::dontSendNotification);
    title.setFont (artworkFont (14.0f, printedFace));
    addAndMakeVisible (title);

    details.setComponentID ("content.import.details");
    details.setReadOnly (true);
    details.setMultiLine (true, true);
    details.setScrollbarsShown (true);
    details.setFont (menuFont (10.0f, false));
    addAndMakeVisible (details);

    // Added hidden, since only startSpinner shows it.
    spinner.setInterceptsMouseClicks (false, false);
    addChildComponent (spinner);

    for (size_t index = 0; index < kindToggles.size(); ++index)
    {
        auto& toggle = kindToggles[index];
        toggle.setButtonText (contentimport::kindNames()[index]);
        toggle.setComponentID ("content.import.type." + juce::String ((int) index));
        // Stays off until a finished inspection enables the kinds the package holds.
        toggle.setEnabled (false);
        toggle.onClick = [this] { updateReview(); };
        addAndMakeVisible (toggle);
    }

    importButton.setComponentID ("content.import.confirm");
    importButton.setEnabled (false);
    importButton.onClick = [this] { install(); };
    addAndMakeVisible (importButton);

    cancelButton.setComponentID ("content.import.cancel");
    cancelButton.onClick = [this] { cancelAction(); };
    addAndMakeVisible (cancelButton);

    oneShotButton.setComponentID ("content.import.audio.oneshot");
    // The answer to the question inspectFinished asks when the library cannot tell what the audio
    // is. It runs the whole inspection again with the kind as hint, and inspect hides both buttons
    // again.
    oneShotButton.onClick = [this] { inspect (state::content::oneShotKind); };
    addChildComponent (oneShotButton);

    wavetableButton.setComponentID ("content.import.audio.wavetable");
    wavetableButton.onClick = [this] { inspect (state::content::wavetableKind); };
    addChildComponent (wavetableButton);

    // Must come last: it already writes to the details, toggles and buttons set up above.
    inspect (0);
}

ContentImportPanel::~ContentImportPanel()
{
    // First of all, so a job still running stops and nothing it posts later
    // is shown.
    cancelFlag->store (true);
    // The look is a member and goes before the Component base does, so it has to be detached
    // first.
    setLookAndFeel (nullptr);
}

void ContentImportPanel::dismiss()
{
    cancelAction();
}

void ContentImportPanel::cancelAction()
{
    // The flag stays set, so nothing the job posts later is shown here. A running installation
    // holds its own share of the plan, so the reset below does not take it away.
    cancelFlag->store (true);
    stopSpinner();
    plan.reset();
    setVisible (false);
}

void ContentImportPanel::startSpinner()
{
    // A repeated inspection can arrive while the spinner still turns; its timer is then left
    // running undisturbed.
    if (! spinner.isTimerRunning())
        spinner.startTimerHz (spinnerHz);
    spinner.setVisible (true);
    spinner.repaint();
}

void ContentImportPanel::stopSpinner()
{
    spinner.stopTimer();
    spinner.setVisible (false);
    spinner.repaint();
}

void ContentImportPanel::showAudioKindQuestion (bool shown)
{
    oneShotButton.setVisible (shown);
    wavetableButton.setVisible (shown);
}

// Changes only whether the toggles can be clicked. Their on or off state stays, which is why
// install can still read selection() after disabling them.
void ContentImportPanel::setTogglesEnabled (bool enabled)
{
    for (auto& toggle : kindToggles)
        toggle.setEnabled (enabled);
}

// Bit n stands for toggle n, so Presets and One-shots on give 1 | 4 = 5. Locked toggles count too,
// as only the on state is read.
unsigned int ContentImportPanel::selection() const
{
    unsigned int mask = 0;
    for (size_t index = 0; index < kindToggles.size(); ++index)
        if (kindToggles[index].getToggleState())
            mask |= 1u << index;
    return mask;
}

// Safe to call again after each change: it sets toggles without notification, so it does not
// trigger itself through onClick.
void ContentImportPanel::updateReview()
{
    if (plan == nullptr)
        return;

    const auto counts = plan->counts (state::content::allKinds);
    // Assets are kept only on behalf of presets, so with Presets off nothing is kept and the locks
    // open. A toggle that was forced on then stays on until the user clears it.
    const auto kept = kindToggles[0].getToggleState() ? contentimport::keptAssets (*plan) : contentimport::KeptAssets {};

    for (size_t index = 0; index < kindToggles.size(); ++index)
    {
        auto& toggle = kindToggles[index];
        const int count = counts[index];
        const int keptCount = kept.keys[index];
        // A kind whose every item a selected preset needs is on and locked.
        if (count > 0 && keptCount == count)
        {
            toggle.setEnabled (true);
            toggle.setToggleState (true, juce::dontSendNotification);
        }
        // With 3 one-shots of which 3 are kept, the toggle is locked on; with 2 kept it stays free
        // and reads "One-shots (3) *". A kind without items is disabled as well.
        toggle.setEnabled (count > 0 && keptCount != count);
        toggle.setButtonText (juce::String (contentimport::kindNames()[index]) + " (" + juce::String (count) + ")"
                              + (keptCount > 0 ? " *" : ""));
    }

    // A kind with kept assets counts as chosen even if its toggle is off: Presets on and One-shots
    // off but partly kept gives 1 | 4 = 5.
    const auto problems = contentimport::blockingProblems (*plan, selection() | kept.kinds);
    details.setText (contentimport::reviewText (*plan, kept, problems), false);
    // showProgress also reads this enabled state, together with the plan, to tell that the review
    // is back.
    importButton.setEnabled (selection() != 0 && problems.isEmpty());
    // Undoes "Retry" after a failed installation. installFinished therefore calls this method
    // first and sets its own label and failure text afterwards.
    importButton.setButtonText ("Import");
}

juce::String ContentImportPanel::progressText (const juce::String& stage, juce::int64 done, juce::int64 total)
{
    return contentimport::progressLine (stage, done, total);
}

juce::String ContentImportPanel::failureText (const juce::String& action, const juce::String& error) const
{
    return contentimport::failureMessage (action, error, packageFile.getFileName(), userFolder.getFullPathName());
}

bool ContentImportPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    cancelAction();
    return true;
}

void ContentImportPanel::resized()
{
    // Each strip is cut from what the previous ones left, so the order of the cuts is the layout
    // and the details get the remainder.
    auto area = getLocalBounds().reduced (20);

    auto header = area.removeFromTop (30);
    spinner.setBounds (header.removeFromRight (30));
    header.removeFromRight (8);
    title.setBounds (header);
    area.removeFromTop (10);

    auto footer = area.removeFromBottom (32);
    cancelButton.setBounds (footer.removeFromRight (100));
    footer.removeFromRight (12);
    importButton.setBounds (footer.removeFromRight (120));
    oneShotButton.setBounds (footer.removeFromLeft (110));
    footer.removeFromLeft (10);
    wavetableButton.setBounds (footer.removeFromLeft (110));
    area.removeFromBottom (12);

    auto toggleRow = area.removeFromTop (34);
    // At the full card width of 700 the area is 660 wide, which gives 165 for each toggle.
    const int toggleWidth = juce::jmax (100, area.getWidth() / 4);
    for (auto& toggle : kindToggles)
        toggle.setBounds (toggleRow.removeFromLeft (toggleWidth));
    area.removeFromTop (8);
    details.setBounds (area);
}

// In a 1000 x 600 parent the card becomes 700 x 490 at (150, 55).
void ContentImportPanel::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (boundsInParent (parent->getWidth(), parent->getHeight()));
}

void ContentImportPanel::paint (juce::Graphics& g)
{
    auto r = getLocalBounds().toFloat().reduced (1.0f);
    // boundsInParent can shrink the card to nothing in a tiny parent; the size must not turn
    // negative after the inset.
    r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));

    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (r.translated (0.0f, 4.452f).expanded (2.968f), 11.872f);
    g.setColour (juce::Colour (0xff121211));
    g.fillRoundedRectangle (r, 10.388f);
    g.setColour (juce::Colour (0xff3c3b3a));
    // The inset is half the stroke width, so the outer edge of the border falls on the edge of the
    // body.
    g.drawRoundedRectangle (r.reduced (0.742f), 10.388f, 1.484f);
}
} // namespace vornith::ui

#pragma once

#include "State/Content/ContentLibrary.h"
#include "UI/Controls/LoadingSpinner.h"
#include "UI/Dialogs/PresetDialogLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace vornith::ui
{
/** The editor's "IMPORT CONTENT" card for one dropped or chosen package file
    or folder. It never reads the package itself: the content library reviews
    it on its worker pool, the card shows the review with one toggle per
    content kind, and Import installs the chosen kinds as one transaction with
    a spinner, live progress, cancel, retry and failure texts.

    Message thread only. The jobs reach the card only through posted messages
    that hold a safe pointer and the cancel flag of the job they belong to:
    once the flag is set (cancel, a newer inspection, destruction) nothing a
    job still reports is shown.

    An installation that finished without error is always reported through
    the result callback, even after Cancel and even when the card has been
    destroyed meanwhile: the content is installed, so its owner must hear of
    it. The callback therefore must not assume the card still exists. */
class ContentImportPanel : public juce::Component
{
public:
    using Plan = state::ContentLibrary::Plan;
    using Result = state::ContentLibrary::Result;
    using CancelTest = state::ContentLibrary::CancelTest;
    using Progress = state::ContentLibrary::Progress;
    using ResultCallback = std::function<void (const Result&)>;
    using CancelFlag = std::shared_ptr<std::atomic<bool>>;

    /** The content library calls the card makes, replaceable so tests can run
        it against a scripted library. Every member is called as the real
        ContentLibrary function of the same name would be: `inspect` and
        `publish` on a worker of `workers()`, and throwing std::exception with
        one sentence for the user. */
    struct Library
    {
        std::function<std::shared_ptr<Plan> (const juce::File& source, const juce::File& userFolder,
                                             unsigned int audioKind, const CancelTest&, const Progress&)>
            inspect;
        std::function<Result (const Plan&, unsigned int kinds, const juce::File& userFolder, const CancelTest&,
                              const Progress&)>
            publish;
        std::function<void (const juce::File& userFolder)> refreshCatalog;
        std::function<juce::ThreadPool&()> workers;

        /** The real ContentLibrary. */
        static Library contentLibrary();
    };

    /** Builds the card and starts inspecting `packageFile` at once.
        `userFolder` is the user preset folder, handed unchanged to every
        library call. */
    ContentImportPanel (juce::File packageFile, juce::File userFolder, ResultCallback onResult,
                        Library library = Library::contentLibrary());
    ~ContentImportPanel() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;

    /** Cancels whatever runs and hides the card; the owner destroys it. */
    void dismiss();

    /** Starts or restarts the review. `audioKindHint` says what unlabelled
        audio is: 0 let the library decide, 4 one-shots, 8 wavetables. */
    void inspect (unsigned int audioKindHint);

    /** Installs the selected kinds of the reviewed plan; nothing without a
        plan or with an empty selection. */
    void install();

    /** Recomputes toggles, review text and Import from the plan. */
    void updateReview();

    /** The kinds whose toggles are on, enabled or not: 1 presets, 2 skins,
        4 one-shots, 8 wavetables. */
    unsigned int selection() const;

    /** The progress callback for a job: callable from any thread, it posts
        each report to the card, which shows it under `title` unless the flag
        is set or the review is showing. */
    Progress progressTo (const juce::String& title, CancelFlag flag);

    /** One progress line: "Checking one-shots: 3 of 10" for counting stages,
        sizes with a percent rounded half to even for byte stages, the stage
        and "…" while the total is unknown. */
    static juce::String progressText (const juce::String& stage, juce::int64 done, juce::int64 total);

    /** The whole failure text for "inspect" or "install" with the library's
        sentence, naming the package file and the content folder. */
    juce::String failureText (const juce::String& action, const juce::String& error) const;

    /** Where the card sits in a parent of that size: at most 700 x 490,
        16 short of a smaller parent on each side, centred. Inline, so the
        test host finds the card in a window without linking the card. */
    static juce::Rectangle<int> boundsInParent (int parentWidth, int parentHeight)
    {
        const int width = juce::jmax (0, juce::jmin (parentWidth, 732) - 32);
        const int height = juce::jmax (0, juce::jmin (parentHeight, 522) - 32);
        return { (parentWidth - width) / 2, (parentHeight - height) / 2, width, height };
    }

private:
    void cancelAction();
    void startSpinner();
    void stopSpinner();
    void showAudioKindQuestion (bool shown);
    void setTogglesEnabled (bool enabled);
    void inspectFinished (std::shared_ptr<Plan>, const juce::String& error);
    void installFinished (bool failed, const juce::String& error, const Result&);
    void showProgress (const juce::String& title, const juce::String& stage, juce::int64 done, juce::int64 total);

    PresetDialogLook look;
    juce::File packageFile;
    juce::File userFolder;
    ResultCallback resultCallback;
    CancelFlag cancelFlag;
    std::shared_ptr<Plan> plan;
    juce::Label title;
    juce::TextEditor details;
    LoadingSpinner spinner;
    std::array<juce::ToggleButton, 4> kindToggles;
    juce::TextButton importButton { "Import" };
    juce::TextButton cancelButton { "Cancel" };
    juce::TextButton oneShotButton { "One-shot" };
    juce::TextButton wavetableButton { "Wavetable" };
    Library library;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentImportPanel)
};
} // namespace vornith::ui

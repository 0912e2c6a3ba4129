// The card's two background jobs, inspection and installation, and the
// messages they post back. A job never touches the card: it carries copies
// of what it needs, and every message it posts checks the card's safe
// pointer and the job's cancel flag on the message thread first.

#include "UI/ContentImport/ContentImportPanel.h"

#include "State/JobFailure.h"
#include "State/ProcessWorkerPools.h"
#include "UI/ContentImport/ContentImportTexts.h"

namespace vornith::ui
{
namespace
{
const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
const juce::String audioKindPrefix = state::ContentLibrary::audioKindRequiredPrefix;

/** How a library call ended; `failed` rather than an empty error text tells
    a failure, so an exception without a sentence is never taken for
    success. */
struct Outcome
{
    bool failed = false;
    juce::String error;
};

/** Nothing may escape a pool job: whatever `call` throws becomes the
    outcome. The library's own sentence is kept as it is; when it has none,
    the card's failure text supplies one. */
template <typename Call>
Outcome runGuarded (const char* job, Call&& call)
{
    try
    {
        state::injectJobFault (job);
        call();
        return {};
    }
    catch (const std::bad_alloc&)
    {
        return { true, state::jobFailureSentence (std::current_exception()) };
    }
    catch (const std::exception& e)
    {
        return { true, juce::String::fromUTF8 (e.what()) };
    }
    catch (...)
    {
        return { true, state::jobFailureSentence (std::current_exception()) };
    }
}

/** The library stops at the card's cancel, or when the last plug-in instance
    goes and every job must end. */
ContentImportPanel::CancelTest cancelledBy (ContentImportPanel::CancelFlag flag)
{
    return [flag] { return flag->load() || state::ProcessWorkers::stopping(); };
}
} // namespace

ContentImportPanel::Library ContentImportPanel::Library::contentLibrary()
{
    Library calls;
    calls.inspect = &state::ContentLibrary::inspect;
    calls.publish = &state::ContentLibrary::publish;
    calls.refreshCatalog = &state::ContentLibrary::refreshCatalog;
    calls.workers = &state::ContentLibrary::workers;
    return calls;
}

ContentImportPanel::Progress ContentImportPanel::progressTo (const juce::String& heading, CancelFlag flag)
{
    return [safe = SafePointer<ContentImportPanel> (this), heading, flag] (const juce::String& stage, juce::int64 done,
                                                                            juce::int64 total)
    {
        if (flag->load())
            return;
        juce::MessageManager::callAsync ([safe, heading, flag, stage, done, total]
        {
            if (auto* panel = safe.getComponent(); panel != nullptr && ! flag->load())
                panel->showProgress (heading, stage, done, total);
        });
    };
}

void ContentImportPanel::showProgress (const juce::String& heading, const juce::String& stage, juce::int64 done,
                                       juce::int64 total)
{
    // A report that arrives after the review is back must not hide it.
    if (plan != nullptr && importButton.isEnabled())
        return;
    details.setText (heading + "\n\n" + progressText (stage, done, total)
                         + "\n\nYou can cancel at any point; nothing is installed until the whole package has been "
                           "verified.",
                     false);
}

void ContentImportPanel::inspect (unsigned int audioKindHint)
{
    cancelFlag->store (true);
    cancelFlag = std::make_shared<std::atomic<bool>> (false);

    startSpinner();
    plan.reset();
    importButton.setEnabled (false);
    showAudioKindQuestion (false);
    setTogglesEnabled (false);

    const auto name = packageFile.getFileName();
    details.setText ("Inspecting " + name + ellipsis
                         + "\n\nChecking contents, bank organization, sound dependencies and file integrity.",
                     false);

    library.workers().addJob (
        [safe = SafePointer<ContentImportPanel> (this), source = packageFile, folder = userFolder, audioKindHint,
         flag = cancelFlag, progress = progressTo ("Inspecting " + name + ellipsis, cancelFlag),
         call = library.inspect]
        {
            std::shared_ptr<Plan> reviewed;
            const auto outcome = runGuarded ("content review", [&]
            {
                reviewed = call (source, folder, audioKindHint, cancelledBy (flag), progress);
            });
            juce::MessageManager::callAsync ([safe, reviewed, outcome, flag]
            {
                if (auto* panel = safe.getComponent(); panel != nullptr && ! flag->load())
                    panel->inspectFinished (outcome.failed ? nullptr : reviewed, outcome.error);
            });
        });
}

void ContentImportPanel::inspectFinished (std::shared_ptr<Plan> reviewed, const juce::String& error)
{
    stopSpinner();

    if (reviewed != nullptr)
    {
        plan = std::move (reviewed);
        const auto counts = plan->counts (state::content::allKinds);
        for (size_t index = 0; index < kindToggles.size(); ++index)
        {
            kindToggles[index].setEnabled (true);
            kindToggles[index].setToggleState (counts[index] > 0, juce::dontSendNotification);
            kindToggles[index].setEnabled (counts[index] > 0);
        }
        updateReview();
        return;
    }

    if (error.startsWith ("AUDIO_KIND_REQUIRED:"))
    {
        details.setText (error.fromFirstOccurrenceOf (audioKindPrefix, false, false), false);
        showAudioKindQuestion (true);
        return;
    }

    details.setText (failureText ("inspect", error), false);
    cancelButton.setButtonText ("Close");
}

void ContentImportPanel::install()
{
    if (plan == nullptr || selection() == 0)
        return;

    importButton.setEnabled (false);
    setTogglesEnabled (false);
    const auto kinds = selection();

    const juce::String heading = "Installing selected content" + ellipsis;
    details.setText (heading + "\n\nYou can cancel before the complete transaction is published.", false);
    startSpinner();

    // The installation goes on under the flag of the inspection that made
    // the plan: cancelling either stops the same job.
    library.workers().addJob (
        [safe = SafePointer<ContentImportPanel> (this), installing = plan, kinds, flag = cancelFlag,
         folder = userFolder, progress = progressTo (heading, cancelFlag), publish = library.publish,
         refresh = library.refreshCatalog, report = resultCallback]
        {
            auto result = std::make_shared<Result>();
            const auto outcome = runGuarded ("content install", [&]
            {
                *result = publish (*installing, kinds, folder, cancelledBy (flag), progress);
            });
            if (! outcome.failed && refresh)
                runGuarded ("catalog refresh", [&] { refresh (folder); });

            juce::MessageManager::callAsync ([safe, result, outcome, flag, report]
            {
                if (auto* panel = safe.getComponent())
                    panel->stopSpinner();

                // Installed content is always reported, even after Cancel and
                // even when this card is gone: the owner must rescan.
                if (! outcome.failed && report)
                    report (*result);

                if (auto* panel = safe.getComponent(); panel != nullptr && ! flag->load())
                    panel->installFinished (outcome.failed, outcome.error, *result);
            });
        });
}

void ContentImportPanel::installFinished (bool failed, const juce::String& error, const Result& result)
{
    cancelButton.setButtonText ("Close");

    if (! failed)
    {
        details.setText (result.message, false);
        plan.reset();
        return;
    }

    updateReview();
    details.setText (failureText ("install", error) + "\n\n" + details.getText(), false);
    importButton.setButtonText ("Retry");
}
} // namespace vornith::ui

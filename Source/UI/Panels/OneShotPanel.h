#pragma once

#include "DSP/OneShot/Sample.h"
#include "Preview/UiModel.h"
#include "UI/Panels/OneShotWaveformEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vornith::ui
{
/** The name of the lane's current sample in the panel's toolbar, drawn as a
    path in the menu font. */
class OneShotSampleName : public juce::Label
{
public:
    OneShotSampleName();
    void paint (juce::Graphics&) override;
};

/** The overlay in which the user picks and edits the one-shot sample of one
    oscillator lane. The browse page lists the one-shot library; the edit page
    holds the waveform markers, root, direction, loop mode and the five
    position sliders. Both share previous/next, hold-to-audition, IMPORT and
    CLEAR.

    The panel never changes the sample itself: every change is a request on
    the model, and what comes back arrives as a new lane preview, which the
    panel polls 15 times a second. A panel is live while its model and the
    selector that opened it exist and the lane plays a one-shot; a detached
    panel is inert for good. */
class OneShotPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Timer,
                     public juce::FileDragAndDropTarget
{
public:
    OneShotPanel (preview::UiModel* model, int lane, juce::Component& owner, bool editPage);
    ~OneShotPanel() override;

    /** Stops the timer, ends a held audition note and lets go of the model
        and the owner, for good. */
    void detach();
    /** Detaches, hides and dismisses an enclosing call-out box. */
    void close();
    /** Scales the 660 x 440 layout down to fit the parent with a margin and
        centres it. */
    void fitToParent();
    void setEditPage (bool edit);
    /** Brings the controls into line with the lane's current preview. */
    void refresh();
    bool isLive() const;

    //==============================================================================
    // Browse page
    void rebuildRows();
    void setCategory (const juce::String& category);
    void showCategories();
    void navigateSample (int delta);
    void selectFactoryEntry (int row);
    juce::PopupMenu categoryMenu() const;
    void applyCategoryChoice (int result);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::String getTooltipForRow (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;

    //==============================================================================
    // Edit page
    void changeSetting (std::size_t index, double value);
    void commitSettings();
    void showRootNotes();
    void showLoopModes();
    juce::PopupMenu rootNoteMenu() const;
    juce::PopupMenu loopModeMenu() const;
    void applyRootNoteChoice (int result);
    void applyLoopModeChoice (int result);

    //==============================================================================
    // Import
    /** Asks the user for files and hands the full paths (possibly none) to
        `done` later on the message thread. The default opens the native
        chooser; tests put their own here. */
    using ImportChooser = std::function<void (std::function<void (const juce::StringArray&)> done)>;
    void setImportChooser (ImportChooser chooser) { importChooser = std::move (chooser); }
    /** Shows a message to the user; the default is the editor's dialog. */
    using MessageSink = std::function<void (const juce::String& title, const juce::String& text)>;
    void setMessageSink (MessageSink sink) { messageSink = std::move (sink); }
    void chooseFile();
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

    // What the panel holds, for its owner and its tests.
    const dsp::oneshot::PlaybackSettings& settings() const noexcept { return playback; }
    bool isPending() const noexcept { return pending; }
    bool isEditPage() const noexcept { return editPage; }
    int auditionNote() const noexcept { return heldNote; }
    int getLane() const noexcept { return lane; }
    const std::shared_ptr<const preview::OneShotPreview>& currentPreview() const noexcept { return current; }
    const juce::StringArray& categories() const noexcept { return categoryNames; }
    const juce::String& category() const noexcept { return categoryFilter; }
    const std::string& selectedKey() const noexcept { return chosenKey; }
    OneShotWaveformEditor& waveformEditor() noexcept { return waveform; }
    juce::Slider& slider (std::size_t index) { return sliders[index]; }
    juce::ListBox& list() noexcept { return sampleList; }
    juce::Rectangle<int> pageArea() const noexcept { return page; }

    static constexpr int designWidth = 660;
    static constexpr int designHeight = 440;
    inline static const juce::String tooManyFilesTitle { "One-Shot samples" };
    inline static const juce::String tooManyFilesText { "Choose up to four samples for round-robin playback." };

private:
    enum ButtonIndex
    {
        browseButton,
        editButton,
        categoryButton,
        previousButton,
        nextButton,
        auditionButton,
        importButton,
        clearButton,
        closeButton,
        rootButton,
        directionButton,
        loopModeButton,
        buttonCount
    };

    void setUpButtons();
    void setUpSliders();
    juce::TextButton& button (ButtonIndex index) { return buttons[(std::size_t) index]; }

    void auditionStateChanged();
    void releaseAudition();
    void clearSample();
    void importChosen (const juce::StringArray& paths);
    dsp::oneshot::PlaybackSettings settingsForRequest() const;
    bool currentHasSample() const noexcept;
    bool keepsAuditionFor (const preview::OneShotPreview* fresh) const noexcept;

    void takeNewPreview (std::shared_ptr<const preview::OneShotPreview> fresh);
    void takeSettingsFromPreview();
    void showSettingsOnSliders();
    void updateSampleName();
    void updatePlaybackMarker();
    void updateEnabling();
    void updateButtonTexts();
    void flipDirection();
    void editorReported (const dsp::oneshot::PlaybackSettings& reported, bool committed);
    void sliderValueChanged (std::size_t index);
    void sliderDragEnded();

    void refreshLibrary();
    void takeLibrary (std::vector<preview::OneShotLibraryEntry> entries);
    void selectRowOfChosenKey();
    void syncSelection();

    void layOutToolbar (juce::Rectangle<int> row);
    void layOutEditPage (juce::Rectangle<int> area);
    void paintSliderCaptions (juce::Graphics&);
    void showAtButton (const juce::PopupMenu& menu, ButtonIndex index, int minimumWidth,
                       std::function<void (OneShotPanel&, int)> handler);

    preview::UiModel* model;
    const int lane;
    juce::Component::SafePointer<juce::Component> owner;
    bool editPage = false;
    bool updatingSliders = false;
    bool selectionGuard = false;
    bool pending = false;
    bool dragAbandoned = false;
    int draggedSlider = -1;
    int heldNote = -1;
    std::uint64_t committedRevision = 0;
    std::vector<preview::OneShotLibraryEntry> library;
    std::vector<std::size_t> rows;
    juce::StringArray categoryNames;
    juce::String categoryFilter;
    std::string chosenKey;
    std::string chosenName;
    std::shared_ptr<const preview::OneShotPreview> current;
    dsp::oneshot::PlaybackSettings playback;
    std::array<juce::TextButton, buttonCount> buttons;
    OneShotSampleName sampleName;
    juce::ListBox sampleList { "One-Shot samples", this };
    OneShotWaveformEditor waveform;
    std::array<juce::Slider, 5> sliders;
    juce::Rectangle<int> page;
    std::unique_ptr<juce::FileChooser> fileChooser;
    int ticks = 0;

    ImportChooser importChooser;
    MessageSink messageSink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneShotPanel)
};
} // namespace vornith::ui

#pragma once

// The synth page's inside, shared by the files that build it (MainPage.cpp,
// MainPageBindings.cpp), refresh it and paint it (MainPageRefresh.cpp,
// MainPagePainting.cpp), open its menus (MainPageMenus.cpp) and draw its own
// performance components (MainPagePerformance.h/.cpp).

#include "UI/Controls/ChoiceSelector.h"
#include "UI/Controls/MacroSourceCaption.h"
#include "UI/Controls/PianoKey.h"
#include "UI/Look/OutlineFill.h"
#include "UI/Look/QuarmeloLookAndFeel.h"
#include "UI/Pages/Main/MainPage.h"
#include "UI/Pages/Main/MainPageGeometry.h"
#include "UI/Pages/Main/MainPageMenuItems.h"
#include "UI/Panels/EnvelopeGraph.h"
#include "UI/Panels/LfoGraph.h"
#include "UI/Panels/OscillatorPreview.h"
#include "UI/Panels/OutputScopeView.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vornith::ui::r73
{
struct MainPage::Impl
{
    // The page's own components (MainPagePerformance.h).
    class Meter;
    class Wheel;
    class DiceButton;
    class ArpRateButton;
    class MoodButton;
    class PresetLabel;

    /** One place on the page that shows one of a row's controls: slot k edits
        control k of the row; a source or wavetable-position row has one more
        slot, its one-shot selector. */
    struct Binding
    {
        const geometry::ControlRow* row = nullptr;
        std::vector<std::unique_ptr<juce::Component>> slots;
        int selected = -1; ///< -1 until the first refresh
        /** The selected slot as a control that follows the model, or null. */
        BoundControl* selectedBound = nullptr;
    };

    Impl (MainPage& page, ControlEnvironment& environment);
    ~Impl();

    /** The look every page shares when the environment has none. */
    static wireframe::QuarmeloLookAndFeel& look();

    //==============================================================================
    // Construction (MainPage.cpp, MainPageBindings.cpp)

    /** Bounds from the frame, the two id properties, and the element code's list. */
    void stamp (juce::Component&, const char* sourceId, const char* sourceRef, geometry::Frame);
    /** `stamp`, the source node map (a first entry stays) and added visible. */
    void place (juce::Component&, const geometry::Node&);
    /** A text button for a row: "r73.main.<code>", palette colours, stamped,
        registered and added visible. The caller passes it to `own`. */
    std::unique_ptr<juce::TextButton> makeButton (const geometry::Node&, const juce::String& text);
    template <typename ComponentType>
    ComponentType& own (std::unique_ptr<ComponentType> component)
    {
        auto& kept = *component;
        owned.push_back (std::move (component));
        return kept;
    }
    /** Gives an oscillator type menu the one-shot file drop. */
    void configureSourceDrop (ChoiceSelector&, const geometry::ControlRow&);

    void buildBindings();
    void buildBinding (const geometry::ControlRow& row);
    /** The widget of slot `slot` of a row: a control widget below `count`, the
        one-shot selector at `count`. */
    std::unique_ptr<juce::Component> makeSlotWidget (const geometry::ControlRow& row, int slot);
    static juce::String textOfLabel (const geometry::ControlRow& row);
    /** Stamps, maps and adds a fresh slot widget hidden. */
    void adoptSlotWidget (const geometry::ControlRow& row, int slot, juce::Component& widget);
    void buildNavigation();
    void addSpecial (const geometry::Node&);
    void buildHeaderAndDice();
    void buildGlideBankButtons();
    void buildKeys();
    void buildMacroCaptions();
    void wireLfoGraph();
    void keyChanged (std::uint8_t note, bool down);
    void oneNoteButtonClicked (juce::TextButton& button, const juce::String& action);

    /** The one-shot file button of an oscillator, searched in the bindings. */
    juce::Component* oneShotFileButtonOf (int oscillator) const;

    //==============================================================================
    // Refresh and state (MainPageRefresh.cpp, MainPageBindings.cpp)

    /** The slot a binding shows now by its bank rule. */
    int selection (const Binding&) const;
    void refresh();
    void refreshBindings();
    void refreshBinding (Binding&);
    /** Replaces the widget of the slot being left by a fresh hidden one. */
    void replaceSlotWidget (Binding&, int slot);
    void refreshPreviews();
    void refreshKeys();
    void refreshArpeggiator();
    void showArpeggiatorRate (juce::TextButton& rate);
    /** The arpeggiator button of an element code, or null. */
    juce::TextButton* arpeggiatorButton (const char* code) const;
    void refreshBankButtons();
    void refreshEnvelopeButtons();
    void refreshLfoShapeButton();
    /** Enables the components whose callbacks the owner has set. */
    void enableWhatIsWired();
    /** Tells the owner a free-rate press started (true) or ended (false),
        once each (MainPagePerformance.cpp). */
    void reportRateGesture (bool starting);
    void layoutMacroCaptions();
    void cancel();
    void releaseHeldNotes();

    /** The stored value of a control by id, clamped to 0..1; 0 without a model. */
    float valueOf (const char* id) const;

    //==============================================================================
    // Menus (MainPageMenus.cpp)

    void showContextMenu (juce::Component* anchor, const juce::String& sourceRef);
    void showArpeggiatorMenu (const juce::String& sourceRef, juce::Component* anchor);
    void envelopeMenu (juce::Component* anchor, bool modulation);

    /** What a page menu does with a chosen item, given the page's inside. */
    using MenuChoice = std::function<void (Impl&, int)>;
    /** Shows a page menu at the anchor; the choice runs only while the page
        still exists, and never for a dismissed menu. */
    void openMenu (const MenuEntries& entries, juce::Component* anchor, MenuChoice choice);
    /** A glide menu item chosen for oscillator 0..2 or the voice (-1). */
    void applyGlideChoice (int oscillator, int result);
    void sendArpeggiatorSetting (const ArpeggiatorSetting& setting);

    //==============================================================================
    // Painting (MainPagePainting.cpp)

    /** The paint table's fixed shapes, row by row, as outlines that keep
        their scan conversion from one paint to the next: each panel's or
        caption's fill and each panel's edge, the edges stroked for the
        device pixel scale `edgePixelScale`. */
    struct TableOutlines
    {
        std::vector<OutlineFill> fills;
        std::vector<OutlineFill> edges;
        float edgePixelScale = 0.0f;
    };

    /** The table's outlines, made the first time and their edges made again
        when the pixel scale changes. */
    const TableOutlines& tableOutlinesAt (float pixelScale);

    //==============================================================================
    MainPage& page;
    ControlEnvironment& environment;

    std::vector<Binding> bindings;
    std::array<std::unique_ptr<ui044::MacroSourceCaption>, 4> macroCaptions;

    std::map<preview::Control, juce::Component*> controlMap;
    /** Hashes a name's UTF-8 bytes a word at a time; juce::String::hash
        decodes it character by character, which showed in every tick. */
    struct NameHash
    {
        std::size_t operator() (const juce::String& name) const noexcept
        {
            return std::hash<std::string_view> {} (std::string_view (name.toRawUTF8()));
        }
    };

    // Looked up by name for projected widgets on every tick of a skin
    // session and every poll of its surface; nothing needs them in order.
    std::unordered_map<juce::String, juce::Component*, NameHash> sourceNodes;
    std::unordered_map<juce::String, std::vector<juce::Component::SafePointer<juce::Component>>, NameHash> sourceRefs;
    std::vector<std::unique_ptr<juce::Component>> owned;

    /** Per MIDI note, the model that got the note-on from a page key. */
    std::array<preview::UiModel*, 128> noteModels {};
    std::vector<std::unique_ptr<PianoKey>> keys;
    std::vector<std::pair<geometry::Frame, std::unique_ptr<ui044::OscillatorPreview>>> previews;

    std::array<juce::TextButton, 3> glideBankButtons;
    std::array<juce::TextButton*, 3> lfoBankButtons {};
    int glideBank = 0;

    ArpeggiatorState arpeggiator;
    /** What the arpeggiator buttons show now; empty before the first refresh. */
    struct ShownArpeggiator
    {
        ArpeggiatorState state;
        bool wired = false;

        bool operator== (const ShownArpeggiator& other) const;
    };
    std::optional<ShownArpeggiator> shownArpeggiator;
    bool rateDragReported = false;
    std::map<juce::String, juce::TextButton*> arpeggiatorButtons;

    bool oneNoteEditAvailable = false;
    juce::TextButton* oneNoteEditButton = nullptr;

    ui044::EnvelopeGraph envelopeGraph;
    ui044::LfoGraph lfoGraph;
    ui044::OutputScopeView outputScope;
    std::uint64_t scopeFrameCounter = 0;

    std::unique_ptr<Meter> leftMeter;
    std::unique_ptr<Meter> rightMeter;
    std::unique_ptr<Wheel> pitchWheel;
    std::unique_ptr<Wheel> modWheel;
    std::unique_ptr<PresetLabel> presetLabel;
    juce::TextButton oneNoteHeader;
    std::unique_ptr<DiceButton> dice;

    MoodButton* moodButton = nullptr;
    std::vector<juce::TextButton*> oneNoteButtons;
    juce::TextButton* ampButton = nullptr;
    juce::TextButton* filterButton = nullptr;
    juce::TextButton* modButton = nullptr;
    juce::TextButton* lfoShapeButton = nullptr;
    /** What the LFO shape button's text says: CUSTOM, or the shape's name. */
    struct LfoShapeCaption
    {
        bool editable = false;
        std::string choiceName;

        bool operator== (const LfoShapeCaption&) const = default;
    };
    std::optional<LfoShapeCaption> shownLfoShape;
    /** What the One Note header and mood button were last built from. */
    struct OneNoteShown
    {
        bool enabled = false;
        juce::String mood;
        juce::String key;

        bool operator== (const OneNoteShown&) const = default;
    };
    std::optional<OneNoteShown> shownOneNote;
    std::vector<juce::TextButton*> presetButtons;

    int envelopeBank = 0;
    int lfoBank = 0;
    double previewSampleRate = 48000.0;
    TableOutlines tableOutlines;
};
} // namespace vornith::ui::r73

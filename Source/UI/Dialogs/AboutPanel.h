#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vornith::ui
{
/** The About overlay: it covers the whole editor, dims it and shows a small
    card with the product name, the maker, the version and a developer credit
    with a link. A child of the editor, built hidden; Escape, a click on the
    dimmed area or the close button hide it again. */
class AboutPanel : public juce::Component
{
public:
    /** Where the card and its parts go in a panel of W x H. */
    struct Layout
    {
        float scale = 1.0f;
        juce::Rectangle<int> card;
        juce::Rectangle<int> closeButton;
        juce::Rectangle<int> creditPrefix; ///< the credit line's origin and the prefix's size
        juce::Rectangle<int> link;
    };

    /** The card shrinks with the panel, down to 0.35 of its design size, and
        always leaves 12 pixels around it. */
    static Layout layoutFor (int width, int height);

    explicit AboutPanel (const juce::String& version);
    ~AboutPanel() override;

    /** Covers the parent, shows itself in front and, when on screen, puts the
        keyboard focus on the close button. */
    void open();

    /** Opens a web address; the default starts the desktop's browser with
        the address as its one argument, no shell in between. */
    std::function<bool (const juce::String& url)> openUrl;
    /** Runs after the panel has hidden itself. */
    std::function<void()> onClose;

    const juce::String& getVersionLine() const noexcept { return versionLine; }
    const Layout& getLayout() const noexcept { return placed; }

    inline static const juce::String prefixText { "plugin development + DSP by " };
    // The credit line of the instrument's developer; the address is a
    // placeholder until the product has a page of its own.
    inline static const juce::String creditName { "the QUARMELO team" };
    inline static const juce::String creditAddress { "https://example.com/quarmelo" };

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void parentSizeChanged() override;

    /** The cross that hides the panel. */
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** The developer's name, underlined, opening the credit's address. */
    class LinkButton : public juce::Button
    {
    public:
        LinkButton();
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    CloseButton& getCloseButton() noexcept { return closeButton; }
    LinkButton& getLinkButton() noexcept { return linkButton; }

private:
    void dismiss();
    void coverParent();
    juce::Font creditFont() const;

    juce::String versionLine;
    Layout placed;
    CloseButton closeButton;
    LinkButton linkButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace vornith::ui

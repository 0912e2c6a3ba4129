#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vornith::ui044
{
/** The file dialog the LFO shape files are chosen in. The product uses the
    system's native dialog; tests put a fake in its place and complete it
    with the file they choose. */
class ShapeFileChooser
{
public:
    struct Request
    {
        bool save = false;       ///< save mode with an overwrite warning; else open mode
        juce::String title;      ///< "Save LFO shape" or "Load LFO shape"
        juce::String patterns;   ///< "*.quarmelo-lfo"
    };

    /** Receives the chosen file; a default `juce::File` when cancelled. */
    using Completion = std::function<void (const juce::File&)>;

    virtual ~ShapeFileChooser() = default;

    /** Shows the dialog and returns at once; `completion` runs on the message
        thread when the dialog ends, unless the chooser has been destroyed. */
    virtual void launch (const Request& request, Completion completion) = 0;
};

/** The system's dialog through `juce::FileChooser`: no initial location, files
    only. It keeps one chooser, replaced by the next launch. */
std::unique_ptr<ShapeFileChooser> makeNativeShapeFileChooser();
} // namespace vornith::ui044

#pragma once

// Shapes and folders the shape-file tests share.

#include "DSP/Modulation/EditableShape.h"
#include "UI/Panels/ShapeFileChooser.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

namespace quarmelo::test
{
/** A shape using every field, with values that need all 17 decimals of a
    double to come back as the same floats. */
inline vornith::dsp::mod::EditableShape awkwardShape()
{
    using vornith::dsp::mod::EditableShape;
    EditableShape shape;
    shape.count = 5;
    shape.points[0] = { 0.0f, -0.333333343f, 0.7f, 1 };
    shape.points[1] = { 0.1f, 0.123456791f, -0.99999994f, 0 };
    shape.points[2] = { 0.100001f, 1.0f, 0.0f, 1 };
    shape.points[3] = { 0.999998f, -1.0f, 1.0f, 0 };
    shape.points[4] = { 1.0f, 0.000445160229f, 0.0f, 0 };
    shape.timeGrid = 64;
    shape.valueGrid = 48;
    shape.baseline = EditableShape::square;
    shape.baselineMode = 3;
    shape.baselineLevel = -0.123456789f;
    shape.baselineWidth = 0.49f;
    return vornith::dsp::mod::sanitizeShape (shape);
}

/** A folder of the test's own in the home folder, which the test main points
    into a folder this process owns; removed at the end. */
class ScratchFolder
{
public:
    ScratchFolder()
        : folder (juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                      .getNonexistentChildFile ("lfo-shape-files", {}, false))
    {
        folder.createDirectory();
    }
    ~ScratchFolder() { folder.deleteRecursively(); }

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

/** What the fake dialog was asked, and its answer still to give; outlives
    the chooser, as a native dialog's answer can. */
struct ChooserLog
{
    std::vector<vornith::ui044::ShapeFileChooser::Request> requests;
    vornith::ui044::ShapeFileChooser::Completion pending;

    void answer (const juce::File& chosen)
    {
        auto completion = std::exchange (pending, nullptr);
        ASSERT_TRUE (completion != nullptr) << "no dialog is waiting";
        completion (chosen);
    }
};

/** A dialog that records what it is asked and answers when the test says. */
class FakeChooser final : public vornith::ui044::ShapeFileChooser
{
public:
    explicit FakeChooser (std::shared_ptr<ChooserLog> l) : log (std::move (l)) {}

    void launch (const Request& request, Completion completion) override
    {
        log->requests.push_back (request);
        log->pending = std::move (completion);
    }

private:
    std::shared_ptr<ChooserLog> log;
};
} // namespace quarmelo::test

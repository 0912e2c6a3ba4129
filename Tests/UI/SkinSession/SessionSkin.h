#pragma once

#include "SkinPackageFixture.h"

#include "UI/Pages/Main/MainPageGeometry.h"

namespace quarmelo::test
{
/** Skins of the synth page drawn at half its design size, and projections
    recorded from the page's own rows for them. */
namespace sessionskin
{
inline constexpr int canvasWidth = vornith::ui::r73::geometry::pageWidth / 2;
inline constexpr int canvasHeight = vornith::ui::r73::geometry::pageHeight / 2;

/** The page's control row of an element ref; throws when there is none. */
const vornith::ui::r73::geometry::ControlRow& row (const char* ref);

/** A control recorded at `frame` whose picture quad is the frame scaled. */
juce::var scaledControl (const juce::String& sourceId, const juce::String& ref, juce::Rectangle<double> frame,
                         double scale = 0.5);

/** A row's control as the half-size picture shows it. */
juce::var controlOf (const vornith::ui::r73::geometry::ControlRow& control);

/** A projection over the whole half-size picture: the oscillator 1 mode tab,
    its unison knob and `extra`. */
juce::var projection (juce::Array<juce::var> extra = {});
} // namespace sessionskin

/** A half-size skin written at test time; `proof` marks it a production proof. */
struct HalfSizeSkin
{
    explicit HalfSizeSkin (bool proof = false, std::uint32_t seed = 1);

    SkinPackageFixture fixture;
};
} // namespace quarmelo::test

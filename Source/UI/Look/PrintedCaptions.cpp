/*
 * Turns a caption into the text, font and letter spacing it is printed with. printedCaptionFor
 * shortens the caption first and makes its later choices on the shortened text, so a section name
 * has to be listed in its printed form.
 */
#include "UI/Look/PrintedCaptions.h"

#include "UI/Look/Fonts.h"

namespace vornith::wireframe
{
namespace
{
struct Abbreviation
{
    const char* caption;
    const char* printed;
};

constexpr Abbreviation abbreviations[] {
    { "FEEDBACK", "FDBK" }, { "RESONANCE", "RESO" }, { "PREDELAY", "P.DLY" }, { "MACRO 1", "M1" },
    { "MACRO 2", "M2" },    { "MACRO 3", "M3" },     { "MACRO 4", "M4" },
};

constexpr const char* sectionNames[] { "VOICE", "ENVELOPES", "LFO", "MASTER", "OUTPUT", "SAT", "LOFI", "MOD", "DELAY", "REVERB" };

constexpr float sectionCapHeight = 11.5f;
constexpr float captionCapHeight = 9.29f;
constexpr float brandCapHeight = 16.0f;
constexpr float captionTracking = 1.08f;
} // namespace

juce::String abbreviatedCaption (const juce::String& caption)
{
    for (const auto& entry : abbreviations)
        if (caption == entry.caption)
            return entry.printed;

    return caption;
}

bool isSectionCaption (const juce::String& caption)
{
    // The space belongs to each prefix: "OSC 1" matches, a bare "OSC" does not.
    if (caption.startsWith ("OSC ") || caption.startsWith ("FILTER "))
        return true;

    for (const auto* name : sectionNames)
        if (caption == name)
            return true;

    return false;
}

PrintedCaption printedCaptionFor (const juce::String& caption, float size)
{
    const auto text = abbreviatedCaption (caption);

    if (text == "QUARMELO")
        return { text, ui::artworkFont (brandCapHeight, ui::brandFace), 1.0f, true };

    // The requested size only picks between two fixed heights: "FILTER 2" gets 11.5 when asked for
    // at 10 and 9.29 at 9, and the font is never scaled to the size itself.
    const float capHeight = size >= 10.0f && isSectionCaption (text) ? sectionCapHeight : captionCapHeight;
    return { text, ui::artworkFont (capHeight, ui::printedFace), captionTracking, false };
}
} // namespace vornith::wireframe

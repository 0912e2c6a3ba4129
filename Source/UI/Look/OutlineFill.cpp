#include "UI/Look/OutlineFill.h"

#include <memory>
#include <vector>

namespace vornith::ui
{
namespace
{
// The font is two units high and the glyph drawn at half scale, so that the
// glyph's transform is not a bare translation (which would send it through
// the renderer's cache of font glyphs) and the transform the face is given is
// exactly the device transform fillPath uses: 2 x 0.5 is 1 with no rounding.
constexpr float fontHeight = 2.0f;
const juce::AffineTransform glyphPlacement = juce::AffineTransform::scale (1.0f / fontHeight);
} // namespace

class OutlineFill::OneGlyphFace final : public juce::Typeface
{
public:
    explicit OneGlyphFace (juce::Path pathToFill)
        : juce::Typeface ("Outline fill", "Regular"), outline (std::move (pathToFill))
    {
    }

    const juce::Path& getOutline() const noexcept { return outline; }

    /** Starts a fill under a clip, given in the context's own units. */
    void beginFill (juce::Rectangle<int> clip)
    {
        clipInUserSpace = clip;
        handedOver = false;
    }

    /** Whether the renderer took the table, i.e. the outline has been filled. */
    bool endFill() const noexcept { return handedOver; }

    juce::EdgeTable* getEdgeTableForGlyph (int, const juce::AffineTransform& deviceTransform, float) override
    {
        if (! liesWellInsideClip (deviceTransform))
            return nullptr;

        handedOver = true;
        return new juce::EdgeTable (tableFor (deviceTransform));
    }

    bool getOutlineForGlyph (int, juce::Path& result) override
    {
        result = outline;
        return true;
    }

    float getAscent() const override { return 0.0f; }
    float getDescent() const override { return 0.0f; }
    float getHeightToPointsFactor() const override { return 1.0f; }
    float getStringWidth (const juce::String&) override { return 0.0f; }
    void getGlyphPositions (const juce::String&, juce::Array<int>&, juce::Array<float>&) override {}

private:
    /** Whether no edge of the outline reaches the clip's border, where
        fillPath would have moved it: the transform only scales (up or down)
        and shifts, and the outline's device bounds, a pixel wider all round,
        lie inside the clip drawn two units in (the clip in the context's
        units is rounded outwards, so that is within the device clip). */
    bool liesWellInsideClip (const juce::AffineTransform& t) const
    {
        if (t.mat01 != 0.0f || t.mat10 != 0.0f || ! (t.mat00 > 0.0f) || ! (t.mat11 > 0.0f))
            return false;

        const auto clip = clipInUserSpace.toFloat().reduced (2.0f).transformedBy (t);
        return clip.contains (outline.getBoundsTransformed (t).expanded (1.0f));
    }

    /** The table for a device transform: a kept one, else one built as
        fillPath builds it and kept in place of the one made longest ago. */
    const juce::EdgeTable& tableFor (const juce::AffineTransform& deviceTransform)
    {
        for (const auto& kept : tables)
            if (kept.transform == deviceTransform)
                return *kept.table;

        KeptTable fresh { deviceTransform, std::make_unique<juce::EdgeTable> (
            outline.getBoundsTransformed (deviceTransform).getSmallestIntegerContainer().expanded (1, 0), outline,
            deviceTransform) };
        fresh.table->optimiseTable();

        if (tables.size() < maximumTables)
        {
            tables.push_back (std::move (fresh));
            return *tables.back().table;
        }

        auto& replaced = tables[nextToReplace];
        nextToReplace = (nextToReplace + 1) % maximumTables;
        replaced = std::move (fresh);
        return *replaced.table;
    }

    struct KeptTable
    {
        juce::AffineTransform transform;
        std::unique_ptr<juce::EdgeTable> table;
    };

    // The same outline may be filled in several places of a page (a caption
    // repeated on each of three oscillators shares one outline), each under
    // its own transform.
    static constexpr size_t maximumTables = 8;

    juce::Path outline;
    juce::Rectangle<int> clipInUserSpace;
    bool handedOver = false;
    std::vector<KeptTable> tables;
    size_t nextToReplace = 0;
};

OutlineFill::OutlineFill (juce::Path outline)
    : face (new OneGlyphFace (std::move (outline))), font (face)
{
    font.setHeight (fontHeight);
}

OutlineFill::OneGlyphFace& OutlineFill::getFace() const noexcept
{
    return static_cast<OneGlyphFace&> (*face);
}

const juce::Path& OutlineFill::getPath() const noexcept
{
    return getFace().getOutline();
}

void OutlineFill::fill (juce::Graphics& g) const
{
    auto& context = g.getInternalContext();
    const auto& path = getPath();

    if (dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) == nullptr || path.isEmpty()
        || context.isClipEmpty())
    {
        g.fillPath (path);
        return;
    }

    getFace().beginFill (context.getClipBounds());
    const auto contextFont = context.getFont();
    context.setFont (font);
    context.drawGlyph (0, glyphPlacement);
    context.setFont (contextFont);

    if (! getFace().endFill())
        g.fillPath (path);
}
} // namespace vornith::ui

// The fit of the picture into the layer, the mapping of one control onto its
// live widget, and the hit test that finds the widget drawn on top under a
// point of the picture. Nothing is cached: every query resolves the widgets
// afresh, so the layer follows widgets that move, resize, hide or disable.

#include "UI/SkinInteraction/ProjectedInteractionState.h"

#include <algorithm>
#include <cmath>

namespace vornith::skin::r27
{
namespace
{
using Impl = ProjectedInteraction::Impl;

// Corners get this tiny size because getUnion ignores empty rectangles, so bare points would drop
// out of the anchor.
constexpr float anchorPointSize = 0.0001f;
// A frame 120.005 wide still matches a region 120 wide; one of 120.02 does not.
constexpr double frameSizeTolerance = 0.01;

/** The crop scaled to fit the layer, keeping its aspect ratio, centred. */
struct Fit
{
    double scale = 0.0, offsetX = 0.0, offsetY = 0.0;
};

Fit fitOf (const juce::Component& layer, const Impl::Crop& crop)
{
    const auto width = (double) layer.getWidth();
    const auto height = (double) layer.getHeight();
    // The smaller ratio wins so the whole crop stays in view: a 400 x 200 crop in a 600 x 400
    // layer gives 1.5 and 2, so the scale is 1.5 with 50 left free above and below.
    const auto scale = std::min (width / crop.width, height / crop.height);
    return { scale, (width - crop.width * scale) / 2.0, (height - crop.height * scale) / 2.0 };
}

// A missing or hidden component fails under each rule. A file drop may land on a paint-only
// control, hover accepts a disabled one, and the pointer needs a control that is enabled and not
// paint-only.
bool accepts (const ProjectedInteraction::Target& target, Impl::Rules rules)
{
    auto* component = target.component.getComponent();

    if (component == nullptr || ! target.visible)
        return false;

    switch (rules)
    {
        case Impl::Rules::fileDrop: return target.enabled && dynamic_cast<juce::FileDragAndDropTarget*> (component) != nullptr;
        case Impl::Rules::hover: return ! target.paintOnly;
        case Impl::Rules::pointer: break;
    }

    return target.enabled && ! target.paintOnly;
}

/** The plane whose native frame has the widget's current size; a control
    with a single plane always uses it. */
const Impl::Plane* planeForSize (const Impl::Entry& entry, juce::Rectangle<int> region)
{
    if (entry.planes.size() == 1)
        return &entry.planes.front();

    for (const auto& plane : entry.planes)
        if (std::abs (plane.frame.width - region.getWidth()) < frameSizeTolerance
            && std::abs (plane.frame.height - region.getHeight()) < frameSizeTolerance)
            return &plane;

    // With several planes and no matching size the control is not mapped at all, so it takes no
    // input until its size fits a plane again.
    return nullptr;
}

// Reads the affine map off three points: the image of the origin is the translation, and the
// images of the two unit points less that are the columns. An unscaled widget at root (100, 0)
// maps root (130, 10) to (30, 10).
juce::AffineTransform rootToWidget (const juce::Component& widget, const juce::Component& root)
{
    const auto t = widget.getLocalPoint (&root, juce::Point<float> (0.0f, 0.0f));
    const auto p1 = widget.getLocalPoint (&root, juce::Point<float> (1.0f, 0.0f));
    const auto p2 = widget.getLocalPoint (&root, juce::Point<float> (0.0f, 1.0f));
    return { p1.x - t.x, p2.x - t.x, t.x, p1.y - t.y, p2.y - t.y, t.y };
}

bool liesIn (juce::Point<float> point, juce::Rectangle<int> area)
{
    return point.x >= (float) area.getX() && point.x < (float) area.getRight()
        && point.y >= (float) area.getY() && point.y < (float) area.getBottom();
}
} // namespace

std::optional<juce::Point<float>> Impl::nativeToView (const Plane& plane, juce::Point<double> rootPoint) const
{
    const auto fit = fitOf (layer, crop);

    // Written as a negated comparison so that NaN is refused along with zero, which a layer
    // without width or height gives.
    if (! (fit.scale > 0.0))
        return {};

    const auto picture = plane.nativeToPicture (rootPoint);

    if (! picture)
        return {};

    const juce::Point<float> drawn ((float) ((picture->x - crop.x) * fit.scale + fit.offsetX),
                                    (float) ((picture->y - crop.y) * fit.scale + fit.offsetY));

    // A minute crop scales a picture point past the float range; an infinite
    // anchor would place popups and screen areas nowhere.
    if (! std::isfinite (drawn.x) || ! std::isfinite (drawn.y))
        return {};

    return drawn;
}

// The inverse of nativeToView. With scale 1.5, offset (0, 50) and crop origin (10, 20), layer
// point (150, 125) is picture point (110, 70), which the plane then takes to the root.
std::optional<juce::Point<double>> Impl::viewToNative (const Plane& plane, juce::Point<float> layerPoint) const
{
    const auto fit = fitOf (layer, crop);

    if (! (fit.scale > 0.0))
        return {};

    return plane.pictureToNative ({ (layerPoint.x - fit.offsetX) / fit.scale + crop.x,
                                    (layerPoint.y - fit.offsetY) / fit.scale + crop.y });
}

std::optional<Impl::Mapping> Impl::mapping (const juce::String& sourceId, Rules rules) const
{
    if (host == nullptr || ! routing.resolve)
        return {};

    for (const auto& entry : entries)
        if (entry.sourceId == sourceId)
            return mappingOf (entry, rules);

    return {};
}

// Resolves the live widget, picks the plane for its present size and works out where the control
// is drawn. Empty as soon as one of these steps fails.
std::optional<Impl::Mapping> Impl::mappingOf (const Entry& entry, Rules rules) const
{
    auto* root = host.getComponent();

    if (root == nullptr || ! routing.resolve)
        return {};

    auto target = routing.resolve (entry.sourceId);

    if (! accepts (target, rules))
        return {};

    const auto* plane = planeForSize (entry, target.region);

    if (plane == nullptr)
        return {};

    auto& widget = *target.component.getComponent();
    const auto region = target.region.toFloat();
    std::optional<juce::Rectangle<float>> anchor;

    // The anchor is the upright box around all four drawn corners, since a plane need not keep the
    // region upright. One corner that cannot be drawn rejects the whole mapping.
    for (const auto corner : { region.getTopLeft(), region.getTopRight(), region.getBottomRight(), region.getBottomLeft() })
    {
        const auto drawn = nativeToView (*plane, root->getLocalPoint (&widget, corner).toDouble());

        if (! drawn)
            return {};

        const juce::Rectangle<float> spot (drawn->x, drawn->y, anchorPointSize, anchorPointSize);
        anchor = anchor ? anchor->getUnion (spot) : spot;
    }

    const auto transform = rootToWidget (widget, *root);
    return Mapping { Hit { entry.sourceId, std::move (target), {}, *anchor }, *plane, transform };
}

// Tries each entry with its own plane, because the same layer point can mean different root points
// for different controls, and keeps the one whose widget is in front.
ProjectedInteraction::Hit Impl::hit (juce::Point<float> layerPoint, Rules rules) const
{
    Hit best;
    std::vector<int> bestPath;

    if (host == nullptr || ! layer.isEnabled() || ! liesIn (layerPoint, layer.getLocalBounds()))
        return best;

    for (const auto& entry : entries)
    {
        const auto mapped = mappingOf (entry, rules);

        if (! mapped)
            continue;

        const auto rootPoint = viewToNative (mapped->plane, layerPoint);

        if (! rootPoint)
            continue;

        const auto local = rootPoint->toFloat().transformedBy (mapped->transform);
        auto& widget = *mapped->hit.target.component.getComponent();

        if (! liesIn (local, mapped->hit.target.region))
            continue;

        // The widget's own hitTest lets the pointer pass through its transparent parts; a file
        // drop needs just the region.
        if (rules != Rules::fileDrop && ! widget.hitTest (juce::roundToInt (local.x), juce::roundToInt (local.y)))
            continue;

        auto path = depthPath (widget);

        // Paths compare from the root down: {2, 0} beats {1, 5} because its branch is in front,
        // and a child {1, 5} beats its parent {1}. On equal paths the earlier entry stays.
        if (best.isHit() && ! std::lexicographical_compare (bestPath.begin(), bestPath.end(), path.begin(), path.end()))
            continue;

        best = mapped->hit;
        best.point = local;
        bestPath = std::move (path);
    }

    return best;
}

// The child index at each level from the root down to the component; a higher index is drawn
// later, in front of its siblings. The root itself gives an empty path.
std::vector<int> Impl::depthPath (const juce::Component& component) const
{
    std::vector<int> path;
    const auto* root = host.getComponent();

    for (const auto* child = &component; child != root;)
    {
        const auto* parent = child->getParentComponent();

        if (parent == nullptr)
            break;

        path.push_back (parent->getIndexOfChildComponent (child));
        child = parent;
    }

    // The walk climbs from the component upwards, but the comparison must start at the root.
    std::reverse (path.begin(), path.end());
    return path;
}
} // namespace vornith::skin::r27

// A live widget re-rendered into an image for the skin picture.

#include "UI/SkinSession/NativeSkinContent.h"

namespace vornith::skin::native
{
namespace
{
int scaledSide (int side, float scale)
{
    return std::max (1, juce::roundToInt (static_cast<float> (side) * scale));
}
} // namespace

juce::Image captureNativeSkinContent (juce::Component& component, const juce::String& ref, float scale)
{
    juce::Image image (juce::Image::ARGB, scaledSide (component.getWidth(), scale),
                       scaledSide (component.getHeight(), scale), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        if (paintNativeSkinContent (g, component, ref))
            return image;
    }

    // A kind the skin does not restyle shows as it paints itself.
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), true, scale);

    if (! snapshot.isValid())
        return image;

    return juce::SoftwareImageType().convert (snapshot);
}
} // namespace vornith::skin::native

/*
 * Makes the writer that photographs the live page for a skin and saves the result, turning a
 * std::exception from either step into a failed result.
 */
#include "MainPageArt.h"

#include "CanvasGeometry.h"
#include "LiveMainPage.h"
#include "MainPagePictures.h"
#include "MainPageFiles.h"

namespace quarmelo::skinart
{
SkinPartWriter mainPageArtWriter()
{
    // Held by shared_ptr, so copies of the returned function use the same page.
    auto live = std::make_shared<std::unique_ptr<LiveMainPage>>();
    return [live] (const SkinRootJob& job, const SkinRecipe& recipe) -> juce::Result {
        if (*live == nullptr)
            *live = std::make_unique<LiveMainPage>();
        try
        {
            const CanvasGeometry geometry (job.scale);
            const auto pictures = photographMainPage (**live, recipe, geometry);
            return writeMainPageFiles (job.skinFolder (recipe), recipe, pictures, **live, geometry);
        }
        catch (const std::exception& e)
        {
            return juce::Result::fail (e.what());
        }
    };
}
} // namespace quarmelo::skinart

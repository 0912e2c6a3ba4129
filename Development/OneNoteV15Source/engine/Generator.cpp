/*
 * Checks a request, sends it to the builder for its version and validates the scene that comes
 * back. An existing scene is validated before its locks are trusted, and a fully locked one is
 * returned without building anything. tryGenerate wraps the same path for callers that cannot take
 * exceptions.
 */
#include "engine/Generator.h"

#include "engine/Validation.h"
#include "engine/Versions.h"

#include <memory>
#include <new>
#include <stdexcept>

namespace tralvek
{
namespace
{
bool allLocked (const Scene& scene)
{
    return scene.parts[0].locked && scene.parts[1].locked && scene.parts[2].locked;
}

Scene buildForVersion (const Request& request)
{
    switch (request.version)
    {
        case 9:  return candidate9 (request, variantForSeed (request.seed));
        case 10: return build10 (request);
        case 11: return build11 (request);
        case 12: return build12 (request);
        case 13: return build13 (request);
        // Version 15 arrives here by default, so generate must refuse unknown versions before this
        // call.
        default: return build15 (request);
    }
}
} // namespace

Scene generate (const Request& request)
{
    if (request.category < -1 || request.category > 5)
        throw std::runtime_error ("Unsupported category");
    const int v = request.version;
    if (! (v == 9 || v == 10 || v == 11 || v == 12 || v == 13 || v == 15))
        throw std::runtime_error ("Unsupported generator version");
    if (request.scene != nullptr)
    {
        const Scene& existing = *request.scene;
        throwFirst (validate (existing));
        // This comes before the version check, so a fully locked scene is returned even when the
        // request names another version. A bars value of 0 accepts the length it has.
        if (allLocked (existing))
        {
            if (request.bars == 0 || request.bars == existing.bars)
                return existing;
            throw std::runtime_error ("Locked phrase length cannot change");
        }
        if (existing.version != request.version)
            throw std::runtime_error ("Select the other bank with parts and ranges unlocked");
    }
    Scene scene = buildForVersion (request);
    // Category -1 keeps what the builder chose. The override precedes validation so that the final
    // scene is the one checked.
    if (request.category >= 0)
        scene.category = request.category;
    throwFirst (validate (scene));
    return scene;
}

bool tryGenerate (const Request& request, Scene& result, std::string& error) noexcept
{
    try
    {
        auto built = std::make_unique<Scene> (generate (request));
        // result is assigned only once generate has succeeded, which leaves the caller's scene
        // intact on failure.
        result = *built;
        error.clear();
        return true;
    }
    catch (const std::exception& e)
    {
        // Copying the text may itself allocate and throw, and an exception leaving a noexcept
        // function would end the program.
        try
        {
            error = e.what();
        }
        catch (...)
        {
        }
    }
    catch (...)
    {
        try
        {
            error = "Phrase generation failed";
        }
        catch (...)
        {
        }
    }
    return false;
}
} // namespace tralvek

/*
 * Connects the controller to the phrase compiler: preparing a session hands over a preset callback
 * that reports failure when no conversion is set, and fitting a root goes straight to the free
 * function.
 */
#include "OneNote/Controller.h"

#include "engine/PhraseCompiler.h"

namespace vornith::onenote
{
void Controller::prepareSession (const Session& s, Prepared& p, const PresetConversion& conversion)
{
    auto applyPreset = [&conversion] (int part, int number, vornith::dsp::ZedudeZ1Parameters& params)
    {
        if (! conversion)
            return false;
        return ulvo::applyPresetSound (static_cast<ulvo::Part> (part), number, params, conversion);
    };
    compileSession (s, p, applyPreset);
}

int Controller::fit (const Prepared& prepared, int root) noexcept
{
    return onenote::fit (prepared, root);
}
} // namespace vornith::onenote

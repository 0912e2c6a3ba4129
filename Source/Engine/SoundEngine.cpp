/*
 * Gives the engine readable state before any preparation: parameter cells are looked up once and
 * kept as pointers, then the first voice and rack records are read through them.
 */
#include "Engine/SoundEngine.h"

#include <string>

namespace vornith::engine
{
SoundEngine::SoundEngine (const Context& context)
    : cellFor (context.cells),
      parameterChanges (context.parameterChanges),
      polivoksModes (context.polivoksModes),
      oneNote (context.oneNote),
      arpeggiator (context.arpeggiator),
      shapeExchange (context.shapeExchange),
      oneShotState (context.oneShotState),
      wavetableState (context.wavetableState),
      requestedRackOrder (dsp::fx::EffectsRack::packOrder (dsp::fx::EffectsRack::defaultOrder()))
{
    cacheCells();
    // Must exist before the two base records below, which are read through it.
    parameterReader = std::make_unique<RuntimeParameterReader> (cellFor);

    // Replaces the initial 0.0, so a tail query before the first block already gets the rack's own
    // length.
    tailSeconds.store (racks[0].tailSeconds(), std::memory_order_relaxed);
    lfoEngine.reset (0);
    baseParameters = parameterReader->readVoiceParameters (polivoksModes.load());
    baseRackParameters = parameterReader->readRackParameters();

    for (auto& word : heldNoteBits)
        word.store (0, std::memory_order_relaxed);
    clearMacroMidiPending();
}

void SoundEngine::clearMacroMidiPending() noexcept
{
    macroMidi.clearMacroMidiPending();
    // Macro sources fall back to the parameters until the next LFO update.
    macroValuesCurrent.store (false, std::memory_order_relaxed);
}

void SoundEngine::cacheCells()
{
    cacheModulationCells();
    // Null if the lookup does not know the id, so readers need a fallback.
    arpSyncCell = cellFor ("arp.sync");
}
} // namespace vornith::engine

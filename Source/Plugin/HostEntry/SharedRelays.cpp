/*
 * Carries a host's connection point and unit calls across to the JUCE objects the relays hold.
 * connect and disconnect first run the peer through juceSideOf, which queries it for the private
 * interface and swaps a relay for the connection point behind it. notify and the unit calls go
 * through with their arguments and results unchanged, and no answer is cached on the way.
 */
#include "SharedRelays.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vornith::plugin::hostentry
{
// juceSideOf queries with this value. A relay whose queryInterface did not answer it would be
// treated as a host's own connection point and handed to JUCE unswapped.
const FUID IJuceConnectionHolder::iid (0x5152D1A7, 0x0C6E4B8A, 0x9F3E7D21, 0x6A0B44C5);

IPtr<IConnectionPoint> juceSideOf (IConnectionPoint* other)
{
    // queried needs an object to call, so a null peer is passed on as null and JUCE's object
    // decides what to answer.
    if (other == nullptr)
        return nullptr;
    // The raw pointer from juceConnection becomes a counted IPtr in the return, before holder
    // drops its own reference to the relay.
    if (auto holder = queried<IJuceConnectionHolder> (*other))
        return holder->juceConnection();
    return other;
}

tresult PLUGIN_API ConnectionPointRelay::connect (IConnectionPoint* other)
{
    // The temporary IPtr lasts until the end of this statement, so the peer is held for the whole
    // of JUCE's call.
    return connection->connect (juceSideOf (other));
}

// JUCE's controller lets go only of the very peer it was connected to.
tresult PLUGIN_API ConnectionPointRelay::disconnect (IConnectionPoint* other)
{
    return connection->disconnect (juceSideOf (other));
}

tresult PLUGIN_API ConnectionPointRelay::notify (IMessage* message) { return connection->notify (message); }

int32 PLUGIN_API UnitInfoRelay::getUnitCount() { return units->getUnitCount(); }
tresult PLUGIN_API UnitInfoRelay::getUnitInfo (int32 unitIndex, UnitInfo& info) { return units->getUnitInfo (unitIndex, info); }
int32 PLUGIN_API UnitInfoRelay::getProgramListCount() { return units->getProgramListCount(); }

tresult PLUGIN_API UnitInfoRelay::getProgramListInfo (int32 listIndex, ProgramListInfo& info)
{
    return units->getProgramListInfo (listIndex, info);
}

tresult PLUGIN_API UnitInfoRelay::getProgramName (ProgramListID listId, int32 programIndex, String128 name)
{
    return units->getProgramName (listId, programIndex, name);
}

tresult PLUGIN_API UnitInfoRelay::getProgramInfo (ProgramListID listId, int32 programIndex, Vst::CString attributeId,
                                                  String128 attributeValue)
{
    return units->getProgramInfo (listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API UnitInfoRelay::hasProgramPitchNames (ProgramListID listId, int32 programIndex)
{
    return units->hasProgramPitchNames (listId, programIndex);
}

tresult PLUGIN_API UnitInfoRelay::getProgramPitchName (ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                       String128 name)
{
    return units->getProgramPitchName (listId, programIndex, midiPitch, name);
}

UnitID PLUGIN_API UnitInfoRelay::getSelectedUnit() { return units->getSelectedUnit(); }
tresult PLUGIN_API UnitInfoRelay::selectUnit (UnitID unitId) { return units->selectUnit (unitId); }

tresult PLUGIN_API UnitInfoRelay::getUnitByBus (MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                                UnitID& unitId)
{
    return units->getUnitByBus (type, dir, busIndex, channel, unitId);
}

tresult PLUGIN_API UnitInfoRelay::setUnitProgramData (int32 listOrUnitId, int32 programIndex, IBStream* data)
{
    return units->setUnitProgramData (listOrUnitId, programIndex, data);
}
} // namespace vornith::plugin::hostentry

#pragma once

// What the component and edit controller relays share. JUCE's component and
// controller both offer the units and a connection point, and both relays pass
// these on alike.
//
// JUCE's component and controller find each other through connect: each asks
// the other's connection point for a private id of JUCE's. The controller
// answers its id with JUCE's whole controller, so the relays refuse those ids
// to hosts; instead, when a host connects one relay to the other, each relay
// hands JUCE's object the JUCE object behind the other relay. Connected
// through the host's own proxies, JUCE falls back on a message, which the
// relays pass on like any other.

#include "Vst3Interfaces.h"

#include <utility>

namespace vornith::plugin::hostentry
{
template <typename Interface>
Steinberg::IPtr<Interface> queried (Steinberg::FUnknown& object)
{
    Interface* result = nullptr;
    if (object.queryInterface (Interface::iid, reinterpret_cast<void**> (&result)) != Steinberg::kResultOk)
        return nullptr;
    return Steinberg::owned (result);
}

// Answered only by this module's relays, so that one can tell the other from
// a host's connection point. Its id is no host's to know.
class IJuceConnectionHolder : public Steinberg::FUnknown
{
public:
    virtual Steinberg::Vst::IConnectionPoint* PLUGIN_API juceConnection() = 0;

    static const Steinberg::FUID iid;
};

// The connection point JUCE's object is handed when a host connects a relay
// to `other`: JUCE's own behind `other` when that is a relay, else `other`.
Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> juceSideOf (Steinberg::Vst::IConnectionPoint* other);

// The connection point of a relay, passed on to JUCE's.
class ConnectionPointRelay : public Steinberg::Vst::IConnectionPoint, public IJuceConnectionHolder
{
public:
    explicit ConnectionPointRelay (Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> juceConnectionIn)
        : connection (std::move (juceConnectionIn))
    {
    }

    Steinberg::tresult PLUGIN_API connect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (Steinberg::Vst::IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    Steinberg::Vst::IConnectionPoint* PLUGIN_API juceConnection() override { return connection.get(); }

protected:
    ~ConnectionPointRelay() = default;

private:
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> connection;
};

// The units of a relay, passed on to JUCE's.
class UnitInfoRelay : public Steinberg::Vst::IUnitInfo
{
public:
    explicit UnitInfoRelay (Steinberg::IPtr<Steinberg::Vst::IUnitInfo> juceUnits) : units (std::move (juceUnits)) {}

    Steinberg::int32 PLUGIN_API getUnitCount() override;
    Steinberg::tresult PLUGIN_API getUnitInfo (Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    Steinberg::int32 PLUGIN_API getProgramListCount() override;
    Steinberg::tresult PLUGIN_API getProgramListInfo (Steinberg::int32 listIndex,
                                                      Steinberg::Vst::ProgramListInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo (Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                  Steinberg::Vst::CString attributeId,
                                                  Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API hasProgramPitchNames (Steinberg::Vst::ProgramListID listId,
                                                        Steinberg::int32 programIndex) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName (Steinberg::Vst::ProgramListID listId,
                                                       Steinberg::int32 programIndex, Steinberg::int16 midiPitch,
                                                       Steinberg::Vst::String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override;
    Steinberg::tresult PLUGIN_API selectUnit (Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API getUnitByBus (Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                                Steinberg::int32 busIndex, Steinberg::int32 channel,
                                                Steinberg::Vst::UnitID& unitId) override;
    Steinberg::tresult PLUGIN_API setUnitProgramData (Steinberg::int32 listOrUnitId, Steinberg::int32 programIndex,
                                                      Steinberg::IBStream* data) override;

protected:
    ~UnitInfoRelay() = default;

private:
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> units;
};
} // namespace vornith::plugin::hostentry

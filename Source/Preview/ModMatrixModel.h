#pragma once

#include "Preview/Control.h"
#include "Preview/ModMatrixTypes.h"

namespace vornith::preview
{

/** The 24-route modulation matrix as the editor sees it. The processor
    implements it; every operation is called on the message thread. A slot is
    0..23; any other slot is ignored. */
class ModMatrixModel
{
public:
    virtual ~ModMatrixModel() = default;

    /** A consistent copy of the routes and the live source values. */
    virtual ModMatrixSnapshot getModMatrixSnapshot() const = 0;

    virtual void setRouting (int slot, const ModRouting& routing) = 0;

    /** Begin, any number of sets, end: one host gesture on the slot's depth. */
    virtual void beginDepthGesture (int slot) = 0;
    virtual void setDepthPercent (int slot, float percent) = 0;
    virtual void endDepthGesture (int slot) = 0;

    virtual void clearSlot (int slot) = 0;

    /** The destination 0..109 the control is, or -1 when it is none. */
    virtual int destinationIndexForControl (Control control) const = 0;

    /** The first unused slot, or -1 when all 24 are in use. */
    virtual int firstFreeSlot() const = 0;

    /** Where the control sits under its modulation right now, 0..1. */
    virtual float livePositionForControl (Control control) const = 0;
};

} // namespace vornith::preview

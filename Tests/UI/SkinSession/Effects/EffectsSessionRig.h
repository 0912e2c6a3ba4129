#pragma once

// An effects skin session over the live pedal board in a window on an X
// server, with a small skin written at test time. The test makes every tick
// itself and waits for the background loads; a gate can hold the effects
// pool so a load stays pending while the test changes the board.

#include "EffectsPageRig.h"
#include "EffectsSkinWriter.h"
#include "SyntheticMouse.h"
#include "TestFolders.h"

#include "UI/SkinSession/Effects/NativeEffectsSkinSession.h"

#include <atomic>
#include <memory>

namespace quarmelo::test
{
/** Holds every thread of the effects pool until it is opened, so jobs
    posted meanwhile wait in the queue. */
class EffectsPoolGate
{
public:
    EffectsPoolGate();
    ~EffectsPoolGate();
    void open();

private:
    std::atomic<bool> opened { false };
    std::atomic<int> held { 0 };
};

/** Drags a pedal of the live board by its body, as a hand would. */
struct PedalDrag
{
    PedalDrag (EffectsPageRig& pages, int engine);
    /** Moves the pedal by `dx` page units from where the drag began. */
    void to (float dx);
    void release();

    SyntheticMouse mouse;
};

struct EffectsSessionRig
{
    using Session = vornith::skin::native::NativeEffectsSkinSession;
    using Positions = vornith::skin::native::EffectsPositions;

    static EffectsSkinOptions translated();
    static EffectsSkinOptions grounded();

    explicit EffectsSessionRig (EffectsSkinOptions options = translated());
    ~EffectsSessionRig();

    /** Makes the pedal views' projections agree with the live board, as a
        real skin's do: every control the page knows (by source id, else by
        ref) gets the frame of its live widget at the view's slot. Then
        writes the skin again. */
    void fitViewsToBoard (EffectsSkinWriter& writer);

    void load (bool proofAllowed = false);
    /** Waits until the session's load job has ended (also after the session
        was destroyed); false on a timeout. */
    bool waitForLoads();
    void tick() { session->timerCallback(); }
    /** Loads, waits and ticks once; the package must be adopted. */
    void adopt();

    const vornith::skin::native::EffectsSkinPackage& package() const { return *session->package; }
    /** The session drawn into an image at its own size. */
    juce::Image snapshot();

    ScratchFolder scratch;
    EffectsSkinWriter skin;
    EffectsPageRig pages;
    juce::Component window;
    std::unique_ptr<Session> session;
    /** Kept so a test may destroy the session and still see its jobs end. */
    std::shared_ptr<Session::Worker> lastWorker;
    int statusCalls = 0;
};
} // namespace quarmelo::test

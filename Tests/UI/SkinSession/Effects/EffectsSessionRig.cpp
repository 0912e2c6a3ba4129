/*
 * Puts a skin session over a live pedal board in a desktop window and lets a test drive it step by
 * step. The rig lays out the board, builds the session above it and rewrites the skin's control
 * frames from the live widgets. A load then runs in the background, and its outcome is read after
 * a tick made by hand. The worker's busy flags, read under its mutex, tell when jobs have ended.
 */
#include "EffectsSessionRig.h"

#include "MessagePump.h"

#include "UI/Skin/EffectsPools.h"

#include <chrono>
#include <thread>

namespace quarmelo::test
{
using vornith::skin::native::EffectsSkinPackage;

namespace
{
    // Polls on the calling thread and dispatches no messages, so `done` has to come true through
    // other threads' work. The condition is tested before the clock, so one that already holds
    // returns true at once; otherwise false comes after about 20 seconds.
    bool waitUntil (const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (! done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return true;
    }

    /** A point on a pedal's body away from its controls. */
    const juce::Point<float> onPedalBody { 20.0f, 300.0f };
} // namespace

EffectsPoolGate::EffectsPoolGate()
{
    auto& pool = vornith::skin::native::effectsWorkerPool();
    // One blocking job per thread: with 4 threads, `held` climbs to 4 and later jobs find no free
    // thread. The constructor waits for that count, since an unblocked thread could still take
    // other work.
    for (int thread = 0; thread < pool.getNumThreads(); ++thread)
        pool.addJob ([this] {
            ++held;
            while (! opened)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            --held;
        });
    waitUntil ([this, &pool] { return held == pool.getNumThreads(); });
}

EffectsPoolGate::~EffectsPoolGate() { open(); }

void EffectsPoolGate::open()
{
    opened = true;
    // The blocking jobs read this object's members, so they have to be gone before it is
    // destroyed. A second call finds `held` at zero and returns at once.
    waitUntil ([this] { return held == 0; });
}

PedalDrag::PedalDrag (EffectsPageRig& pages, int engine)
    : mouse (pages.child ("r73.effects.drag-face." + juce::String (engine)))
{
    mouse.press (onPedalBody);
    mouse.dragTo (10.0f, 0.0f);
}

void PedalDrag::to (float dx) { mouse.dragTo (dx, 0.0f); }
void PedalDrag::release() { mouse.release(); }

EffectsSkinOptions EffectsSessionRig::translated()
{
    EffectsSkinOptions options;
    options.version = 2;
    options.baselines = EffectsBaselines::pngFiles;
    return options;
}

EffectsSkinOptions EffectsSessionRig::grounded()
{
    auto options = translated();
    options.grounded = true;
    options.correctRailControls = true;
    return options;
}

EffectsSessionRig::EffectsSessionRig (EffectsSkinOptions options)
    : skin (scratch.child ("effects"), options)
{
    auto& page = *pages.page;
    window.setBounds (0, 0, 1536, 872);
    window.addAndMakeVisible (page);
    page.setBounds (window.getLocalBounds());
    page.refreshFromModel();

    session = std::make_unique<Session> (page, pages.rig.model.tree(), &window);
    lastWorker = session->sharedWorker();
    // With the timer stopped, the session's timer callback runs only through tick().
    session->stopTimer();
    session->onStatusChanged = [this] { ++statusCalls; };
    window.addAndMakeVisible (*session);
    // The canvas at its own size, so a picture pixel is a canvas pixel.
    session->setBounds (0, 0, EffectsSkinWriter::canvasWidth, EffectsSkinWriter::canvasHeight);

    window.addToDesktop (0);
    window.setVisible (true);
    fitViewsToBoard (skin);
}

EffectsSessionRig::~EffectsSessionRig()
{
    // The jobs outlive the session; let them end before the skin's files go.
    const auto worker = session != nullptr ? session->sharedWorker() : lastWorker;
    // The worker was fetched first because a destroyed session can no longer hand it out. The wait
    // below covers compose jobs as well as loads.
    session.reset();
    window.removeFromDesktop();
    if (worker == nullptr)
        return;
    waitUntil ([&worker] {
        const std::lock_guard<std::mutex> lock (worker->mutex);
        return ! worker->loadBusy && ! worker->composeBusy;
    });
}

void EffectsSessionRig::fitViewsToBoard (EffectsSkinWriter& writer)
{
    auto& page = *pages.page;
    for (int engine = 0; engine < 5; ++engine)
    {
        const auto* module = page.getModule ((std::uint8_t) engine);
        const auto* views = writer.pedal (engine)["views"].getArray();
        for (int slot = 0; views != nullptr && slot < views->size(); ++slot)
        {
            // Frames are measured where the pedal stands now, then shifted to the slot the view
            // depicts. A pedal standing at slot 2's origin gets minus two pitches for slot 0 and
            // no shift for slot 2.
            const auto shift = EffectsSkinPackage::firstSlotOrigin + EffectsSkinPackage::slotPitch * slot - module->getX();
            for (const auto& control : *(*views)[slot]["projection"]["controls"].getArray())
            {
                auto* widget = page.findSourceNode (control["sourceId"].toString());
                if (widget == nullptr)
                    widget = page.findSourceRef (control["ref"].toString());
                if (widget == nullptr)
                    continue;
                const auto frame = page.getLocalArea (widget, widget->getLocalBounds()).translated (shift, 0);
                auto rectangle = jsonObject();
                setKey (rectangle, "x", frame.getX());
                setKey (rectangle, "y", frame.getY());
                setKey (rectangle, "width", frame.getWidth());
                setKey (rectangle, "height", frame.getHeight());
                setKey (control, "frameNativeDocument", rectangle);
            }
        }
    }
    writer.write();
}

void EffectsSessionRig::load (bool proofAllowed)
{
    session->loadAsync (skin.descriptorFile, skin.sha256, proofAllowed, nullptr);
}

bool EffectsSessionRig::waitForLoads()
{
    const auto worker = session != nullptr ? session->sharedWorker() : lastWorker;
    return waitUntil ([&worker] {
        const std::lock_guard<std::mutex> lock (worker->mutex);
        return ! worker->loadBusy;
    });
}

void EffectsSessionRig::adopt()
{
    load();
    if (! waitForLoads())
        throw std::runtime_error ("the load did not end");
    // An ended job is not yet an adopted package, so the status is tested only after this tick.
    tick();
    if (! session->status.loaded || session->status.error.isNotEmpty())
        throw std::runtime_error ("not adopted: " + session->status.error.toStdString());
}

juce::Image EffectsSessionRig::snapshot()
{
    juce::Image image (juce::Image::ARGB, session->getWidth(), session->getHeight(), true);
    juce::Graphics g (image);
    session->paintEntireComponent (g, false);
    return image;
}
} // namespace quarmelo::test

// Choosing what a version 2 or 3 effects package shows for one pedal order:
// the order's background, the five pedal views rendered for their slots, and
// the rotary frames matched to that background; and the projection that
// places every control of the picture for the interaction layer.

#include "UI/Skin/EffectsDescriptorReader.h"
#include "UI/Skin/EffectsPools.h"
#include "UI/Skin/EffectsSkinFiles.h"
#include "UI/Skin/LosslessOrderArchive.h"
#include "UI/Skin/OrderRailCorrection.h"
#include "UI/Skin/PaintImage.h"
#include "UI/Skin/SkinRefusal.h"
#include "UI/SkinSurface/JsonNumber.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <set>

namespace vornith::skin::native
{
namespace
{
using namespace effects;

void throwIfSelectionObsolete (const CancelTest& cancelled)
{
    if (cancelled && cancelled())
        refuse ("Obsolete FX destination request");
}

int slotOf (int position)
{
    return (position - EffectsSkinPackage::firstSlotOrigin) / EffectsSkinPackage::slotPitch;
}

std::uint64_t bytesAtFourPerPixel (const juce::Image& image)
{
    return (std::uint64_t) image.getWidth() * (std::uint64_t) image.getHeight() * 4;
}

/** The moved pedals' views of one selection, loading on at most
    `concurrentViewLoads` threads, lowest engine first.

    A serial selection charges the views engine by engine and stops at the
    first failure or the first step past its budget, so a view above either
    can never be used: such a view is not started, and one loading is told
    to stop through its cancel test. What is known of the charge is a lower
    bound (the chassis, the views kept, the views loaded so far), so the
    refusal the settled selection gives is always the serial one. */
class ViewLoadQueue
{
public:
    using Load = std::function<std::shared_ptr<const Package> (int engine, const CancelTest& stop)>;

    ViewLoadQueue (const std::array<bool, 5>& wantedViews, const std::array<std::uint64_t, 5>& keptViewBytes,
                   std::uint64_t chargedBefore, Load loadToUse)
        : wanted (wantedViews), knownBytes (keptViewBytes), charged (chargedBefore), load (std::move (loadToUse))
    {
        lastUseful = lastWithinBudget();

        try
        {
            for (int i = 0; i < EffectsSkinPackage::concurrentViewLoads; ++i)
                workers.push_back (std::async (std::launch::async, [this] { work(); }));
        }
        catch (...)
        {
            stopAndWait(); // a worker already running must not outlive the queue
            throw;
        }
    }

    ~ViewLoadQueue() { stopAndWait(); }

    /** The engine's view once it has loaded; rethrows its failure. */
    std::shared_ptr<const Package> take (int engine)
    {
        if (! wanted[(size_t) engine])
            refuse ("Obsolete FX destination request");

        std::unique_lock<std::mutex> lock (mutex);
        done.wait (lock, [this, engine] { return finished[(size_t) engine]; });

        if (failures[(size_t) engine])
            std::rethrow_exception (failures[(size_t) engine]);

        return views[(size_t) engine];
    }

    /** No engine above this one needs its view any more. */
    void stopAbove (int engine)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        lastUseful = std::min (lastUseful, engine);
    }

private:
    void stopAndWait()
    {
        stopAbove (-1);

        for (auto& worker : workers)
            worker.wait();
    }

    void work()
    {
        for (;;)
        {
            const auto engine = nextEngine();

            if (engine < 0)
                return;

            std::shared_ptr<const Package> view;
            std::exception_ptr failure;

            try
            {
                if (! stillUseful (engine))
                    refuse ("Obsolete FX destination request");

                view = load (engine, [this, engine] { return ! stillUseful (engine); });
            }
            catch (...)
            {
                failure = std::current_exception();
            }

            finish (engine, std::move (view), failure);
        }
    }

    int nextEngine()
    {
        const std::lock_guard<std::mutex> lock (mutex);

        while (cursor < 5 && ! wanted[(size_t) cursor])
            ++cursor;

        return cursor < 5 ? cursor++ : -1;
    }

    bool stillUseful (int engine)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return engine <= lastUseful;
    }

    void finish (int engine, std::shared_ptr<const Package> view, std::exception_ptr failure)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (failure)
                lastUseful = std::min (lastUseful, engine);
            else
                knownBytes[(size_t) engine] = view->decodedBytes;

            lastUseful = std::min (lastUseful, lastWithinBudget());
            views[(size_t) engine] = std::move (view);
            failures[(size_t) engine] = failure;
            finished[(size_t) engine] = true;
        }

        done.notify_all();
    }

    /** The highest engine a serial selection can still reach: one past
        the first whose known charge passes the budget is never reached. */
    int lastWithinBudget() const
    {
        auto total = charged;

        for (int engine = 0; engine < 5; ++engine)
        {
            total += knownBytes[(size_t) engine];

            if (total > EffectsSkinPackage::selectionDecodedBudget)
                return engine;
        }

        return 4;
    }

    const std::array<bool, 5> wanted;
    std::array<std::uint64_t, 5> knownBytes;
    const std::uint64_t charged;
    const Load load;

    std::mutex mutex;
    std::condition_variable done;
    int cursor = 0;
    int lastUseful = 4;
    std::array<std::shared_ptr<const Package>, 5> views;
    std::array<std::exception_ptr, 5> failures;
    std::array<bool, 5> finished {};
    std::vector<std::future<void>> workers;
};

/** Builds one selection into a fresh copy of the package.

    The slow steps run side by side: the views of moved pedals load while the
    background decodes, and the rail and the pedals are corrected at once
    when the budget cannot be reached whatever they charge. The outcome is
    then settled step by step in the order of a plain serial selection, so
    the same refusal wins and the same bytes are charged; when the budget
    could be reached the corrections run one by one, as the rule says. */
class DestinationSelection
{
public:
    DestinationSelection (const EffectsSkinPackage& from, const EffectsPositions& wanted, const CancelTest& cancel)
        : source (from), positions (wanted), cancelled (serialised (cancel)), result (makeSnapshot (&from))
    {
    }


    std::shared_ptr<const EffectsSkinPackage> select()
    {
        result->decodedBytes = source.chassis != nullptr ? source.chassis->decodedBytes : 0;
        result->orderBaseline = {};
        result->orderChassis = nullptr;

        for (auto& pedal : result->pedals)
            pedal.correctedView = nullptr;

        startViewLoads();

        if (! source.orderBaselines.empty())
            decodeOrderBaseline();

        const auto built = buildPedals();
        const auto inParallel = correctionsCannotExceedBudget (built);

        if (inParallel)
            correctSideBySide (built);

        settle (built, inParallel);
        return result;
    }

private:
    /** What a correction made, or why it failed, and what it charged. */
    struct Correction
    {
        std::shared_ptr<const Package> corrected;
        std::exception_ptr failure;
        std::uint64_t bytes = 0;
    };

    /** The cancel test may not expect calls from several threads: they take
        turns. */
    CancelTest serialised (const CancelTest& cancel)
    {
        if (! cancel)
            return {};

        return [this, &cancel]
        {
            const std::lock_guard<std::mutex> lock (cancelMutex);
            return cancel();
        };
    }

    bool needsView (int engine) const
    {
        const auto& pedal = result->pedals[(size_t) engine];
        return pedal.view == nullptr || pedal.nativeOriginX != positions[(size_t) engine];
    }

    void startViewLoads()
    {
        std::array<bool, 5> wanted {};
        std::array<std::uint64_t, 5> keptBytes {};

        for (int engine = 0; engine < 5; ++engine)
        {
            const auto& kept = result->pedals[(size_t) engine].view;
            wanted[(size_t) engine] = needsView (engine);
            keptBytes[(size_t) engine] = ! wanted[(size_t) engine] && kept != nullptr ? kept->decodedBytes : 0;
        }

        viewLoads.emplace (wanted, keptBytes, result->decodedBytes,
                           [this, loader = EffectsSkinPackage::viewLoader()] (int engine, const CancelTest& stop)
                           { return loadView (loader, engine, stop); });
    }

    const EffectsSkinPackage::ViewSource& viewSourceOf (int engine) const
    {
        return source.viewSources[(size_t) engine][(size_t) slotOf (positions[(size_t) engine])];
    }

    std::shared_ptr<const Package> loadView (const EffectsSkinPackage::ViewLoader& loader, int engine,
                                             const CancelTest& stop) const
    {
        const CancelTest stopOrCancelled = [this, &stop] { return stop() || (cancelled && cancelled()); };
        return loader (engine, viewSourceOf (engine), source.shared, stopOrCancelled);
    }

    void decodeOrderBaseline()
    {
        const auto index = orderBaselineIndex();
        juce::Image decoded;

        if (source.orderArchive != nullptr)
        {
            decoded = source.orderArchive->decode ((size_t) source.archiveImages[index], cancelled);
            result->decodedBytes += source.orderArchive->residentIndexBytes();
        }
        else
        {
            const auto& baseline = source.orderBaselines[index];
            decoded = loadPng (baseline.file, baseline.sha256, source.canvas);
        }

        result->orderBaseline = prepareImmutablePaintImage (decoded);
        result->decodedBytes += (std::uint64_t) source.canvas.x * (std::uint64_t) source.canvas.y * 4;
    }

    size_t orderBaselineIndex() const
    {
        std::array<int, 5> engineOrder {};

        for (int engine = 0; engine < 5; ++engine)
            engineOrder[(size_t) slotOf (positions[(size_t) engine])] = engine;

        for (size_t i = 0; i < source.orderBaselines.size(); ++i)
            if (source.orderBaselines[i].engineOrder == engineOrder)
                return i;

        refuse ("Selected FX order baseline missing");
    }

    bool correctsRail() const { return result->orderBaseline.isValid() && source.correctRailControls; }

    /** Gives every pedal its view, in engine order, up to the first that
        fails; that failure is kept for its turn. Returns how many pedals
        have their views. */
    int buildPedals()
    {
        for (int engine = 0; engine < 5; ++engine)
        {
            try
            {
                throwIfSelectionObsolete (cancelled);
                auto& pedal = result->pedals[(size_t) engine];

                if (needsView (engine))
                    pedal = buildPedal (engine, viewLoads->take (engine));

                result->proofOnly = result->proofOnly || pedal.view->proofOnly;
            }
            catch (...)
            {
                viewLoads->stopAbove (engine);
                buildFailure = std::current_exception();
                return engine;
            }
        }

        return 5;
    }

    static std::uint64_t shadowBytes (const EffectsSkinPackage::Pedal& pedal)
    {
        std::uint64_t bytes = 0;

        for (const auto& shadow : pedal.shadows)
            bytes += bytesAtFourPerPixel (shadow.alpha);

        return bytes;
    }

    /** Whether everything the settled steps can charge fits the budget,
        so that no budget check can refuse whatever order the work runs in. */
    bool correctionsCannotExceedBudget (int built) const
    {
        if (! result->orderBaseline.isValid())
            return false;

        auto most = result->decodedBytes;

        if (correctsRail())
            most += mostCorrectionBytes (*source.chassis);

        for (int engine = 0; engine < built; ++engine)
        {
            const auto& pedal = result->pedals[(size_t) engine];
            most += pedal.view->decodedBytes + shadowBytes (pedal) + mostCorrectionBytes (*pedal.view);
        }

        return most <= EffectsSkinPackage::selectionDecodedBudget;
    }

    Correction correctOrReuse (const Package& view, const std::shared_ptr<const Package>& previous,
                               juce::Point<int> origin) const
    {
        Correction made;

        try
        {
            made.corrected = reuseOrderControls (view, previous, source.orderBaseline, result->orderBaseline, origin,
                                                 made.bytes);

            if (made.corrected == nullptr)
                made.corrected = correctOrderControls (view, result->orderBaseline, origin, made.bytes, cancelled);
        }
        catch (...)
        {
            made.failure = std::current_exception();
        }

        return made;
    }

    /** The rail and every built pedal corrected at once; a pedal that kept
        its view and its background takes its previous correction. */
    void correctSideBySide (int built)
    {
        std::vector<std::future<void>> jobs;

        if (correctsRail())
            jobs.push_back (std::async (std::launch::async, [this]
            {
                const auto previous = source.chassis == result->chassis ? source.orderChassis : nullptr;
                railCorrection = correctOrReuse (*source.chassis, previous, {});
            }));

        for (int engine = 0; engine < built; ++engine)
            jobs.push_back (std::async (std::launch::async, [this, engine]
            {
                const auto& pedal = result->pedals[(size_t) engine];
                const auto& before = source.pedals[(size_t) engine];
                const auto kept = before.view == pedal.view && before.rasterOrigin == pedal.rasterOrigin;
                pedalCorrections[(size_t) engine] = correctOrReuse (*pedal.view, kept ? before.correctedView : nullptr,
                                                                    pedal.rasterOrigin);
            }));

        for (auto& job : jobs)
            job.get();
    }

    static std::shared_ptr<const Package> takeCorrection (Correction& made, std::uint64_t& decodedBytes)
    {
        if (made.failure)
            std::rethrow_exception (made.failure);

        decodedBytes += made.bytes;
        return made.corrected;
    }

    /** Charges and refuses as a serial selection would, step by step. */
    void settle (int built, bool inParallel)
    {
        if (correctsRail())
            result->orderChassis = inParallel ? takeCorrection (railCorrection, result->decodedBytes)
                                              : correctOrderControls (*source.chassis, result->orderBaseline, {},
                                                                      result->decodedBytes, cancelled);

        for (int engine = 0; engine < 5; ++engine)
        {
            if (engine == built)
                std::rethrow_exception (buildFailure);

            auto& pedal = result->pedals[(size_t) engine];
            result->decodedBytes += pedal.view->decodedBytes + shadowBytes (pedal);

            if (result->orderBaseline.isValid())
                pedal.correctedView = inParallel ? takeCorrection (pedalCorrections[(size_t) engine], result->decodedBytes)
                                                 : correctOrderControls (*pedal.view, result->orderBaseline,
                                                                         pedal.rasterOrigin, result->decodedBytes,
                                                                         cancelled);

            if (result->decodedBytes > EffectsSkinPackage::selectionDecodedBudget)
                refuse ("Selected FX destination views exceed memory budget");
        }
    }

    EffectsSkinPackage::Pedal buildPedal (int engine, std::shared_ptr<const Package> view) const
    {
        const auto& viewSource = viewSourceOf (engine);

        EffectsSkinPackage::Pedal pedal;
        pedal.engineSlot = engine;
        pedal.nativeOriginX = viewSource.nativeOriginX;
        pedal.rasterOrigin = viewSource.rasterOrigin;
        pedal.projection = viewSource.projection;
        pedal.view = std::move (view);

        checkViewIdentity (*pedal.view, viewSource);
        checkViewPlacement (*pedal.view, viewSource);
        checkRotaryContract (*pedal.view, viewSource, engine);

        if (source.presentation != ReorderPresentation::GroundedMarker)
            pedal.shadows.push_back (readShadow (viewSource));

        return pedal;
    }

    static void checkViewIdentity (const Package& view, const EffectsSkinPackage::ViewSource& viewSource)
    {
        // Every pedal picture is Silver's: Ember skins borrow them.
        if (! view.id.startsWith ("silver-console") || view.sourceSceneSha256 != viewSource.sourceSceneSha256)
            refuse ("FX view source identity mismatch");
    }

    void checkViewPlacement (const Package& view, const EffectsSkinPackage::ViewSource& viewSource) const
    {
        const auto origin = viewSource.rasterOrigin;

        if (origin.x < 0 || origin.y < 0 || (juce::int64) origin.x + view.canvas.x > source.canvas.x
            || (juce::int64) origin.y + view.canvas.y > source.canvas.y)
            refuse ("FX pedal crop escapes canvas");
    }

    void checkRotaryContract (const Package& view, const EffectsSkinPackage::ViewSource& viewSource, int engine) const
    {
        const auto rotaries = (size_t) rotariesPerEngine[(size_t) engine];

        if (view.controls.size() != rotaries)
            refuse ("FX view rotary coverage differs");

        const auto projected = projectedRotaries (view, viewSource.projection);

        if (projected.size() != rotaries)
            refuse ("FX view projection rotary coverage differs");

        for (const auto& control : view.controls)
            if (projected.count (control.id) == 0)
                refuse ("FX view rotary has no matching projected identity");

        if (! result->proofOnly)
            for (const auto& control : view.controls)
                checkProductionStates (control);
    }

    /** The identities of the projection's "KN-" controls, each proved to
        bind the same parameters, in the same order, as the view's rotary. */
    static std::set<juce::String> projectedRotaries (const Package& view, const juce::var& projection)
    {
        std::set<juce::String> identities;
        const auto* controls = projection["controls"].getArray();

        if (controls == nullptr)
            return identities;

        for (const auto& entry : *controls)
        {
            if (! entry["ref"].toString().startsWith ("KN-"))
                continue;

            const auto sourceId = entry["sourceId"].toString();
            identities.insert (sourceId);
            const auto* control = view.findControl (sourceId);
            const auto* parameterIds = entry["parameterIds"].getArray();

            if (control == nullptr || parameterIds == nullptr)
                refuse ("FX rotary parameter contract missing");

            juce::StringArray bound;

            for (const auto& id : *parameterIds)
                bound.add (id.toString());

            if (bound != control->parameterIds)
                refuse ("FX rotary parameter binding differs from projection");
        }

        return identities;
    }

    static void checkProductionStates (const ControlArt& control)
    {
        if ((int) control.frames.size() != productionRotaryFrames)
            refuse ("Production FX view needs 129 states per rotary");

        for (size_t i = 0; i < control.frames.size(); ++i)
            if (std::abs ((double) control.frames[i].value - (double) i / 128.0) > 1.0e-6)
                refuse ("FX normalized rotary state contract differs");
    }

    EffectsSkinPackage::Pedal::Shadow readShadow (const EffectsSkinPackage::ViewSource& viewSource) const
    {
        const auto bounds = shadowBounds (viewSource.shadow, source.canvas);
        const auto file = child (source.folder, viewSource.shadow["path"].toString());

        if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > EffectsSkinPackage::largestShadowBytes)
            refuse ("Missing or oversized FX shadow");

        const auto image = loadPng (file, viewSource.shadow["sha256"].toString(), { bounds.getWidth(), bounds.getHeight() });

        if (! image.hasAlphaChannel())
            refuse ("Invalid FX shadow alpha image");

        return { viewSource.nativeOriginX, bounds, image };
    }

    const EffectsSkinPackage& source;
    const EffectsPositions& positions;
    std::mutex cancelMutex;
    const CancelTest cancelled;
    std::shared_ptr<EffectsSkinPackage> result;
    std::exception_ptr buildFailure;
    Correction railCorrection;
    std::array<Correction, 5> pedalCorrections;
    // Last: its destructor stops and waits for the loads, which use the rest.
    std::optional<ViewLoadQueue> viewLoads;
};

/** A pedal control moved from where its view put it by `dx` native units. */
juce::var movedControl (const juce::var& control, int dx, juce::Point<double> translation)
{
    auto moved = control.clone();
    const auto& frame = moved["frameNativeDocument"];

    if (auto* frameObject = frame.getDynamicObject())
        frameObject->setProperty ("x", r27::saturatedInt (wholeNumber (frame["x"]).value_or (0) + dx));

    if (auto* corners = moved["sourcePlaneQuadFullPixels"].getArray())
    {
        juce::Array<juce::var> movedCorners;

        for (const auto& corner : *corners)
            movedCorners.add (juce::Array<juce::var> { (double) corner[0] + translation.x * dx,
                                                       (double) corner[1] + translation.y * dx });

        moved.getDynamicObject()->setProperty ("sourcePlaneQuadFullPixels", movedCorners);
    }

    return moved;
}
} // namespace

std::shared_ptr<const EffectsSkinPackage> EffectsSkinPackage::selectDestinations (const EffectsPositions& positions,
                                                                                   const CancelTest& cancelled) const
{
    throwIfSelectionObsolete (cancelled);

    // A version 1 package shows its pedals where they were authored.
    if (! selectsDestinations)
        return makeSnapshot (this);

    validatePositions (positions);
    return DestinationSelection (*this, positions, cancelled).select();
}

EffectsSkinPackage::ViewLoader& EffectsSkinPackage::viewLoader()
{
    static ViewLoader loader = [] (int, const ViewSource& view, bool shared, const CancelTest& cancel)
    {
        return shared ? Package::loadShared (view.manifest, view.sha256, cancel)
                      : Package::load (view.manifest, view.sha256, cancel);
    };
    return loader;
}

bool EffectsSkinPackage::hasDestinations (const EffectsPositions& positions) const
{
    if (! selectsDestinations)
        return true;

    for (size_t engine = 0; engine < 5; ++engine)
        if (pedals[engine].view == nullptr || pedals[engine].nativeOriginX != positions[engine])
            return false;

    return true;
}

EffectsPositions EffectsSkinPackage::residentPositions() const
{
    EffectsPositions positions {};

    for (size_t engine = 0; engine < 5; ++engine)
        positions[engine] = pedals[engine].nativeOriginX;

    return positions;
}

juce::var EffectsSkinPackage::projectionFor (const EffectsPositions& positions) const
{
    auto result = chassisProjection.clone();

    if (! result.isObject())
        refuse ("FX chassis projection absent");

    juce::Array<juce::var> controls;

    if (const auto* chassisControls = result["controls"].getArray())
        controls.addArray (*chassisControls);

    for (size_t engine = 0; engine < 5; ++engine)
    {
        const auto& pedal = pedals[engine];
        const auto dx = positions[engine] - pedal.nativeOriginX;

        if (const auto* pedalControls = pedal.projection["controls"].getArray())
            for (const auto& control : *pedalControls)
                controls.add (movedControl (control, dx, translationPerNativeX));
    }

    auto* object = result.getDynamicObject();
    object->setProperty ("controls", controls);

    auto framing = juce::var (new juce::DynamicObject());
    framing.getDynamicObject()->setProperty ("fullRenderSize", juce::Array<juce::var> { canvas.x, canvas.y });
    framing.getDynamicObject()->setProperty ("crop", juce::Array<juce::var> { 0, 0, canvas.x, canvas.y });
    object->setProperty ("framing", framing);
    return result;
}
} // namespace vornith::skin::native

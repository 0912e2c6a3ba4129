#pragma once

#include <string_view>

namespace zarni::tembra_filters
{
/** Targets of a filter engine. */
struct Parameters
{
    double cutoffHz = 1000.0;
    double resonance = 0.0; // 0..1
    double driveDb = 0.0;
};

/** What an engine can do. Nothing in the instrument reads these flags; they
    describe the engine to tools that audition candidates side by side. */
struct Capabilities
{
    bool drive = false;             // has its own drive stage
    bool oversampled = false;       // runs above the host rate
    bool nonlinear = false;         // has saturating stages
    bool selfOscillates = false;    // can ring on without input
    bool zeroDelayFeedback = false; // resonance loop solved without a unit delay
    bool calibrated = false;        // measured against hardware
};

/** Family an engine belongs to. */
enum class EngineKind : int
{
    auditionCandidate = 0
};

/** The common face of interchangeable filter engines. The voice holds concrete
    engines by value and calls them directly, so the per-sample path never goes
    through this interface. */
class IFilterEngine
{
public:
    virtual ~IFilterEngine() = default;

    virtual bool prepare (double sampleRate) noexcept = 0;
    virtual bool setParameters (Parameters parameters) noexcept = 0;
    virtual void reset() noexcept = 0;
    virtual double processSample (double input) noexcept = 0;
    virtual bool healthy() const noexcept = 0;
    virtual EngineKind kind() const noexcept = 0;
    virtual std::string_view engineId() const noexcept = 0;
    virtual std::string_view publicLabel() const noexcept = 0;
    virtual Capabilities capabilities() const noexcept = 0;
    virtual int latencySamples() const noexcept = 0;
    virtual double declaredTailSeconds() const noexcept = 0;
};
} // namespace zarni::tembra_filters

/*
 * Turns playback settings into a JSON object and back. Encoding writes whatever it is given, while
 * decoding is strict: it checks the property count, then the types, then the loop mode's range,
 * and last the settings as a whole. The caller's settings change only when all of that passes.
 */
#include "State/Samples/OneShotPlaybackCodec.h"

#include <limits>

namespace vornith::state
{
juce::var OneShotPlaybackCodec::encodePlayback (const dsp::oneshot::PlaybackSettings& settings)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("start", settings.start);
    object->setProperty ("end", settings.end);
    object->setProperty ("loopStart", settings.loopStart);
    object->setProperty ("loopEnd", settings.loopEnd);
    object->setProperty ("loopFade", settings.loopFade);
    object->setProperty ("reverse", settings.reverse);
    object->setProperty ("loopMode", (int) settings.loopMode);
    // The var takes over the reference-counted object, so nothing here deletes it.
    return juce::var (object);
}

bool OneShotPlaybackCodec::decodePlayback (const juce::var& value, dsp::oneshot::PlaybackSettings& settings)
{
    auto* object = value.getDynamicObject();
    // A missing property reads as void and fails the type checks below, so seven properties of the
    // right types leave no room for an unknown name.
    if (object == nullptr || object->getProperties().size() != 7)
        return false;

    const auto& reverse = object->getProperty ("reverse");
    const auto& loopMode = object->getProperty ("loopMode");
    const auto& start = object->getProperty ("start");
    const auto& end = object->getProperty ("end");
    const auto& loopStart = object->getProperty ("loopStart");
    const auto& loopEnd = object->getProperty ("loopEnd");
    const auto& loopFade = object->getProperty ("loopFade");

    if (! reverse.isBool() || ! isInteger (loopMode) || ! isNumber (start) || ! isNumber (end)
        || ! isNumber (loopStart) || ! isNumber (loopEnd) || ! isNumber (loopFade))
        return false;

    // A loop mode far outside int range must not wrap into a valid one.
    const auto mode = (juce::int64) loopMode;
    // 4,294,967,297 would become 1 when cast to 32 bits; here it exceeds 2,147,483,647 and is
    // refused.
    if (mode < 0 || mode > std::numeric_limits<std::int32_t>::max())
        return false;

    dsp::oneshot::PlaybackSettings decoded;
    decoded.start = (double) start;
    decoded.end = (double) end;
    decoded.loopStart = (double) loopStart;
    decoded.loopEnd = (double) loopEnd;
    decoded.loopFade = (double) loopFade;
    decoded.reverse = (bool) reverse;
    decoded.loopMode = (std::int32_t) mode;
    if (! dsp::oneshot::validPlaybackSettings (decoded))
        return false;

    settings = decoded;
    return true;
}

bool OneShotPlaybackCodec::isInteger (const juce::var& value) noexcept
{
    return value.isInt() || value.isInt64();
}

// Text and booleans are not converted: 0 and 0.5 pass, "0.5" and true do not.
bool OneShotPlaybackCodec::isNumber (const juce::var& value) noexcept
{
    return value.isInt() || value.isInt64() || value.isDouble();
}
} // namespace vornith::state

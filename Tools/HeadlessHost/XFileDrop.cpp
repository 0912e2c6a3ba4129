// The host as the source of a file drop, as a file manager is one (the XDND
// exchange itself is the one the project's hosts share).

#include "XDisplayDriver.h"

#include "../Common/XdndFileSource.h"

namespace quarmelo::host
{
bool XDisplayDriver::dropFile (unsigned long window, juce::Point<int> at, const juce::File& file,
                               const std::function<void (int)>& runFor, juce::String& error)
{
    const auto screenPoint = windowOrigin (window) + at;
    xdnd::FileSource source (static_cast<Display*> (display),
                             (juce::URL (file).toString (false) + "\r\n").toStdString());
    const auto target = source.targetAt (screenPoint.x, screenPoint.y);
    if (target == None)
        return (error = "No window at " + screenPoint.toString() + " takes file drops"), false;
    const auto failure = source.drop (target, screenPoint.x, screenPoint.y, runFor, 3000, 5000);
    if (failure.empty())
        return true;
    return (error = juce::String (failure)), false;
}
} // namespace quarmelo::host

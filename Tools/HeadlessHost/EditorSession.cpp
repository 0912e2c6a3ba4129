#include "EditorSession.h"

#include "Plugin/Editor/EditorLayout.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace quarmelo::host
{
namespace layout = vornith::plugin::editorlayout;

EditorSession::EditorSession (juce::File bundleFile, XDisplayDriver& d) : bundle (std::move (bundleFile)), driver (d) {}

bool EditorSession::loadNewInstance (juce::String& error)
{
    closeEditor();
    session.reset();
    session = HostSession::load (bundle, 48000.0, 512, error);
    return session != nullptr;
}

EditorSession::~EditorSession()
{
    closeEditor();
}

void EditorSession::pump (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

bool EditorSession::openEditor (juce::String& error)
{
    auto* made = session->instance().createEditorIfNeeded();
    if (made == nullptr)
    {
        error = "The plug-in has no editor";
        return false;
    }
    editor.reset (made);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    pump (600);
    return true;
}

void EditorSession::closeEditor()
{
    if (editor == nullptr)
        return;
    editor.reset();
    pump (100);
}

void EditorSession::resizeWindow (int width, int height)
{
    editor->setSize (width, height);
    pump (500);
}

juce::Rectangle<int> EditorSession::windowSize() const
{
    return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
}

juce::Point<int> EditorSession::windowPointOf (juce::Point<float> designPoint) const
{
    const auto size = windowSize();
    return layout::mainPagePointInWindow (designPoint, size.getWidth(), size.getHeight()).roundToInt();
}

void EditorSession::moveInSteps (juce::Point<int> from, juce::Point<int> to)
{
    constexpr int steps = 12;
    const auto window = (unsigned long) editor->getWindowHandle();
    for (int i = 1; i <= steps; ++i)
    {
        driver.moveTo (window, from + (to - from) * i / steps);
        pump (15);
    }
}

void EditorSession::clickPage (juce::Point<float> designPoint)
{
    clickWindow (juce::Rectangle<int> (1, 1).withCentre (windowPointOf (designPoint)));
}

void EditorSession::dragPage (juce::Point<float> designPoint, int upPixels)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    const auto start = windowPointOf (designPoint);
    driver.moveTo (window, start);
    pump (60);
    driver.press();
    pump (60);
    moveInSteps (start, start - juce::Point<int> (0, upPixels));
    driver.release();
    pump (200);
}

void EditorSession::clickWindow (juce::Rectangle<int> area)
{
    const auto window = (unsigned long) editor->getWindowHandle();
    driver.moveTo (window, area.getCentre());
    pump (60);
    driver.press();
    pump (40);
    driver.release();
    pump (250);
}

juce::Image EditorSession::capture() const
{
    pump (150);
    const auto size = windowSize();
    return driver.capture ((unsigned long) editor->getWindowHandle(), size.getWidth(), size.getHeight());
}

std::optional<float> EditorSession::parameter (const juce::String& name) const
{
    for (auto* p : session->instance().getParameters())
        if (p->getName (1024) == name)
            return p->getValue();
    return std::nullopt;
}

juce::var EditorSession::stateProperty (const juce::Identifier& key) const
{
    std::unique_ptr<juce::XmlElement> wrapper;
    return readInstrumentState (session->saveState(), wrapper).getProperty (key);
}
} // namespace quarmelo::host

#include "UI/Panels/EnvelopePanel.h"

namespace vornith::ui044
{
EnvelopePanel::EnvelopePanel()
{
    setComponentID ("envelope.editor");
}
} // namespace vornith::ui044

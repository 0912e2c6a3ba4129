/*
 * Forces the bank extension onto a chosen name and refuses an existing file not chosen by its full
 * name: "Set.txt" is refused when "Set.quarmelobank" exists.
 */
#include "UI/Presets/BankExportTarget.h"

namespace vornith::ui::bankexport
{
juce::File targetFor (const juce::File& chosen)
{
    return chosen.withFileExtension (extension);
}

juce::String refusalFor (const juce::File& chosen)
{
    const auto target = targetFor (chosen);
    if (target != chosen && target.exists())
        return juce::String ("That .") + extension + " file exists. Select its full filename in Save to confirm replacement.";
    return {};
}
} // namespace vornith::ui::bankexport

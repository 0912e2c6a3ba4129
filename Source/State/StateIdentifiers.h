#pragma once

#include <juce_core/juce_core.h>

namespace vornith::state
{
/** Type of the host state tree and of the preset root element. */
inline const juce::Identifier rootType { "VORNITH_ANALOG_M1" };

/** Type of the 506 parameter children of the state tree. */
inline const juce::Identifier parameterType { "PARAM" };

inline const juce::Identifier schemaVersionProperty { "schemaVersion" };
inline const juce::Identifier productVersionProperty { "productVersion" };
inline const juce::Identifier rackOrderProperty { "rackOrder" };
inline const juce::Identifier editableShapesProperty { "editableShapes" };
inline const juce::Identifier presetSelectionProperty { "presetSelection" };
inline const juce::Identifier parameterIdProperty { "id" };
inline const juce::Identifier parameterValueProperty { "value" };

/** Preset-file metadata, allowed only in preset trees. */
inline const juce::Identifier presetNameProperty { "name" };
inline const juce::Identifier presetCategoryProperty { "category" };
inline const juce::Identifier presetAuthorProperty { "author" };
inline const juce::Identifier presetBankProperty { "bank" };
inline const juce::Identifier presetCommentProperty { "comment" };

/** Root properties that undo steps record besides parameter groups. */
inline const juce::Identifier macroNamesProperty { "macroNamesV1" };
inline const juce::Identifier oneNoteSessionProperty { "oneNoteV13" };
inline const juce::Identifier arpeggiatorProperty { "arpeggiator" };
inline const juce::Identifier lightCpuModeProperty { "lightCpuMode" };

inline constexpr int currentSchemaVersion = 17;
inline constexpr const char* currentProductVersion = "0.4.14";
} // namespace vornith::state

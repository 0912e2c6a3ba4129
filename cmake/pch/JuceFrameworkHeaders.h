// The framework's headers the editor, the plug-in's shared code, the tools
// and the tests read, on top of the core ones.
#pragma once

#include "JuceCoreHeaders.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

# Files of this concern, relative to Source/DSP: the synthesizer voice with its
# notes, render path, light-CPU filters, batch renderer and routed filter banks.
set(QUARMELO_SOURCES
    ZedudeZ1Voice.cpp
    ZedudeZ1VoiceParameters.cpp
    ZedudeZ1VoiceSources.cpp
    ZedudeZ1VoiceNotes.cpp
    ZedudeZ1VoiceRender.cpp
    ZedudeZ1VoiceFilterSection.cpp
    ZedudeZ1VoiceLightFilters.cpp
    ZedudeZ1VoiceBatch.cpp
    ZedudeZ1VoiceSteadyStretch.cpp
    ZedudeZ1VoiceRoutedFilterBank.cpp
)

# Per-sample helpers of one voice call each other across these files; the
# position-independent build would otherwise keep them out of line.
set_source_files_properties(${QUARMELO_SOURCES}
    DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-fno-semantic-interposition")

set(QUARMELO_LIBS quarmelo_dsp_sources quarmelo_dsp_filters)

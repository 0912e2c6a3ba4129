# Files of this concern, relative to Source/DSP.
set(QUARMELO_SOURCES
)

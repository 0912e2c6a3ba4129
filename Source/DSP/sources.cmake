# Files of this concern, relative to Source/DSP.
find_package(kissfft CONFIG REQUIRED)

set(QUARMELO_SOURCES
    AmpEnvelope.cpp
    TembraV2/Oscillator.cpp
    TembraV2/OscillatorFrame.cpp
    TembraV2/OscillatorDrift.cpp
    TembraV2/OscillatorDriftLanes.cpp
    TembraV2/OscillatorLanes.cpp
    TembraV2/OscillatorNoiseLanes.cpp
    TembraV2/VectorExp2.cpp
    Wavetable/SineLutQ31.cpp
    Wavetable/WavetableBank.cpp
    Wavetable/WavetableOscillator.cpp
    Wavetable/CustomWavetable.cpp
    OneShot/Sample.cpp
    OneShot/Player.cpp
)

# These run per sample for every unison copy of every voice. The build is
# position-independent, which by default stops the compiler from inlining
# one member function into another (it must assume a shared library could
# replace it); nothing here relies on that, so let the small helpers inline.
set_source_files_properties(${QUARMELO_SOURCES}
    DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-fno-semantic-interposition")

# User wavetables are band-limited per level through a real FFT.
set(QUARMELO_LIBS kissfft::kissfft-float)
# Apple's vector library is opened at run time where it exists.
if(APPLE)
    list(APPEND QUARMELO_LIBS ${CMAKE_DL_LIBS})
endif()

# The silent copies' lanes hold their polyBLEP selects; the compiler turns them
# into vector blends only when it may assume floating-point operations raise
# no traps (nothing here reads the exception flags). Values are unchanged.
set_source_files_properties(TembraV2/OscillatorLanes.cpp
    TembraV2/OscillatorNoiseLanes.cpp TembraV2/OscillatorDriftLanes.cpp TembraV2/VectorExp2.cpp
    DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-fno-semantic-interposition;-fno-trapping-math")

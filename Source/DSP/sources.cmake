# Files of this concern, relative to Source/DSP.
find_package(kissfft CONFIG REQUIRED)

set(QUARMELO_SOURCES
    AmpEnvelope.cpp
    TembraV2/Oscillator.cpp
    TembraV2/OscillatorFrame.cpp
    TembraV2/OscillatorDrift.cpp
    TembraV2/VectorExp2.cpp
    Wavetable/SineLutQ31.cpp
    Wavetable/WavetableBank.cpp
    Wavetable/WavetableOscillator.cpp
    Wavetable/CustomWavetable.cpp
    OneShot/Sample.cpp
    OneShot/Player.cpp
)

# User wavetables are band-limited per level through a real FFT.
set(QUARMELO_LIBS kissfft::kissfft-float)

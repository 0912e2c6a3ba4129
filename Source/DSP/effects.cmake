# Files of this concern, relative to Source/DSP: the effects rack with its delay,
# reverb, saturation, lo-fi and modulation cores, the tape stability processor and
# the master chain.
set(QUARMELO_SOURCES
    RecoveredStability/src/StabilityMotion.cpp
    RecoveredStability/src/StabilityDelayLine.cpp
    RecoveredStability/src/StabilityColoration.cpp
    RecoveredStability/src/StabilityDSP.cpp
    StereoDelayDSP.cpp
    StereoDelayDSPRun.cpp
    Effects/DelayBlock.cpp
    Effects/LoFi/LoFiCore.cpp
    Effects/Reverb/ReverbModes.cpp
    Effects/Reverb/ReverbComponents.cpp
    Effects/Reverb/ReverbCore.cpp
    Effects/Reverb/ReverbRender.cpp
    Effects/Reverb/ReverbRuns.cpp
    Effects/Saturation/SaturationCore.cpp
    Effects/Saturation/SaturationModels.cpp
    Effects/Saturation/SaturationStereo.cpp
    Effects/Modulation/ModulationCore.cpp
    Effects/Modulation/ModulationRender.cpp
    Effects/Modulation/ModulationFluxLanes.cpp
    Effects/EffectsRack.cpp
    Effects/Master/MagneticCurve.cpp
    Effects/Master/CircuitAge.cpp
    Effects/Master/WearColour.cpp
    MasterGain.cpp
    StereoPeakLimiter.cpp
    MasterOutputGuard.cpp
    OutputScope.cpp
)

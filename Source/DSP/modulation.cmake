# Files of this concern, relative to Source/DSP: destinations, LFOs and their
# shapes, and the runtime that turns sources and routes into targets.
set(QUARMELO_SOURCES
    Modulation/DestinationLayers.cpp
    Modulation/ModDestinations.cpp
    Modulation/EditableShape.cpp
    Modulation/FactoryShapes.cpp
    Modulation/ShapeWords.cpp
    Modulation/ShapeExchange.cpp
    Modulation/LfoEngine.cpp
    Modulation/LfoEngineBlock.cpp
    Modulation/LfoEngineQueries.cpp
    Modulation/ModulationTargets.cpp
    Modulation/ModulationRouting.cpp
    Modulation/EffectTargets.cpp
    Modulation/ModSourceBank.cpp
    Modulation/SlowTargetInterpolator.cpp
)

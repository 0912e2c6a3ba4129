# Files of this concern, relative to Source/DSP.
set(QUARMELO_SOURCES
    Modulation/DestinationLayers.cpp
    Modulation/ModDestinations.cpp
    Modulation/EditableShape.cpp
    Modulation/ShapeWords.cpp
    Modulation/ShapeExchange.cpp
    Modulation/LfoEngine.cpp
    Modulation/LfoEngineBlock.cpp
    Modulation/LfoEngineQueries.cpp
)

# Files of this concern, relative to Source/DSP.
set(QUARMELO_SOURCES
    Vintage/ProphetSsm2040FourPole.cpp
    TembraV2/VectorTanh.cpp
    TembraV2/Ladder.cpp
    TembraV2/LadderStereo.cpp
    TembraV2/LadderVintage.cpp
    UtilityFilter/UtilityFilter.cpp
    Polivoks/PolivoksFilter.cpp
    Polivoks/PolivoksCurrentLaw.cpp
    Polivoks/PolivoksFilterRender.cpp
    Polivoks/PolivoksCoreLanes.cpp
)
# Apple's vector library is opened at run time where it exists.
if(APPLE)
    set(QUARMELO_LIBS ${CMAKE_DL_LIBS})
endif()

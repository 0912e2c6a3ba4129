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

# The ladder's lane loops run its tanh on whole vectors. The compiler only
# turns the tanh's selects into vector blends when it may assume that
# floating-point operations raise no traps (nothing here reads the exception
# flags); the values computed are the same either way.
set_source_files_properties(TembraV2/LadderStereo.cpp Polivoks/PolivoksCoreLanes.cpp
    DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-fno-trapping-math")

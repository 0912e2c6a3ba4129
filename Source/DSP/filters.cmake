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

# These run per sample for every filter of every voice; the position-independent
# build would otherwise keep each small helper out of line (it must assume a
# shared library could replace it), and nothing here relies on that.
set_source_files_properties(${QUARMELO_SOURCES}
    DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-fno-semantic-interposition")

# The ladder's lane loops run its tanh on whole vectors. The compiler only
# turns the tanh's selects into vector blends when it may assume that
# floating-point operations raise no traps (nothing here reads the exception
# flags); the values computed are the same either way.
set_source_files_properties(TembraV2/LadderStereo.cpp Polivoks/PolivoksCoreLanes.cpp
    DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
    PROPERTIES COMPILE_OPTIONS "-fno-semantic-interposition;-fno-trapping-math")
